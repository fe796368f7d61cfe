#pragma once
#include <Qt>
#include <string>

namespace kalvora {

class TMainForm;

// The player's controls and the result list's mouse actions.
class Player {
 public:
  explicit Player(TMainForm& form) : form_(form) {}
  // Opens the audio output; run once while the main window is created.
  void StartUp();
  void Play(int index);
  void PlayURL(const std::string& url);
  void SetVolume(float value);

  void PlaybuttonClick();
  void PlaybuttonMouseEnter();
  void PlaybuttonMouseLeave();
  void PrevBtnClick();
  void NextBtnClick();
  void VolumeBtnClick();
  void VolumeTrackBarChange();
  void MusicProgressChange();
  void MusicProgressMouseUp(int x);
  void PlayerLengthTimer();
  void OnlineLoadTimer();
  void MusicViewClick();
  void MusicViewDblClick();
  void MusicViewMouseDown(Qt::MouseButton button);

 private:
  TMainForm& form_;
};

}  // namespace kalvora
