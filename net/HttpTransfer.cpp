#include "net/HttpTransfer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>

#include "base/Log.h"
#include "net/CookieStore.h"
#include "net/CurlLibrary.h"
#include "net/HttpHeadReader.h"

namespace kalvora {
namespace {

struct HeaderList {
  curl_slist* list = nullptr;
  HeaderList() = default;
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  ~HeaderList() { Curl().slist_free_all(list); }
  void Add(const std::string& line) { list = Curl().slist_append(list, line.c_str()); }
};

bool HasControlCharacter(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> HttpResponseHead::Header(std::string_view lowerCaseName) const {
  for (const auto& [name, value] : headers) {
    if (name == lowerCaseName) return value;
  }
  return std::nullopt;
}

struct HttpTransfer::Impl {
  CURL* easy = nullptr;
  CookieStore* cookies = nullptr;
  std::atomic<bool> aborted{false};
  mutable std::mutex socketsMutex;
  std::set<curl_socket_t> sockets;

  // Per-Perform state.
  const TransferCallbacks* callbacks = nullptr;
  TransferResult* result = nullptr;
  const std::string* requestUrl = nullptr;
  bool stoppedByCallback = false;
  std::chrono::milliseconds answerTimeout{0};
  std::optional<std::chrono::steady_clock::time_point> connectedAt;
  bool answerTimedOut = false;
  std::chrono::milliseconds idleTimeout{0};
  std::optional<std::chrono::steady_clock::time_point> lastByteAt;
  bool idleTimedOut = false;
  HttpHeadReader reader;
  bool headRefused = false;

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    if (easy) Curl().easy_cleanup(easy);
  }

  // The libcurl handle, made with its lasting options on first use.
  CURL* Handle();

  static curl_socket_t OpenSocket(void* self, curlsocktype, curl_sockaddr* address) {
    auto* impl = static_cast<Impl*>(self);
    std::lock_guard lock(impl->socketsMutex);
    if (impl->aborted.load()) return CURL_SOCKET_BAD;
    const curl_socket_t fd = socket(address->family, address->socktype, address->protocol);
    if (fd != CURL_SOCKET_BAD) impl->sockets.insert(fd);
    return fd;
  }

  static int CloseSocket(void* self, curl_socket_t fd) {
    auto* impl = static_cast<Impl*>(self);
    std::lock_guard lock(impl->socketsMutex);
    impl->sockets.erase(fd);
    return close(fd);
  }

  static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* impl = static_cast<Impl*>(self);
    if (impl->aborted.load()) return 1;
    // libcurl calls in here about once a second even while nothing arrives.
    if (impl->answerTimeout.count() > 0 && impl->connectedAt && !impl->result->headReceived &&
        std::chrono::steady_clock::now() - *impl->connectedAt > impl->answerTimeout) {
      impl->answerTimedOut = true;
      return 1;
    }
    if (impl->idleTimeout.count() > 0 && impl->lastByteAt &&
        std::chrono::steady_clock::now() - *impl->lastByteAt > impl->idleTimeout) {
      impl->idleTimedOut = true;
      return 1;
    }
    if (impl->callbacks->onTick && !impl->callbacks->onTick()) {
      impl->stoppedByCallback = true;
      return 1;
    }
    return 0;
  }

  // The connection is made (or an open one reused); the request goes next.
  static int Connected(void* self, char*, char*, int, int) {
    auto* impl = static_cast<Impl*>(self);
    impl->connectedAt = std::chrono::steady_clock::now();
    impl->lastByteAt = impl->connectedAt;
    return CURL_PREREQFUNC_OK;
  }

  static size_t Header(char* data, size_t size, size_t count, void* self) {
    auto* impl = static_cast<Impl*>(self);
    const size_t bytes = size * count;
    impl->lastByteAt = std::chrono::steady_clock::now();
    // What follows the final head (a chunked body's trailer) changes nothing.
    if (impl->result->headReceived) return bytes;
    switch (impl->reader.Take(std::string_view(data, bytes))) {
      case HttpHeadReader::Step::More:
        return bytes;
      case HttpHeadReader::Step::Refused:
        impl->headRefused = true;
        return 0;
      case HttpHeadReader::Step::Interim:
      case HttpHeadReader::Step::Final:
        break;
    }
    // The status libcurl itself settled on for this head, which is what it
    // goes on by (a header line that merely looks like a status line
    // settles nothing).
    long status = 0;
    Curl().easy_getinfo(impl->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 100 && status < 200) return bytes;  // interim answer
    if (!impl->HandOn(impl->FinishedHead(status))) {
      impl->stoppedByCallback = true;
      return 0;
    }
    return bytes;
  }

