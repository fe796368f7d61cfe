#include "net/HttpClient.h"

#include <cstdint>

#include "base/TextCodec.h"
#include "net/HttpStatus.h"

namespace kalvora {
namespace {

std::string ReasonPhrase(long status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return "Error";
  }
}

// The request that follows `redirect`: to its target, and a GET after a
// 303, or after a 301 or 302 that answered a POST.
void Retarget(HttpRequest& request, const HttpResponseHead& redirect) {
  request.url = redirect.location;
  if (redirect.status == 303 ||
      ((redirect.status == 301 || redirect.status == 302) && request.method == "POST")) {
    request.method = "GET";
    request.body.clear();
  }
}

}  // namespace

void ThrowIfFailed(const StreamResult& result) {
  const TransferResult& last = result.transfer;
  if (result.tooManyRedirects) throw EIdHTTPProtocolException(last.head.status, kTooManyRedirects);
  if (last.headReceived && IsErrorStatus(last.head.status)) {
    const long status = last.head.status;
    throw EIdHTTPProtocolException(
        status, "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status));
  }
  if (last.end != TransferEnd::Complete) {
    throw EIdSocketError(last.error.empty() ? "Socket Error" : last.error);
  }
}

bool IsRedirect(long status, RedirectStatuses which) {
  // This also takes in statuses such as 300 and 304, which the standard set leaves out.
  if (which == RedirectStatuses::Any3xx) return status >= 300 && status < 400;
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string HttpPage::Text() const { return DecodeByCharset(body, contentType); }

// `owned_` is declared before `transfer_`, so it is already built when its pointer is read here.
HttpClient::HttpClient(CookieStore* cookies)
    : owned_(std::make_unique<HttpTransfer>(cookies)), transfer_(owned_.get()) {}

HttpClient::HttpClient(HttpTransfer& transfer) : transfer_(&transfer) {}

HttpPage HttpClient::Get(const std::string& url) {
  HttpRequest request;
  request.url = url;
  return Fetch(std::move(request));
}

HttpPage HttpClient::Post(const std::string& url, const std::string& contentType,
                          const std::string& body) {
  HttpRequest request;
  request.url = url;
  request.method = "POST";
  request.contentType = contentType;
  request.body = body;
  return Fetch(std::move(request));
}

HttpPage HttpClient::Fetch(HttpRequest request) {
  request.connectTimeout = limits.connect;
  request.answerTimeout = limits.answer;
  request.idleTimeout = limits.idle;
  HttpPage page;
  bool tooLarge = false;
  StreamHandlers handlers;
  handlers.onHead = [&](const HttpResponseHead& head) {
    if (head.contentLength && *head.contentLength > 0) {
      if (static_cast<uint64_t>(*head.contentLength) > kMaxPageBytes) {
        tooLarge = true;
        return false;
      }
      page.body.reserve(static_cast<size_t>(*head.contentLength));
    }
    return true;
  };
  handlers.onBody = [&](const char* data, size_t size) {
    if (size > kMaxPageBytes - page.body.size()) {
      tooLarge = true;
      return false;
    }
    page.body.append(data, size);
    return true;
  };
  const StreamResult result = Stream(std::move(request), handlers);
  if (tooLarge) {
    throw EPageTooLarge("The page is larger than " + std::to_string(kMaxPageBytes >> 20) + " MiB");
  }
  ThrowIfFailed(result);
  page.status = result.transfer.head.status;
  page.contentType = result.transfer.head.contentType;
  return page;
}

StreamResult HttpClient::Stream(HttpRequest request, const StreamHandlers& handlers) {
  for (int hop = 0;; ++hop) {
    bool redirected = false;
    StreamResult result;
    result.transfer = PerformHop(request, handlers, redirected);
    // A redirect cut short is where the chain ends: its target is not taken
    // from an answer that did not arrive whole. Only its body may be missing,
    // when this client stopped reading it (no caller's handler sees a
    // redirect, so a stop there is always this client's).
    const bool whole =
        result.transfer.end == TransferEnd::Complete || result.transfer.end == TransferEnd::Stopped;
    if (!redirected || !whole) return result;
    if (hop >= maxRedirects) {
      result.tooManyRedirects = true;
      return result;
    }
    if (onRedirect) onRedirect(result.transfer.head.location);
    Retarget(request, result.transfer.head);
  }
}

TransferResult HttpClient::PerformHop(const HttpRequest& request, const StreamHandlers& handlers,
                                      bool& redirected) {
  using Clock = std::chrono::steady_clock;
  size_t redirectBody = 0;
  Clock::time_point lastRedirectByte;
  TransferCallbacks callbacks;
  callbacks.onHead = [&](const HttpResponseHead& head) {
    redirected = IsRedirect(head.status, redirectStatuses) && !head.location.empty();
    if (redirected) {
      lastRedirectByte = Clock::now();
      return readRedirectBodies;
    }
    return !handlers.onHead || handlers.onHead(head);
  };
  callbacks.onBody = [&](const char* data, size_t size) {
    if (redirected) {
      // The ticks may come only with the bytes of a slow trickle: a gap
      // is judged here too, once it has ended.
      const Clock::time_point now = Clock::now();
      if (now - lastRedirectByte > redirectBodyIdleLimit) return false;
      lastRedirectByte = now;
      redirectBody += size;
      return redirectBody <= maxRedirectBodyBytes;
    }
    return !handlers.onBody || handlers.onBody(data, size);
  };
  callbacks.onTick = [&] {
    return !redirected || Clock::now() - lastRedirectByte <= redirectBodyIdleLimit;
  };
  return transfer_->Perform(request, callbacks);
}

}  // namespace kalvora
