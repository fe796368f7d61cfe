#pragma once
// The size probe: how many bytes a file server announces for a URL.
#include <chrono>
#include <cstdint>
#include <string>

#include "base/ConversionErrors.h"

namespace kalvora {

class HttpTransfer;

// The size a Content-Length text gives: more than nine characters do not
// fit and give 0, and so does a negative number; otherwise the text must be a decimal integer, else
// EConvertError is thrown.
int32_t ContentLengthSize(const std::string& text);

// How long a size probe waits: for the connection, then for the head of
// the answer; and how many redirects it follows.
inline constexpr std::chrono::seconds kProbeConnectTimeout{15};
inline constexpr std::chrono::seconds kProbeAnswerTimeout{15};
inline constexpr int kProbeMaxRedirects = 5;

struct ProbeLimits {
  std::chrono::milliseconds connect = kProbeConnectTimeout;
  std::chrono::milliseconds answer = kProbeAnswerTimeout;
};

// GETs `url` on `transfer` (no cache on the way answers), reads the head and
// drops the connection before the body. A redirect is followed (up to
// kProbeMaxRedirects; its body is never read) and the final answer's
// Content-Length is the size whatever its status. No answer within the
// limits, a longer chain of redirects or no header gives 0. Throws
// EConvertError for a value that is not a number.
int32_t GetUrlSize(HttpTransfer& transfer, const std::string& url, const ProbeLimits& limits = {});

}  // namespace kalvora
