#pragma once
// A bare HTTP client for tests that talk to the demo service themselves:
// one request, no redirects followed, no cookie store.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kalvora::test {

struct HttpRequest {
  std::string url;
  std::string method = "GET";
  std::string body;                  // sent for POST
  std::string contentType;           // for POST; default form-urlencoded
  std::string cookie;                // the Cookie header, when not empty
  std::string userAgent;             // the User-Agent header, when not empty
  std::vector<std::string> headers;  // further "Name: value" lines
  bool headersOnly = false;          // hang up as soon as the headers are in
  size_t maxBody = 0;                // hang up once this many body bytes are in (0: never)
  long timeoutMs = 20000;
};

struct HttpReply {
  long status = 0;                                           // 0 when no response arrived
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;                                          // the bytes received
  bool complete = false;                                     // the transfer ended without an error
  std::string error;                                         // libcurl's message when it did not

  std::optional<std::string> header(std::string_view lowerCaseName) const;
};

HttpReply httpRequest(const HttpRequest& request);
HttpReply httpGet(const std::string& url, const std::string& cookie = {});
HttpReply httpPost(const std::string& url, const std::string& body);

}  // namespace kalvora::test
