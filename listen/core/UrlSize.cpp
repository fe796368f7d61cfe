#include "listen/core/UrlSize.h"

#include "net/HttpClient.h"
#include "net/HttpTransfer.h"

namespace kalvora {
namespace {

// The probe's answer buffer holds nine characters; a longer value is lost.
constexpr size_t kMaxLengthDigits = 9;

}  // namespace

int32_t ContentLengthSize(const std::string& text) {
  if (text.size() > kMaxLengthDigits) return 0;
  // Nine characters always fit 32 bits, so only a text that is no number fails.
  const int32_t size = StrToInt(text);
  // No file has fewer than no bytes: the server's answer says nothing.
  return size < 0 ? 0 : size;
}

int32_t GetUrlSize(HttpTransfer& transfer, const std::string& url, const ProbeLimits& limits) {
  HttpRequest request;
  request.url = url;
  request.bypassCache = true;
  request.accept = "*/*";
  request.userAgent = "GetUrlSize";
  request.ignoreContentLength = true;
  request.connectTimeout = limits.connect;
  request.answerTimeout = limits.answer;
  HttpClient client(transfer);
  client.maxRedirects = kProbeMaxRedirects;
  client.readRedirectBodies = false;
  StreamHandlers handlers;
  handlers.onHead = [](const HttpResponseHead&) { return false; };
  const StreamResult result = client.Stream(std::move(request), handlers);
  if (result.tooManyRedirects) return 0;
  const TransferResult& last = result.transfer;
  if (!last.headReceived || !last.head.contentLengthText) return 0;
  return ContentLengthSize(*last.head.contentLengthText);
}

}  // namespace kalvora
