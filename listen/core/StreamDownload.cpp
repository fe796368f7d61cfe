#include "listen/core/StreamDownload.h"

#include <algorithm>

namespace kalvora {
namespace {

constexpr int kMaxRedirects = 5;
// A lying Content-Length must not make us reserve gigabytes up front.
constexpr int64_t kMaxReserve = 256LL * 1024 * 1024;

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
  thread_ = std::thread(
      [this, url, onBlock = std::move(onBlock)]() mutable { Run(url, std::move(onBlock)); });
}

void StreamDownload::Abort() { client_.Abort(); }

int64_t StreamDownload::Size() const {
  const int64_t announced = announcedSize_.load(std::memory_order_acquire);
  return announced >= 0 ? announced : Arrived();
}

void StreamDownload::Run(std::string url, BlockFn onBlock) {
  StreamHandlers handlers;
  handlers.onHead = [&](const HttpResponseHead& head) {
    // Only a success carries the file: an error page, or a 3xx that names
    // no target, is no audio.
    if (head.status >= 300) return false;
    std::lock_guard lock(mutex_);
    if (head.contentLength) {
      announced_ = *head.contentLength;
      announcedSize_.store(*head.contentLength, std::memory_order_release);
      data_.reserve(static_cast<size_t>(std::min(*head.contentLength, kMaxReserve)));
    }
    changed_.notify_all();
    return true;
  };
  handlers.onBody = [&](const char* data, size_t size) {
    {
      std::lock_guard lock(mutex_);
      data_.insert(data_.end(), data, data + size);
      arrived_.store(static_cast<int64_t>(data_.size()), std::memory_order_release);
      changed_.notify_all();
    }
    if (onBlock) onBlock(data, static_cast<uint32_t>(size));
    return true;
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
  if (onBlock) onBlock(nullptr, 0);
}

}  // namespace kalvora
