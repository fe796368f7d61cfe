#pragma once
#include <QMetaObject>
#include <memory>

namespace kalvora {

class TMainForm;
class SoundInfoThreads;

// Starts and stops the size probers of a search; their results land in the
// size and bitrate columns of MusicView on the user-interface thread.
class SoundInfoControl {
 public:
  explicit SoundInfoControl(TMainForm& form);
  ~SoundInfoControl();
  SoundInfoControl(const SoundInfoControl&) = delete;
  SoundInfoControl& operator=(const SoundInfoControl&) = delete;

  void StartSoundInfo();
  void TerminateGetSoundInfo();

  // The slots of the latest search (SoundInfoThreads).
  const SoundInfoThreads& Threads() const { return *threads_; }

 private:
  TMainForm& form_;
  std::unique_ptr<SoundInfoThreads> threads_;
  QMetaObject::Connection quitting_;
};

}  // namespace kalvora
