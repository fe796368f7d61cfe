#include "upkeep/core/UpdateDownload.h"

#include <optional>

#include "net/HttpClient.h"
#include "net/HttpTransfer.h"

namespace kalvora {
namespace {

bool IsRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

void DownloadToStream(HttpTransfer& transfer, const std::string& url, std::ostream& out,
                      const DownloadEvents& events, int maxRedirects) {
  HttpRequest request;
  request.url = url;
  for (int hop = 0;; ++hop) {
    std::optional<std::string> redirect;
    bool writeFailed = false;
    int64_t received = 0;
    TransferCallbacks callbacks;
    callbacks.onHead = [&](const HttpResponseHead& head) {
      if (IsRedirect(head.status) && !head.location.empty()) {
        redirect = head.location;
        return false;
      }
      if (head.status >= 400) return false;
      if (events.onBegin) events.onBegin(head.contentLength.value_or(0));
      return true;
    };
    callbacks.onBody = [&](const char* data, size_t size) {
      out.write(data, static_cast<std::streamsize>(size));
      out.flush();
      if (!out) {
        writeFailed = true;
        return false;
      }
      received += static_cast<int64_t>(size);
      if (events.onWork) events.onWork(received);
      return true;
    };
    const TransferResult result = transfer.Perform(request, callbacks);
    if (redirect) {
      if (hop >= maxRedirects) {
        throw EIdHTTPProtocolException(result.head.status, "Maximum number of redirects exceeded");
      }
      request.url = ResolveUrl(request.url, *redirect);
      continue;
    }
    if (writeFailed) throw EIdSocketError("The downloaded file cannot be written");
    if (result.headReceived && result.head.status >= 400) {
      throw EIdHTTPProtocolException(result.head.status, "HTTP/1.1 " + std::to_string(result.head.status));
    }
    if (result.end != TransferEnd::Complete) {
      throw EIdSocketError(result.error.empty() ? "Socket Error" : result.error);
    }
    return;
  }
}

}  // namespace kalvora