  // The final answer's head, once its last line is in.
  HttpResponseHead FinishedHead(long status) {
    HttpResponseHead head;
    head.status = status;
    curl_off_t length = -1;
    if (Curl().easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
        length >= 0) {
      head.contentLength = length;
    }
    head.contentLengthText = reader.ContentLengthText();
    const char* type = nullptr;
    if (Curl().easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
      head.contentType = type;
    // libcurl itself settles the target only once the whole answer is in,
    // too late for a caller that decides on the head alone. Like libcurl,
    // only a 3xx answer's first non-empty Location counts.
    if (head.status >= 300 && head.status < 400 && reader.Location()) {
      head.location = ResolveUrl(*requestUrl, *reader.Location());
    }
    head.headers = reader.TakeHeaders();
    return head;
  }

  // Records the head and gives it to the caller; false when it says stop.
  bool HandOn(HttpResponseHead head) {
    result->head = std::move(head);
    result->headReceived = true;
    return !callbacks->onHead || callbacks->onHead(result->head);
  }

  static size_t Write(char* data, size_t size, size_t count, void* self) {
    auto* impl = static_cast<Impl*>(self);
    const size_t bytes = size * count;
    impl->lastByteAt = std::chrono::steady_clock::now();
    impl->result->bodyBytes += static_cast<int64_t>(bytes);
    if (impl->callbacks->onBody && !impl->callbacks->onBody(data, bytes)) {
      impl->stoppedByCallback = true;
      return 0;
    }
    return bytes;
  }
};

HttpTransfer::HttpTransfer(CookieStore* cookies) : impl_(std::make_unique<Impl>()) {
  impl_->cookies = cookies;
}

CURL* HttpTransfer::Impl::Handle() {
  if (easy) return easy;
  // Made for the first request, not with the transfer: libcurl's start-up
  // (its TLS library's above all) takes milliseconds that a window made at
  // program start has no need to wait for.
  CURLSH* share = cookies ? static_cast<CURLSH*>(cookies->shareHandle()) : nullptr;
  const CurlLibrary& curl = Curl();
  easy = curl.easy_init();
  if (!easy) throw std::runtime_error("Cannot create an HTTP client");
  // Options that never change are set once: the socket hooks in particular
  // must stay in place for as long as the handle keeps connections open.
  curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl.easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024L);
  curl.easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Impl::OpenSocket);
  curl.easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
  curl.easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &Impl::CloseSocket);
  curl.easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
  curl.easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl.easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Impl::Progress);
  curl.easy_setopt(easy, CURLOPT_XFERINFODATA, this);
  curl.easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::Header);
  curl.easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::Write);
  curl.easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl.easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Impl::Connected);
  curl.easy_setopt(easy, CURLOPT_PREREQDATA, this);
  // A redirect's target is followed by the caller; whatever it names, the
  // program speaks HTTP only and never opens a local file for a server.
  curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  if (share) {
    curl.easy_setopt(easy, CURLOPT_SHARE, share);
    curl.easy_setopt(easy, CURLOPT_COOKIEFILE, "");
  }
  return easy;
}

HttpTransfer::~HttpTransfer() = default;
HttpTransfer::HttpTransfer(HttpTransfer&&) noexcept = default;
HttpTransfer& HttpTransfer::operator=(HttpTransfer&&) noexcept = default;

