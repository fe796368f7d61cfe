#include "net/HttpClient.h"

#include "base/TextCodec.h"

namespace kalvora {
namespace {

std::string ReasonPhrase(long status) {
  switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Error";
  }
}

bool IsRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

std::string HttpPage::Text() const { return DecodeByCharset(body, contentType); }

HttpClient::HttpClient(CookieStore* cookies) : transfer_(cookies) {}

HttpPage HttpClient::Get(const std::string& url) {
  HttpRequest request;
  request.url = url;
  return Fetch(std::move(request));
}

HttpPage HttpClient::Post(const std::string& url, const std::string& contentType, const std::string& body) {
  HttpRequest request;
  request.url = url;
  request.method = "POST";
  request.contentType = contentType;
  request.body = body;
  return Fetch(std::move(request));
}

HttpPage HttpClient::Fetch(HttpRequest request) {
  for (int hop = 0;; ++hop) {
    HttpPage page;
    TransferCallbacks callbacks;
    callbacks.onBody = [&page](const char* data, size_t size) {
      page.body.append(data, size);
      return true;
    };
    callbacks.onHead = [&page](const HttpResponseHead& head) {
      if (head.contentLength && *head.contentLength > 0) {
        page.body.reserve(static_cast<size_t>(*head.contentLength));
      }
      return true;
    };
    const TransferResult result = transfer_.Perform(request, callbacks);
    if (result.end != TransferEnd::Complete) {
      throw EIdSocketError(result.error.empty() ? "Socket Error" : result.error);
    }
    page.status = result.head.status;
    page.contentType = result.head.contentType;
    if (IsRedirect(page.status) && !result.head.location.empty()) {
      if (hop >= maxRedirects) {
        throw EIdHTTPProtocolException(page.status, "Maximum number of redirects exceeded");
      }
      const std::string target = ResolveUrl(request.url, result.head.location);
      if (onRedirect) onRedirect(target);
      request.url = target;
      if (page.status == 303 || ((page.status == 301 || page.status == 302) && request.method == "POST")) {
        request.method = "GET";
        request.body.clear();
      }
      continue;
    }
    if (page.status >= 400) {
      throw EIdHTTPProtocolException(page.status,
                                     "HTTP/1.1 " + std::to_string(page.status) + " " + ReasonPhrase(page.status));
    }
    return page;
  }
}

std::string ResolveUrl(const std::string& base, const std::string& target) {
  if (target.find("://") != std::string::npos) return target;
  const auto schemeEnd = base.find("://");
  const auto hostEnd = base.find('/', schemeEnd == std::string::npos ? 0 : schemeEnd + 3);
  const std::string origin = hostEnd == std::string::npos ? base : base.substr(0, hostEnd);
  if (target.starts_with("/")) return origin + target;
  std::string path = hostEnd == std::string::npos ? "/" : base.substr(hostEnd);
  if (auto query = path.find('?'); query != std::string::npos) path.resize(query);
  path.resize(path.rfind('/') + 1);
  return origin + path + target;
}

}  // namespace kalvora
