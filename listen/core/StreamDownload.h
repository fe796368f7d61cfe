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

#include "base/Music.h"
#include "listen/core/StreamBuffer.h"
#include "net/HttpClient.h"

namespace kalvora {

class CookieStore;

// The most of one stream's file kept in memory. A body that goes on past it
// ends there as if its connection had ended, and plays what arrived.
inline constexpr int64_t kMaxStreamBytes = kMaxTrackBytes;

class StreamDownload {
 public:
  using BlockFn = std::function<void(const void* buffer, uint32_t length)>;

  StreamDownload(CookieStore* cookies, std::mutex& mutex, std::condition_variable& changed);
  ~StreamDownload();  // ends the transfer and waits for the thread
  StreamDownload(const StreamDownload&) = delete;
  StreamDownload& operator=(const StreamDownload&) = delete;

  // Starts fetching `url`. `onBlock` is called on the download thread for each
  // block, and once with a null buffer when the download has ended (or when
  // EndReports came first).
  void Start(const std::string& url, BlockFn onBlock);
  // From any thread: ends the transfer now.
  void Abort();
  // From any thread: ends the transfer and makes the null-buffer call now,
  // unless it was made already; `onBlock` is not called after this returns.
  // Waits only for a call under way, not for the download thread.
  void EndReports();

  // Without the lock: bytes arrived so far (and kept: at most kMaxStreamBytes).
  int64_t Arrived() const { return arrived_.load(std::memory_order_acquire); }
  // Without the lock: the announced size, else what has arrived.
  int64_t Size() const;

  // The rest under the stream's mutex.
  bool Finished() const { return finished_; }
  std::optional<int64_t> Announced() const { return announced_; }
  const char* Data() const { return data_.Data(); }

 private:
  void Run(std::string url);
  // Passes a block on (null: the end), unless the end was reported already.
  void Report(const void* buffer, uint32_t length);

  std::mutex& mutex_;
  std::condition_variable& changed_;
  HttpClient client_;
  std::mutex reportMutex_;  // held while onBlock_ runs
  BlockFn onBlock_;
  bool endReported_ = false;  // under reportMutex_
  std::thread thread_;
  std::atomic<int64_t> arrived_{0};
  std::atomic<int64_t> announcedSize_{-1};
  StreamBuffer data_{static_cast<size_t>(kMaxStreamBytes)};
  std::optional<int64_t> announced_;
  bool finished_ = false;
};

}  // namespace kalvora
