#pragma once
// The five size probers of the latest search: starting them over the rows of
// the track table, and stopping them.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/ProgramState.h"
#include "listen/core/TGetSoundInfo.h"

namespace kalvora {

class SoundInfoThreads {
 public:
  static constexpr int kProbers = 5;

  struct Slot {
    int32_t StartMusic = 0;
    int32_t EndMusic = 0;
    std::shared_ptr<ProbeLink> Link;  // empty until a prober was started here
  };

  // Used on the user-interface thread only; `ui` runs the hand-overs there
  // and `showRow` writes a row's size and bitrate cells.
  SoundInfoThreads(ProgramState& state, UiDispatcher& ui, decltype(SoundInfoSink::ShowRow) showRow);
  // Shutdown with a short wait.
  ~SoundInfoThreads();
  SoundInfoThreads(const SoundInfoThreads&) = delete;
  SoundInfoThreads& operator=(const SoundInfoThreads&) = delete;

  // Five probers over the rows 0 .. MusicCount - 1; SoundInfoRunning := 5.
  void StartSoundInfo();
  // Stops the probers of the latest search without waiting for their threads.
  // Once it returns, none of them writes to the table or the list again.
  void TerminateGetSoundInfo();
  // When the program ends: stops every prober still alive, of any search,
  // and waits up to `limit` for their threads to be gone. A stopped prober's
  // request is cut at once, so this normally takes no time.
  bool Shutdown(std::chrono::milliseconds limit);

  const std::array<Slot, kProbers>& Slots() const { return slots_; }

 private:
  ProgramState& state_;
  std::shared_ptr<const SoundInfoSink> sink_;
  std::array<Slot, kProbers> slots_;
  // Every prober that may still run or still have hand-overs queued, so the
  // program's end can stop them all.
  std::vector<std::shared_ptr<ProbeLink>> started_;
};

}  // namespace kalvora
