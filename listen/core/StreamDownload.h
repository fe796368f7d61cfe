#pragma once
// The download of one stream's file into memory, on a thread of its own.
// Its state is guarded by the stream's mutex, and every change is announced
// on the stream's condition variable, so the stream's decoder can wait for
// data, the end of the download and its own controls all at once.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/HttpClient.h"

namespace kalvora {

class CookieStore;

class StreamDownload {
 public:
  using BlockFn = std::function<void(const void* buffer, uint32_t length)>;

  StreamDownload(CookieStore* cookies, std::mutex& mutex, std::condition_variable& changed);
  ~StreamDownload();  // ends the transfer and waits for the thread
  StreamDownload(const StreamDownload&) = delete;
  StreamDownload& operator=(const StreamDownload&) = delete;

  // Starts fetching `url`. `onBlock` is called on the download thread for each
  // block, and once with a null buffer when the download has ended.
  void Start(const std::string& url, BlockFn onBlock);
  // From any thread: ends the transfer now.
  void Abort();

  // Without the lock: bytes arrived so far.
  int64_t Arrived() const { return arrived_.load(std::memory_order_acquire); }
  // Without the lock: the announced size, else what has arrived.
  int64_t Size() const;

  // The rest under the stream's mutex.
  bool Finished() const { return finished_; }
  std::optional<int64_t> Announced() const { return announced_; }
  const char* Data() const { return data_.data(); }

 private:
  void Run(std::string url, BlockFn onBlock);

  std::mutex& mutex_;
  std::condition_variable& changed_;
  HttpClient client_;
  std::thread thread_;
  std::atomic<int64_t> arrived_{0};
  std::atomic<int64_t> announcedSize_{-1};
  std::vector<char> data_;
  std::optional<int64_t> announced_;
  bool finished_ = false;
};

}  // namespace kalvora
