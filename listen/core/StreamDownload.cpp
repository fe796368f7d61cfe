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
    : mutex_(mutex), changed_(changed), transfer_(cookies) {}

StreamDownload::~StreamDownload() {
  Abort();
  if (thread_.joinable()) thread_.join();
}

void StreamDownload::Start(const std::string& url, BlockFn onBlock) {
  thread_ = std::thread(
      [this, url, onBlock = std::move(onBlock)]() mutable { Run(url, std::move(onBlock)); });
}

void StreamDownload::Abort() { transfer_.Abort(); }

int64_t StreamDownload::Size() const {
  const int64_t announced = announcedSize_.load(std::memory_order_acquire);
  return announced >= 0 ? announced : Arrived();
}

void StreamDownload::Run(std::string url, BlockFn onBlock) {
  HttpRequest request;
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    request.url = url;
    bool redirected = false;
    TransferCallbacks callbacks;
    callbacks.onHead = [&](const HttpResponseHead& head) {
      // A redirect's body is read and dropped: libcurl knows the target only
      // once the answer is complete.
      redirected = head.status >= 300 && head.status < 400;
      if (redirected) return true;
      if (head.status >= 400) return false;
      std::lock_guard lock(mutex_);
      if (head.contentLength) {
        announced_ = *head.contentLength;
        announcedSize_.store(*head.contentLength, std::memory_order_release);
        data_.reserve(static_cast<size_t>(std::min(*head.contentLength, kMaxReserve)));
      }
      changed_.notify_all();
      return true;
    };
    callbacks.onBody = [&](const char* data, size_t size) {
      if (redirected) return true;
      {
        std::lock_guard lock(mutex_);
        data_.insert(data_.end(), data, data + size);
        arrived_.store(static_cast<int64_t>(data_.size()), std::memory_order_release);
        changed_.notify_all();
      }
      if (onBlock) onBlock(data, static_cast<uint32_t>(size));
      return true;
    };
    // How the transfer ended does not matter here: the decoder plays what
    // arrived, and stream creation fails when that is not enough.
    const TransferResult result = transfer_.Perform(request, callbacks);
    if (!redirected || result.head.location.empty()) break;
    url = result.head.location;
  }
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
    changed_.notify_all();
  }
  if (onBlock) onBlock(nullptr, 0);
}

}  // namespace kalvora
