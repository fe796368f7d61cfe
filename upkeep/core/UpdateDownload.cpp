#include "upkeep/core/UpdateDownload.h"

#include "net/HttpClient.h"
#include "net/HttpStatus.h"
#include "net/HttpTransfer.h"

namespace kalvora {

void DownloadToStream(HttpTransfer& transfer, const std::string& url, std::ostream& out,
                      const DownloadEvents& events, int maxRedirects) {
  HttpClient client(transfer);
  client.maxRedirects = maxRedirects;
  bool writeFailed = false;
  std::string refusal;
  int64_t received = 0;
  StreamHandlers handlers;
  handlers.onHead = [&](const HttpResponseHead& head) {
    if (IsErrorStatus(head.status)) return false;
    // A body of no announced length is never taken as complete, so it could
    // only fill the disk for as long as the server kept sending.
    if (!head.contentLength) {
      refusal = "The update file's length is not announced";
      return false;
    }
    if (*head.contentLength > kMaxUpdateBytes) {
      refusal = "The update file is larger than " + std::to_string(kMaxUpdateBytes >> 20) + " MiB";
      return false;
    }
    if (events.onBegin) events.onBegin(*head.contentLength);
    return true;
  };
  handlers.onBody = [&](const char* data, size_t size) {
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
  HttpRequest request;
  request.url = url;
  const StreamResult result = client.Stream(std::move(request), handlers);
  if (writeFailed) throw EIdSocketError("The downloaded file cannot be written");
  if (!refusal.empty()) throw EIdSocketError(refusal);
  ThrowIfFailed(result);
}

}  // namespace kalvora
