#include "listen/core/UrlSize.h"

#include "net/HttpTransfer.h"

namespace kalvora {
namespace {

// The probe's answer buffer holds nine characters; a longer value is lost.
constexpr size_t kMaxLengthDigits = 9;

}  // namespace

int32_t ContentLengthSize(const std::string& text) {
  if (text.size() > kMaxLengthDigits) return 0;
  // Nine characters always fit 32 bits, so only a text that is no number fails.
  return StrToInt(text);
}

int32_t GetUrlSize(HttpTransfer& transfer, const std::string& url) {
  HttpRequest request;
  request.url = url;
  request.bypassCache = true;
  request.accept = "*/*";
  request.userAgent = "GetUrlSize";
  request.ignoreContentLength = true;
  TransferCallbacks callbacks;
  callbacks.onHead = [](const HttpResponseHead&) { return false; };
  const TransferResult result = transfer.Perform(request, callbacks);
  if (!result.headReceived || !result.head.contentLengthText) return 0;
  return ContentLengthSize(*result.head.contentLengthText);
}

}  // namespace kalvora
