#pragma once
#include <Qt>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "base/Settings.h"
#include "listen/core/AudioEngine.h"

class QLabel;
class QProgressBar;
class QSlider;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace kalvora {

class CookieStore;
struct ProgramState;

// The main window's controls the player works with.
struct PlayerControls {
  QTreeWidget* MusicView = nullptr;
  QSlider* VolumeTrackBar = nullptr;
  QSlider* MusicProgress = nullptr;
  QLabel* MLengthLabel = nullptr;
  QLabel* StatusPanel1 = nullptr;
  QProgressBar* OnlineLoadGauge = nullptr;
  QLabel* WebLabel = nullptr;
  QTimer* PlayerLength = nullptr;
  QTimer* OnlineLoad = nullptr;
};

// What the player uses beyond its controls.
struct PlayerServices {
  ProgramState* state = nullptr;
  // The cookies the streams are fetched with.
  CookieStore* cookies = nullptr;
  // `next` and `invert` are read from here; the volume is kept in step
  // with VolumeTrackBar both ways.
  LiveSettings* settings = nullptr;
  // The program's pictures: a row's icon, the play button's and the volume
  // button's image, and the volume button's image now.
  std::function<void(QTreeWidgetItem* row, int image)> setRowImage;
  std::function<void(int image)> setPlaybuttonImage;
  std::function<void(int image)> setVolumeBtnImage;
  std::function<int()> volumeBtnImage;
  // Requests the download of a track table entry.
  std::function<void(int index)> downloadAdd;
  // A stream plays (begun, resumed, or on again after a stall): the spectrum
  // has bars to show. Called again while it goes on playing.
  std::function<void()> playingStarted;
};

// The player's controls and the result list's mouse actions.
class Player {
 public:
  Player(PlayerControls controls, PlayerServices services);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Prepares the player; run once while the main window is created.
  void StartUp();
  // Opens the audio output, once: the opening (the sound system's device
  // scan, libraries loaded by the dozen) goes on off this thread, and the
  // window asks for it only after its first picture is on the screen, so
  // neither waits for the other; the first stream waits for it.
  void OpenOutput();
  void Play(int index);
  void PlayURL(const std::string& url);
  void SetVolume(float value);
  // Runs on the engine's download thread.
  void DownloadProc(const void* buffer);

  void PlaybuttonClick();
  void PlaybuttonMouseEnter();
  void PlaybuttonMouseLeave();
  void PrevBtnClick();
  void NextBtnClick();
  void VolumeBtnClick();
  void VolumeTrackBarChange();
  void MusicProgressMouseUp(int x);
  // The stream moved on (or back, when negative) by `seconds`, within the
  // track; the seek bar's arrows.
  void SeekBy(int seconds);
  void PlayerLengthTimer();
  void OnlineLoadTimer();
  void MusicViewClick();
  void MusicViewDblClick();
  void MusicViewMouseDown(Qt::MouseButton button);

  // The spectrum reads the current stream through these.
  AudioEngine* Engine() const { return engine_.get(); }
  HSTREAM MusicStream() const { return musicStream_; }
  // The address of the track last started, empty before the first.
  const std::string& CurrentUrl() const { return currentUrl_; }
  // The volume a mute keeps, to come back to.
  int32_t MuteVolume() const { return services_.settings->Values().mute; }

 private:
  // The row now holding the current track (it may have moved or gone with a
  // new search), -1 when the list does not hold it; keeps OldMusic, the Play
  // flags and the row icons in step with that row.
  int CurrentRow();
  void SetRowIcon(int row, int image);
  int SelectedRow() const;
  // Play's work for one row: pause or resume the current track, else start
  // the row's.
  void StartOrToggle(int index);
  // The rows the buttons and auto-advance count (ShownTrackCount).
  int ShownRows() const;
  void ApplyPlayButtonRule(bool pointerOver);
  // Frees the current stream; its download stops and no longer reports.
  void ReleaseStream();
  // Opens the output if nobody has yet, and waits for the opening.
  void AwaitOutput();

  PlayerControls controls_;
  PlayerServices services_;
  ProgramState& state_;
  // Puts a volume that the settings got from elsewhere (the file at
  // start-up) on the track bar, whose change handler then applies it.
  LiveSettings::Subscription volumeFollower_;
  HSTREAM musicStream_ = 0;
  std::string currentUrl_;
  // Whether the current track is playing (not paused), whatever row it is on.
  bool currentPlay_ = false;
  // A start is under way (its window events are being processed).
  bool starting_ = false;
  // The row chosen while a start was under way, -1 for none: it is started
  // once that start has given up.
  int nextStart_ = -1;
  // Download callbacks of a stream that was replaced are ignored.
  std::atomic<uint32_t> streamGeneration_{0};
  // Whether the current stream is loading (set by the engine's download
  // thread, so it is declared before the engine and outlives it), its size
  // and loaded part in gauge steps, the volume a mute keeps, and the time
  // label's two texts.
  std::atomic<bool> streamLoading_{false};
  int32_t streamFileSize_ = 0;
  int32_t streamLoaded_ = 0;
  std::string totalTimeText_;
  std::string playTimeText_;
  std::unique_ptr<AudioEngine> engine_;
  // Opens the engine's output; joined before the engine goes.
  std::thread outputOpener_;
  bool outputOpening_ = false;
};

}  // namespace kalvora
