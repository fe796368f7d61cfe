#include "listen/core/SoundInfoThreads.h"

#include <algorithm>
#include <thread>

namespace kalvora {

SoundInfoThreads::SoundInfoThreads(ProgramState& state, UiDispatcher& ui,
                                   decltype(SoundInfoSink::ShowRow) showRow)
    : state_(state) {
  auto sink = std::make_shared<SoundInfoSink>();
  sink->Table = &state.MusicTable;
  sink->Running = &state.SoundInfoRunning;
  sink->Ui = &ui;
  sink->ShowRow = std::move(showRow);
  sink_ = std::move(sink);
}

SoundInfoThreads::~SoundInfoThreads() { Shutdown(std::chrono::seconds(2)); }

void SoundInfoThreads::StartSoundInfo() {
  // Forget probers that can no longer deliver anything: thread gone, and
  // either stopped or with its last hand-over run.
  std::erase_if(started_, [](const std::shared_ptr<ProbeLink>& link) {
    return !link->Running() && (link->Stopped() || link->Delivered());
  });
  const int32_t count = std::clamp<int32_t>(state_.MusicCount, 0, kMusicTableSlots);
  const int32_t per = count / kProbers;
  state_.SoundInfoRunning.store(kProbers);
  for (int i = 0; i < kProbers; ++i) {
    auto prober = std::make_unique<TGetSoundInfo>(sink_);
    prober->FreeOnTerminate = true;
    prober->StartMusic = i * per;
    prober->EndMusic = i == kProbers - 1 ? count : (i + 1) * per;
    prober->TakeRows(state_.MusicTable);
    slots_[static_cast<size_t>(i)] = {prober->StartMusic, prober->EndMusic, prober->link()};
    started_.push_back(prober->link());
    // From here the prober owns itself.
    TGetSoundInfo* running = prober.release();
    try {
      running->Start();
    } catch (...) {
      running->control()->running.store(false);
      delete running;
      throw;
    }
  }
}

void SoundInfoThreads::TerminateGetSoundInfo() {
  // Also a prober whose thread has ended: hand-overs of its last rows may
  // still wait in the user-interface queue, and the stop drops them.
  for (const Slot& slot : slots_) {
    if (slot.Link) slot.Link->Stop();
  }
}

bool SoundInfoThreads::Shutdown(std::chrono::milliseconds limit) {
  for (const auto& link : started_) link->Stop();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (const auto& link : started_) {
    while (link->Running()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  started_.clear();
  return true;
}

}  // namespace kalvora
