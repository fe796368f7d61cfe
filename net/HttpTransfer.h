#pragma once
// One HTTP request over one libcurl handle, with the response head and body
// handed to callbacks as they arrive. Every network user of the program
// (page fetches, size probes, streams, downloads, the update and the report)
// goes through this class; it follows no redirects itself.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kalvora {

class CookieStore;

inline constexpr const char* kAcceptHeader = "text/html, */*";
inline constexpr const char* kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

// How a transfer's error begins when a time limit ended it (followed by
// the limit in milliseconds and " ms").
inline constexpr std::string_view kNoAnswerWithin = "No answer within ";
inline constexpr std::string_view kNothingReceivedFor = "Nothing received for ";

struct HttpResponseHead {
  long status = 0;
  std::optional<int64_t> contentLength;  // as announced; none without the header
  // The first Content-Length value exactly as sent, blanks around it removed;
  // none without the header. Callers that must judge a malformed value
  // themselves read this (see HttpRequest::ignoreContentLength).
  std::optional<std::string> contentLengthText;
  std::string contentType;
  // A 3xx answer's Location made absolute (see ResolveUrl); empty when none.
  std::string location;
  // Every header line of this answer in arrival order: the name in lower
  // case, the value with blanks around it removed.
  std::vector<std::pair<std::string, std::string>> headers;

  // The first value of header `lowerCaseName`; none without the header.
  std::optional<std::string> Header(std::string_view lowerCaseName) const;
};

struct HttpRequest {
  std::string url;
  std::string method = "GET";
  std::string body;         // sent with POST
  std::string contentType;  // of the body
  std::string accept = kAcceptHeader;
  std::string userAgent = kUserAgent;
  bool bypassCache = false;  // ask every cache on the way to go to the server
  bool sendAcceptAndAgent = true;
  // libcurl neither checks nor uses Content-Length: a value it would reject
  // reaches the caller in contentLengthText instead of failing the transfer.
  // The body then runs until the connection closes.
  bool ignoreContentLength = false;
  // Most time to wait for the connection; zero leaves libcurl's own limit.
  std::chrono::milliseconds connectTimeout{0};
  // Most time from the connection until the answer's head is complete;
  // zero waits for as long as it takes. Past it the transfer fails.
  std::chrono::milliseconds answerTimeout{0};
  // Most time without a byte of the answer (head or body) once connected;
  // zero waits for as long as it takes. Past it the transfer fails.
  std::chrono::milliseconds idleTimeout{0};
  // Further header lines, "Name: value" each. A line holding a line break
  // or another control character is not sent.
  std::vector<std::string> extraHeaders;
};

enum class TransferEnd {
  Complete,  // the whole response arrived
  Stopped,   // a callback asked to stop
  Aborted,   // Abort() was called
  Failed,    // connection or protocol failure, see `error`
};

struct TransferResult {
  TransferEnd end = TransferEnd::Failed;
  bool headReceived = false;
  // With Failed: the answer broke HTTP (see HttpHeadReader), so it was not
  // taken; `error` says how. No head of it reached onHead.
  bool badAnswer = false;
  HttpResponseHead head;
  int64_t bodyBytes = 0;
  std::string error;
};

struct TransferCallbacks {
  // Once the final head of this request is in. Return false to stop there.
  std::function<bool(const HttpResponseHead&)> onHead;
  // Each block of the body. Return false to stop.
  std::function<bool(const char* data, size_t size)> onBody;
  // Called about once a second however little arrives, and more often while
  // bytes flow, so a caller can judge how long it has waited. Return false
  // to stop.
  std::function<bool()> onTick;
};

class HttpTransfer {
 public:
  // `cookies` may be null: the request then carries and keeps no cookies.
  explicit HttpTransfer(CookieStore* cookies);
  ~HttpTransfer();
  HttpTransfer(HttpTransfer&&) noexcept;
  HttpTransfer& operator=(HttpTransfer&&) noexcept;

  TransferResult Perform(const HttpRequest& request, const TransferCallbacks& callbacks);

  // From any thread: ends a running Perform at once (its connection is shut
  // down) or makes the next one end before it connects. Safe to call after
  // Perform has returned.
  void Abort();
  // Whether a connection of this transfer is open right now.
  bool Connected() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Resolves `target` (absolute, or relative in any form a Location may take)
// against `base` as libcurl resolves a redirect; empty when it cannot.
std::string ResolveUrl(const std::string& base, const std::string& target);

}  // namespace kalvora
