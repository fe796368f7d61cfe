#pragma once
// The program's millisecond tick: a count that only ever grows, for
// measuring how long something took; its zero means nothing.
#include <chrono>
#include <cstdint>

namespace kalvora {

inline int64_t MillisecondTick() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace kalvora
