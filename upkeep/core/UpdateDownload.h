#pragma once
// The download of an update file: a GET that follows redirects and writes
// the body into a stream as it arrives, reporting its progress.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "base/WholeFile.h"

namespace kalvora {

class HttpTransfer;

struct DownloadEvents {
  // The body begins; its announced length (a body without one is refused).
  std::function<void(int64_t total)> onBegin;
  // Bytes of the body received so far, each block already in the stream.
  std::function<void(int64_t received)> onWork;
};

// The most bytes an update file may have: its signature check reads the
// whole of it, which the whole-file reader takes only up to its bound (a
// program file is a few megabytes).
inline constexpr int64_t kMaxUpdateBytes = kMaxWholeFileBytes;

// Failures are thrown, with reasons in Russian for the user, as the page
// fetch throws them: EIdSocketError for a
// broken or aborted connection, an unwritable stream, or a file whose
// length is not announced or is over kMaxUpdateBytes (nothing of it is
// written then),
// EIdHTTPProtocolException for an error status or more than `maxRedirects`
// redirects.
void DownloadToStream(HttpTransfer& transfer, const std::string& url, std::ostream& out,
                      const DownloadEvents& events, int maxRedirects = 15);

}  // namespace kalvora
