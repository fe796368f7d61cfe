#pragma once
// The program's HTTP client: one request at a time that follows redirects
// (the one place that does), keeps and sends cookies when given a store, and
// either returns the final body (Get, Post) or hands it on as it arrives
// (Stream). Get and Post report failures as exceptions; Stream leaves that
// to its caller.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "net/HttpTransfer.h"
#include "net/TimeLimits.h"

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

// A page body larger than a page can be (kMaxPageBytes).
class EPageTooLarge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The most bytes a page body (Get, Post) may have; a larger one is an error,
// so no server can make the program hold more of it in memory.
inline constexpr size_t kMaxPageBytes = size_t{16} << 20;

// How much of a redirect's body is read, and how long a wait for its next
// byte may last, before the client stops reading it and follows the target
// on a new connection: a server cannot hold a call up with a redirect's head
// and a body that never ends.
inline constexpr size_t kMaxRedirectBodyBytes = size_t{64} << 10;
inline constexpr std::chrono::milliseconds kRedirectBodyIdleLimit{10000};

// The message of the exception thrown when a chain of redirects is longer
// than a caller allows.
inline constexpr const char* kTooManyRedirects = "Maximum number of redirects exceeded";

struct HttpPage {
  long status = 0;
  std::string contentType;
  std::string body;  // the bytes as received
  // The body as UTF-8 text, decoded by the charset of its Content-Type.
  std::string Text() const;
};

// Which answers are redirects, provided they name a target.
enum class RedirectStatuses {
  Standard,  // 301, 302, 303, 307 and 308
  Any3xx,    // every 3xx status
};

bool IsRedirect(long status, RedirectStatuses which = RedirectStatuses::Standard);

// The same two callbacks as a single transfer takes, but given only the
// final response: a redirect's head and body never reach them.
using StreamHandlers = TransferCallbacks;

struct StreamResult {
  // The last request's: the final response, or the redirect the chain ended
  // on (cut short, aborted, or one more than allowed).
  TransferResult transfer;
  bool tooManyRedirects = false;
};

// How a call of Stream ended, as the exceptions Get and Post throw, checked
// in this order: a chain longer than allowed (EIdHTTPProtocolException with
// kTooManyRedirects), an error status of the answer ("HTTP/1.1 404 Not
// Found"), a transfer that did not complete (EIdSocketError with the
// connection's words). Returns when the answer arrived whole and is no
// error. A caller that stops a body for reasons of its own throws those
// first, since its stop leaves the transfer incomplete.
void ThrowIfFailed(const StreamResult& result);

class HttpClient {
 public:
  // A client with a transfer of its own. `cookies` may be null: its requests
  // then carry and keep no cookies.
  explicit HttpClient(CookieStore* cookies);
  // A client over the caller's transfer, which must outlive it; Abort on
  // that transfer ends this client's calls as well.
  explicit HttpClient(HttpTransfer& transfer);

  // Called with each redirect's target, made absolute, before it is
  // followed.
  std::function<void(const std::string& target)> onRedirect;
  // Redirects followed in one call; one more ends it.
  int maxRedirects = 15;
  RedirectStatuses redirectStatuses = RedirectStatuses::Standard;
  // Whether a redirect's body is read (and dropped) before its target is
  // asked, so the connection carries the next request. Without, the
  // connection is dropped once the redirect's head is in. Either way no body
  // a server sends with a redirect can hold the call up: past either bound
  // below its connection is dropped and the target followed. The final
  // answer's body has neither bound.
  bool readRedirectBodies = true;
  size_t maxRedirectBodyBytes = kMaxRedirectBodyBytes;
  std::chrono::milliseconds redirectBodyIdleLimit = kRedirectBodyIdleLimit;
  // Time limits of each request of Get and Post (none by default).
  TimeLimits limits;

  // The final page; throws EIdSocketError, EIdHTTPProtocolException or,
  // for a body over kMaxPageBytes, EPageTooLarge.
  HttpPage Get(const std::string& url);
  HttpPage Post(const std::string& url, const std::string& contentType, const std::string& body);

  // Sends `request` and follows its redirects: each redirect's body is read
  // and dropped (within the bounds above; its connection then carries the
  // next request), a 303, and a 301 or 302 answering a POST, turn the
  // request into a GET. Only the final response's head and body go to
  // `handlers`. Throws nothing of its own.
  StreamResult Stream(HttpRequest request, const StreamHandlers& handlers);

  // From any thread: makes a running call end at once, and every later one
  // before it connects.
  void Abort() { transfer_->Abort(); }

 private:
  HttpPage Fetch(HttpRequest request);
  // One request of a chain. Its answer goes to `handlers` unless it is a
  // redirect (`redirected`), whose body this client reads within its bounds.
  TransferResult PerformHop(const HttpRequest& request, const StreamHandlers& handlers,
                            bool& redirected);

  std::unique_ptr<HttpTransfer> owned_;  // none when the caller's is used
  HttpTransfer* transfer_;
};

}  // namespace kalvora
