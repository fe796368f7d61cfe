#pragma once
// The size probe: how many bytes a file server announces for a URL.
#include <cstdint>
#include <string>

#include "base/ConversionErrors.h"

namespace kalvora {

class HttpTransfer;

// The size a Content-Length text gives: more than nine characters do not
// fit and give 0; otherwise the text must be a decimal integer, else
// EConvertError is thrown.
int32_t ContentLengthSize(const std::string& text);

// GETs `url` on `transfer` (no cache on the way answers), reads the head and
// drops the connection before the body. The announced Content-Length is the
// size whatever the status; no answer or no header gives 0. Throws
// EConvertError for a value that is not a number.
int32_t GetUrlSize(HttpTransfer& transfer, const std::string& url);

}  // namespace kalvora
