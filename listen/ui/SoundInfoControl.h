#pragma once
#include <QMetaObject>
#include <memory>

class QTreeWidget;

namespace kalvora {

struct ProgramState;
class SoundInfoThreads;

// Starts and stops the size probers of a search; their results land in the
// size and bitrate columns of the result list on the user-interface thread.
class SoundInfoControl {
 public:
  // `musicView` is the result list whose rows the track table fills.
  SoundInfoControl(ProgramState& state, QTreeWidget* musicView);
  ~SoundInfoControl();
  SoundInfoControl(const SoundInfoControl&) = delete;
  SoundInfoControl& operator=(const SoundInfoControl&) = delete;

  void StartSoundInfo();
  void TerminateGetSoundInfo();

  // The slots of the latest search (SoundInfoThreads).
  const SoundInfoThreads& Threads() const { return *threads_; }

 private:
  QTreeWidget* musicView_;
  std::unique_ptr<SoundInfoThreads> threads_;
  QMetaObject::Connection quitting_;
};

}  // namespace kalvora