TransferResult HttpTransfer::Perform(const HttpRequest& request,
                                     const TransferCallbacks& callbacks) {
  TransferResult result;
  Impl& impl = *impl_;
  if (impl.aborted.load()) {
    result.end = TransferEnd::Aborted;
    result.error = "Operation aborted";
    return result;
  }
  CURL* easy = impl.Handle();
  impl.callbacks = &callbacks;
  impl.result = &result;
  impl.requestUrl = &request.url;
  impl.stoppedByCallback = false;
  impl.answerTimeout = request.answerTimeout;
  impl.connectedAt.reset();
  impl.answerTimedOut = false;
  impl.idleTimeout = request.idleTimeout;
  impl.lastByteAt.reset();
  impl.idleTimedOut = false;
  impl.reader = HttpHeadReader(!request.ignoreContentLength);
  impl.headRefused = false;

  const CurlLibrary& curl = Curl();
  HeaderList headers;
  if (request.sendAcceptAndAgent) headers.Add("Accept: " + request.accept);
  if (request.bypassCache) {
    headers.Add("Cache-Control: no-cache");
    headers.Add("Pragma: no-cache");
  }
  if (request.method == "POST") {
    headers.Add("Content-Type: " + request.contentType);
    headers.Add("Expect:");
  }
  for (const std::string& line : request.extraHeaders) {
    if (!HasControlCharacter(line)) headers.Add(line);
  }

  curl.easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl.easy_setopt(easy, CURLOPT_HTTPHEADER, headers.list);
  curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(request.connectTimeout.count()));
  curl.easy_setopt(easy, CURLOPT_IGNORE_CONTENT_LENGTH, request.ignoreContentLength ? 1L : 0L);
  curl.easy_setopt(easy, CURLOPT_USERAGENT,
                   request.sendAcceptAndAgent ? request.userAgent.c_str() : nullptr);
  if (request.method != "POST") {
    curl.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else {
    curl.easy_setopt(easy, CURLOPT_POST, 1L);
    curl.easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.c_str());
    curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
  }

  const CURLcode code = curl.easy_perform(easy);
  if (code == CURLE_OK) {
    result.end = TransferEnd::Complete;
  } else if (impl.stoppedByCallback) {
    result.end = TransferEnd::Stopped;
  } else if (impl.headRefused) {
    result.end = TransferEnd::Failed;
    result.badAnswer = true;
    result.error = impl.reader.Refusal();
    LogWarning(LogArea::Net,
               request.method + " " + UrlForLog(request.url) + " refused: " + result.error);
  } else if (impl.answerTimedOut || impl.idleTimedOut) {
    result.end = TransferEnd::Failed;
    result.error = impl.answerTimedOut ? std::string(kNoAnswerWithin) +
                                             std::to_string(request.answerTimeout.count()) + " ms"
                                       : std::string(kNothingReceivedFor) +
                                             std::to_string(request.idleTimeout.count()) + " ms";
    LogWarning(LogArea::Net,
               request.method + " " + UrlForLog(request.url) + " failed: " + result.error);
  } else if (impl.aborted.load()) {
    result.end = TransferEnd::Aborted;
    result.error = "Operation aborted";
  } else {
    result.end = TransferEnd::Failed;
    result.error = curl.easy_strerror(code);
    // libcurl's own refusals of what a server sent.
    result.badAnswer = code == CURLE_WEIRD_SERVER_REPLY || code == CURLE_BAD_CONTENT_ENCODING;
    LogWarning(LogArea::Net,
               request.method + " " + UrlForLog(request.url) + " failed: " + result.error);
  }
  curl.easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
  impl.callbacks = nullptr;
  impl.result = nullptr;
  impl.requestUrl = nullptr;
  return result;
}

void HttpTransfer::Abort() {
  impl_->aborted.store(true);
  std::lock_guard lock(impl_->socketsMutex);
  for (const curl_socket_t fd : impl_->sockets) shutdown(fd, SHUT_RDWR);
}

bool HttpTransfer::Connected() const {
  std::lock_guard lock(impl_->socketsMutex);
  return !impl_->sockets.empty();
}

std::string ResolveUrl(const std::string& base, const std::string& target) {
  // libcurl's own URL parser, with the leniency it shows a Location it
  // follows itself (a raw space is taken and encoded), so a target
  // resolves here exactly as libcurl would resolve it.
  const CurlLibrary& curl = Curl();
  const std::unique_ptr<CURLU, decltype(curl.url_cleanup)> url(curl.url(), curl.url_cleanup);
  if (!url) throw std::bad_alloc();
  // A base that does not parse still lets an absolute target through.
  curl.url_set(url.get(), CURLUPART_URL, base.c_str(),
               CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME);
  if (curl.url_set(url.get(), CURLUPART_URL, target.c_str(), CURLU_ALLOW_SPACE) != CURLUE_OK)
    return {};
  char* resolved = nullptr;
  if (curl.url_get(url.get(), CURLUPART_URL, &resolved, 0) != CURLUE_OK || !resolved) return {};
  const std::unique_ptr<char, decltype(curl.free)> owner(resolved, curl.free);
  return resolved;
}

}  // namespace kalvora
