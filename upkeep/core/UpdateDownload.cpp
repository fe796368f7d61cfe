#include "upkeep/core/UpdateDownload.h"

#include "net/HttpClient.h"
#include "net/HttpStatus.h"
#include "net/HttpTransfer.h"

namespace kalvora {
namespace {

constexpr const char* kNoLengthMessage =
    "Сайт программы не сообщил размер файла обновления. Обновление не установлено.";
constexpr const char* kWriteFailedMessage =
    "Не удалось записать файл обновления на диск. Обновление не установлено.";
constexpr const char* kCutMessage =
    "Загрузка обновления прервана: связь с сайтом программы потеряна. Обновление не "
    "установлено.";

}  // namespace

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
      refusal = kNoLengthMessage;
      return false;
    }
    if (*head.contentLength > kMaxUpdateBytes) {
      refusal = "Файл обновления больше " + std::to_string(kMaxUpdateBytes >> 20) +
                " МиБ. Обновление не установлено.";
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
  if (writeFailed) throw EIdSocketError(kWriteFailedMessage);
  if (!refusal.empty()) throw EIdSocketError(refusal);
  // The reasons go to a Russian window; the transfer's own (libcurl's)
  // words are in the log already.
  try {
    ThrowIfFailed(result);
  } catch (const EIdHTTPProtocolException& error) {
    if (result.tooManyRedirects) {
      throw EIdHTTPProtocolException(
          error.status(),
          "Сайт программы перенаправляет запрос файла обновления слишком много раз. "
          "Обновление не установлено.");
    }
    throw EIdHTTPProtocolException(
        error.status(), "Сайт программы ответил на запрос файла обновления ошибкой " +
                            std::to_string(error.status()) + ". Обновление не установлено.");
  } catch (const EIdSocketError&) {
    throw EIdSocketError(kCutMessage);
  }
}

}  // namespace kalvora
