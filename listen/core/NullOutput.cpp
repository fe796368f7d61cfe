/*
 * Calls the render function at about the pace of a sound card and discards the samples. Open
 * starts a thread that sleeps until Start sets running_, then renders one block per period until
 * Stop or Close. The flags are shared under mutex_, which is released while the render function
 * runs; rendering_ tells Stop that such a call is still going on.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "listen/core/AudioOutput.h"

namespace kalvora {
namespace {

// Pulls one block per block period: about what a sound card with a small
// buffer asks for.
constexpr size_t kBlockFrames = 512;

class NullOutput final : public AudioOutput {
 public:
  ~NullOutput() override { Close(); }

  bool Open(int sampleRate, int channels, RenderFn render) override {
    Close();
    if (sampleRate <= 0 || channels <= 0 || !render) return false;
    render_ = std::move(render);
    block_.assign(kBlockFrames * static_cast<size_t>(channels), 0);
    // 512 frames at 48000 Hz give a period of about 10.67 ms.
    period_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(kBlockFrames) / sampleRate));
    {
      std::lock_guard lock(mutex_);
      closing_ = false;
      running_ = false;
    }
    thread_ = std::thread([this] { Run(); });
    return true;
  }

  bool Start() override {
    if (!thread_.joinable()) return false;
    std::lock_guard lock(mutex_);
    running_ = true;
    wake_.notify_all();
    return true;
  }

  // Must not be called from the render function: rendering_ would stay true and the wait would
  // never end.
  void Stop() override {
    std::unique_lock lock(mutex_);
    running_ = false;
    // Wait out a block being rendered, so nothing runs once Stop returns.
    idle_.wait(lock, [this] { return !rendering_; });
  }

  void Close() override {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
      wake_.notify_all();
    }
    // Joined before render_ is cleared, because the thread calls it without holding the lock.
    thread_.join();
    render_ = nullptr;
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    auto next = std::chrono::steady_clock::now();
    for (;;) {
      if (closing_) return;
      if (!running_) {
        wake_.wait(lock, [this] { return closing_ || running_; });
        // Time spent stopped must not count as lag, so the schedule restarts here.
        next = std::chrono::steady_clock::now();
        continue;
      }
      rendering_ = true;
      lock.unlock();
      render_(block_.data(), kBlockFrames, std::chrono::steady_clock::now());
      lock.lock();
      rendering_ = false;
      idle_.notify_all();
      next += period_;
      // A thread held up for long does not rush to catch up afterwards.
      const auto now = std::chrono::steady_clock::now();
      // With 10.67 ms periods, a lag of up to about 85 ms is made up by blocks rendered without a
      // pause; a longer one is dropped.
      if (next + 8 * period_ < now) next = now;
      wake_.wait_until(lock, next, [this] { return closing_ || !running_; });
    }
  }

  RenderFn render_;
  std::vector<int16_t> block_;
  std::chrono::steady_clock::duration period_{};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  bool running_ = false;
  bool closing_ = false;
  bool rendering_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> MakeNullOutput() { return std::make_unique<NullOutput>(); }

}  // namespace kalvora
