#pragma once
// Records what a stream's download callback is given, from whichever thread
// the download runs on.
#include <cstdint>
#include <mutex>
#include <vector>

#include "listen/core/AudioEngine.h"

namespace kalvora::test {

struct DownloadLog {
  std::mutex mutex;
  std::vector<int64_t> blocks;  // -1 for the null buffer
  DownloadProc Proc() {
    return [this](const void* buffer, uint32_t length) {
      std::lock_guard lock(mutex);
      blocks.push_back(buffer ? static_cast<int64_t>(length) : -1);
    };
  }
  std::vector<int64_t> Calls() {
    std::lock_guard lock(mutex);
    return blocks;
  }
  // Whether the null buffer that ends a download has come.
  bool Ended() {
    std::lock_guard lock(mutex);
    return !blocks.empty() && blocks.back() == -1;
  }
};

}  // namespace kalvora::test
