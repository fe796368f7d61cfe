#pragma once

namespace kalvora {

class TMainForm;

// Starts and stops the size probers of a search.
class SoundInfoControl {
 public:
  explicit SoundInfoControl(TMainForm& form) : form_(form) {}
  void StartSoundInfo();
  void TerminateGetSoundInfo();

 private:
  TMainForm& form_;
};

}  // namespace kalvora
