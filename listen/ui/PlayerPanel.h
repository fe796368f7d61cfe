#pragma once
// The player's room of the main window: the play, previous, next and mute
// buttons, the volume bar, the time label, the seek bar, the spectrum, the
// stream's loading gauge with the web link it stands in for, and the
// player's timers; the Player and SpectrumDisplay behind them, and the
// size probers of the result list (SoundInfoControl). The rest of
// the program reaches it through the methods below, never through its
// controls.
#include <functional>
#include <memory>
#include <vector>

#include "base/ui/ControlTable.h"

class QFrame;
class QLabel;
class QProgressBar;
class QSlider;
class QTimer;
class QToolButton;
class QTreeWidget;

namespace kalvora {

class CookieStore;
class LiveSettings;
class PaintBoxWidget;
class Player;
class SoundInfoControl;
class SpectrumDisplay;
struct ProgramState;

// What the player panel uses of the program.
struct PlayerPanelServices {
  ProgramState* state = nullptr;
  CookieStore* cookies = nullptr;
  LiveSettings* settings = nullptr;
  // Requests the download of a track table entry.
  std::function<void(int index)> downloadAdd;
  // The play button's picture changed: a track started, paused or resumed.
  std::function<void()> playPictureChanged;
  // Opens the maker's site (the web link).
  std::function<void()> openSite;
};

// What the desktop's media controls watch and move of the player.
struct PlayerWatch {
  QSlider* VolumeTrackBar = nullptr;
  QSlider* MusicProgress = nullptr;
  QTimer* PlayerLength = nullptr;
};

class PlayerPanel final : public ControlPanel {
 public:
  // `results` is the list whose rows it plays, `trackName` the status bar's
  // panel that names the playing track.
  PlayerPanel(QWidget* window, PlayerPanelServices services, QTreeWidget* results,
              QLabel* trackName);
  ~PlayerPanel() override;

  // Prepares the player and starts the loading gauge's timer; once, while
  // the main window is made.
  void StartUp();
  Player& Playing() { return *player_; }
  SoundInfoControl& SoundInfo() { return *soundInfo_; }
  SpectrumDisplay& Spectrum() { return *spectrum_; }
  PlayerWatch Watch() const;
  // The controls Tab stops at, in order: play, previous, next, mute,
  // volume, seek bar.
  std::vector<QWidget*> TabStops() const;
  // The mute button's click (Ctrl+M).
  void Mute();

  // The seek bar's arrows move the track by so many seconds, the volume's
  // by so many steps.
  static constexpr int kSeekSeconds = 5;
  static constexpr int kVolumeStep = 5;

  // The pictures the play and mute buttons show now.
  int PlaybuttonImageIndex() const { return playbuttonImage_; }
  int VolumeBtnImageIndex() const { return volumeBtnImage_; }
  void SetPlaybuttonImage(int index);
  void SetVolumeBtnImage(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetUpControls();
  void NameKeys();
  bool BarKey(QObject* watched, QEvent* event);
  void WireEvents();

  PlayerPanelServices services_;
  QFrame* EkvPanel;
  PaintBoxWidget* PaintBox;
  QToolButton* Playbutton;
  QToolButton* VolumeBtn;
  QSlider* VolumeTrackBar;
  QToolButton* PrevBtn;
  QToolButton* NextBtn;
  QLabel* MLengthLabel;
  QSlider* MusicProgress;
  QLabel* WebLabel;
  QProgressBar* OnlineLoadGauge;
  QTimer* PlayerLength;
  QTimer* Ekv;
  QTimer* OnlineLoad;
  int playbuttonImage_ = 0;
  int volumeBtnImage_ = 1;
  std::unique_ptr<SoundInfoControl> soundInfo_;
  std::unique_ptr<Player> player_;
  std::unique_ptr<SpectrumDisplay> spectrum_;
};

}  // namespace kalvora
