#pragma once
// The probers of a search with a queue standing in for the user-interface
// thread: the cells they write are recorded per row.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "base/ProgramState.h"
#include "base/UiDispatcher.h"
#include "listen/core/SoundInfoThreads.h"
#include "tests/support/DemoTracks.h"

namespace kalvora::test {

struct SoundInfoFixture {
  // Sizes and bitrates that no probe gives, to tell an untouched slot.
  static constexpr int32_t kUntouched = -77;

  std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
  QueueUiDispatcher ui;
  std::map<int, std::pair<std::string, std::string>> cells;  // row -> size, bitrate
  std::unique_ptr<SoundInfoThreads> threads = std::make_unique<SoundInfoThreads>(
      *state, ui, [this](int index, const std::string& size, const std::string& bitrate) {
        cells[index] = {size, bitrate};
      });

  // Fills the table as a search would: `count` rows with URL and length.
  void Fill(
      int count, const std::function<std::string(int)>& urlFor,
      const std::function<int32_t(int)>& lengthFor = [](int) { return 240; }) {
    for (int i = 0; i < kMusicTableSlots; ++i) {
      TMusic& music = state->MusicTable[static_cast<size_t>(i)];
      music.Url = i < count ? urlFor(i) : std::string();
      music.Length = i < count ? lengthFor(i) : 0;
      music.Size = kUntouched;
      music.Bitrate = kUntouched;
    }
    state->MusicCount = count;
    cells.clear();
  }
  void Fill(const std::vector<DemoTrack>& tracks, int count) {
    Fill(
        count, [&](int i) { return tracks.at(static_cast<size_t>(i)).url; },
        [&](int i) { return tracks.at(static_cast<size_t>(i)).length; });
  }

  // Runs the queue until every prober has counted itself out.
  bool RunUntilDone(int timeoutMs = 30000) {
    return ui.RunUntil([this] { return state->SoundInfoRunning.load() == 0; }, timeoutMs);
  }

  // Whether every prober thread of the latest search has ended.
  bool ThreadsEnded() const {
    for (const auto& slot : threads->Slots()) {
      if (slot.Link && slot.Link->Running()) return false;
    }
    return true;
  }
};

}  // namespace kalvora::test
