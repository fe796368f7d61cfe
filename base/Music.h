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

// The largest track file the program takes in, whether played (kept in
// memory) or downloaded (written to disk): a body that goes on past it is a
// server that never ends, or a file too large to be a track.
inline constexpr int64_t kMaxTrackBytes = int64_t{256} << 20;
using TMusicTable = std::array<TMusic, kMusicTableSlots>;

}  // namespace kalvora
