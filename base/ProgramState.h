#pragma once
// What several subsystems share: the track table a search fills, which the
// probers, the player and the downloads read, the current track the player
// and the media controls follow, and whether probers run (the search stops
// them). Each subsystem keeps the rest of its state itself. Owned by the
// main window; values that a worker thread writes are atomics.
#include <atomic>
#include <cstdint>

#include "base/Music.h"

namespace kalvora {

struct ProgramState {
  TMusicTable MusicTable;
  int32_t MusicCount = 0;
  int32_t TotalMusicCount = 0;
  int32_t OldMusic = -1;

  std::atomic<int32_t> SoundInfoRunning{0};
};

}  // namespace kalvora
