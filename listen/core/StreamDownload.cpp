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
  thread_ = std::thread([this, url, onBlock = std::move(onBlock)]() mutable {
    Run(std::move(url), std::move(onBlock));
  });
}

void StreamDownload::Abort() { transfer_.Abort(); }

int64_t StreamDownload::Size() const {
  const int64_t announced = announcedSize_.load(std::memory_order_acquire);
  return announced >= 0 ? announced : Arrived();
}

void StreamDownload::Run(std::string url, BlockFn onBlock) {
  HttpRequest request;
  bool ok = false;
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    request.url = url;
    std::string redirect;
    bool accepted = false;
    TransferCallbacks callbacks;
    callbacks.onHead = [&](const HttpResponseHead& head) {
      if (head.status >= 300 && head.status < 400 && !head.location.empty()) {
        redirect = head.location;
        return false;
      }
      if (head.status >= 400) return false;
      accepted = true;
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
      {
        std::lock_guard lock(mutex_);
        data_.insert(data_.end(), data, data + size);
        arrived_.store(static_cast<int64_t>(data_.size()), std::memory_order_release);
        changed_.notify_all();
      }
      if (onBlock) onBlock(data, static_cast<uint32_t>(size));
      return true;
    };
    const TransferResult result = transfer_.Perform(request, callbacks);
    if (!redirect.empty()) {
      url = redirect;
      continue;
    }
    ok = accepted && result.end == TransferEnd::Complete;
    break;
  }
  {
    std::lock_guard lock(mutex_);
    if (ok && announced_ && *announced_ != static_cast<int64_t>(data_.size())) ok = false;
    finished_ = true;
    failed_ = !ok;
    changed_.notify_all();
  }
  if (onBlock) onBlock(nullptr, 0);
}

}  // namespace kalvora
