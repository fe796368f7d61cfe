#pragma once
// The download of an update file: a GET that follows redirects and writes
// the body into a stream as it arrives, reporting its progress.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace kalvora {

class HttpTransfer;

struct DownloadEvents {
  // The body begins; its announced length, 0 when none was announced.
  std::function<void(int64_t total)> onBegin;
  // Bytes of the body received so far, each block already in the stream.
  std::function<void(int64_t received)> onWork;
};

// Failures are thrown as the page fetch throws them: EIdSocketError for a
// broken or aborted connection or an unwritable stream,
// EIdHTTPProtocolException for an error status or more than `maxRedirects`
// redirects.
void DownloadToStream(HttpTransfer& transfer, const std::string& url, std::ostream& out,
                      const DownloadEvents& events, int maxRedirects = 15);

}  // namespace kalvora
