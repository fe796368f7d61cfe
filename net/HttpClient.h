#pragma once
// The program's page fetch: a GET that follows redirects, keeps and sends
// cookies, and returns the final body; failures are exceptions.
#include <functional>
#include <stdexcept>
#include <string>

#include "net/HttpTransfer.h"

namespace kalvora {

class CookieStore;

// A connection failure or an HTTP error status of the final response.
class EIdHTTPProtocolException : public std::runtime_error {
 public:
  EIdHTTPProtocolException(long status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  long status() const { return status_; }

 private:
  long status_;
};

class EIdSocketError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct HttpPage {
  long status = 0;
  std::string contentType;
  std::string body;  // the bytes as received
  // The body as UTF-8 text, decoded by the charset of its Content-Type.
  std::string Text() const;
};

class HttpClient {
 public:
  explicit HttpClient(CookieStore* cookies);

  // Called with each redirect's target before it is followed.
  std::function<void(const std::string& target)> onRedirect;
  int maxRedirects = 15;

  HttpPage Get(const std::string& url);
  HttpPage Post(const std::string& url, const std::string& contentType, const std::string& body);

  // From any thread: makes a running call fail at once.
  void Abort() { transfer_.Abort(); }

 private:
  HttpPage Fetch(HttpRequest request);
  HttpTransfer transfer_;
};

// Resolves `target` (absolute, or a path) against `base`.
std::string ResolveUrl(const std::string& base, const std::string& target);

}  // namespace kalvora
