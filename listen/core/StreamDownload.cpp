#include "listen/core/StreamDownload.h"

#include "net/HttpStatus.h"

namespace kalvora {
namespace {

constexpr int kMaxRedirects = 5;

}  // namespace

StreamDownload::StreamDownload(CookieStore* cookies, std::mutex& mutex,
                               std::condition_variable& changed)
    : mutex_(mutex), changed_(changed), client_(cookies) {
  client_.maxRedirects = kMaxRedirects;
  client_.redirectStatuses = RedirectStatuses::Any3xx;
}

StreamDownload::~StreamDownload() {
  Abort();
  if (thread_.joinable()) thread_.join();
}

void StreamDownload::Start(const std::string& url, BlockFn onBlock) {
  onBlock_ = std::move(onBlock);
  thread_ = std::thread([this, url] { Run(url); });
}

void StreamDownload::Abort() { client_.Abort(); }

void StreamDownload::EndReports() {
  Abort();
  Report(nullptr, 0);
}

void StreamDownload::Report(const void* buffer, uint32_t length) {
  std::lock_guard lock(reportMutex_);
  if (endReported_) return;
  if (!buffer) endReported_ = true;
  if (onBlock_) onBlock_(buffer, length);
}

int64_t StreamDownload::Size() const {
  const int64_t announced = announcedSize_.load(std::memory_order_acquire);
  return announced >= 0 ? announced : Arrived();
}

void StreamDownload::Run(std::string url) {
  StreamHandlers handlers;
  handlers.onHead = [&](const HttpResponseHead& head) {
    // Only a success carries the file: an error page, or a 3xx that names
    // no target, is no audio.
    if (!IsSuccessStatus(head.status)) return false;
    std::lock_guard lock(mutex_);
    if (head.contentLength) {
      announced_ = *head.contentLength;
      announcedSize_.store(*head.contentLength, std::memory_order_release);
    }
    changed_.notify_all();
    return true;
  };
  handlers.onBody = [&](const char* data, size_t size) {
    size_t kept = 0;
    {
      std::lock_guard lock(mutex_);
      kept = data_.Append(data, size);
      arrived_.store(static_cast<int64_t>(data_.Size()), std::memory_order_release);
      changed_.notify_all();
    }
    if (kept > 0) Report(data, static_cast<uint32_t>(kept));
    // Full: the transfer ends here, as a connection that ended would.
    return !data_.Full();
  };
  HttpRequest request;
  request.url = std::move(url);
  // How the transfer ended does not matter here: the decoder plays what
  // arrived, and stream creation fails when that is not enough.
  client_.Stream(std::move(request), handlers);
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
    changed_.notify_all();
  }
  Report(nullptr, 0);
}

}  // namespace kalvora
