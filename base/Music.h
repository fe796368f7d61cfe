#pragma once
// The track table shared by the parser, the probers, the player and the
// download manager.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace kalvora {

// One found track. Size and Bitrate are written by the prober threads while
// the window thread reads them, hence atomics; the other fields belong to the
// window thread.
struct TMusic {
  std::string Url;
  std::string Name;
  int32_t Length = 0;
  std::atomic<int32_t> Size{0};
  std::atomic<int32_t> Bitrate{0};
  bool Play = false;
};

inline constexpr int kMusicTableSlots = 1001;
using TMusicTable = std::array<TMusic, kMusicTableSlots>;

}  // namespace kalvora
