#include "listen/core/UrlSize.h"

#include <algorithm>
#include <cctype>

#include "net/HttpTransfer.h"

namespace kalvora {
namespace {

// The probe's answer buffer holds nine characters; a longer value is lost.
constexpr size_t kMaxLengthDigits = 9;

}  // namespace

int32_t ContentLengthSize(const std::string& text) {
  if (text.size() > kMaxLengthDigits) return 0;
  const size_t digitsFrom = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  const bool decimal = text.size() > digitsFrom &&
                       std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digitsFrom),
                                   text.end(), [](unsigned char c) { return std::isdigit(c); });
  if (!decimal) throw EConvertError("'" + text + "' is not a valid integer value");
  // Nine characters always fit 32 bits.
  return static_cast<int32_t>(std::stol(text));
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
