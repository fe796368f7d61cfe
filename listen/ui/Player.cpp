#include "listen/ui/Player.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <utility>

#include "base/ProgramState.h"
#include "base/ScopeExit.h"
#include "base/TextCodec.h"
#include "base/ui/BlockingCall.h"
#include "listen/core/CurrentTrack.h"
#include "listen/core/Mp3Decoder.h"
#include "listen/core/PlayerImages.h"
#include "listen/core/PlayerTime.h"
#include "listen/ui/AudioOutputFactory.h"

namespace kalvora {

Player::Player(PlayerControls controls, PlayerServices services)
    : controls_(controls), services_(std::move(services)), state_(*services_.state) {
  volumeFollower_ = services_.settings->Subscribe([this](const SettingsValues& now) {
    if (controls_.VolumeTrackBar->value() != now.volume)
      controls_.VolumeTrackBar->setValue(now.volume);
  });
}

Player::~Player() {
  if (outputOpener_.joinable()) outputOpener_.join();
  // The engine's download threads call back into this object until the
  // engine has gone, so it goes first.
  engine_.reset();
}

void Player::StartUp() {
  engine_ = CreateAudioEngine(services_.cookies);
  // Every position has its picture, the start-up volume too.
  services_.setVolumeBtnImage(VolumeButtonImage(controls_.VolumeTrackBar->value()));
}

void Player::Play(int index) {
  if (index < 0 || index >= ShownRows()) return;
  // A start already under way processes window events; a second one begun
  // there would leave the row and the stream of different tracks. The
  // person's latest choice wins: the waiting start ends, and this one
  // follows once it has.
  if (starting_) {
    nextStart_ = index;
    engine_->CancelStarts();
    return;
  }
  StartOrToggle(index);
  while (nextStart_ != -1) StartOrToggle(std::exchange(nextStart_, -1));
}

void Player::StartOrToggle(int index) {
  if (index < 0 || index >= ShownRows()) return;
  TMusic& slot = state_.MusicTable[static_cast<size_t>(index)];
  const int current = CurrentRow();

  // A track that could not be started is started anew, not resumed.
  if (index == current && musicStream_ != 0) {
    // One that played to its end is not playing any more (PlayerLengthTimer):
    // resuming it starts it over.
    if (slot.Play) {
      engine_->ChannelPause(musicStream_);
      services_.setPlaybuttonImage(0);
    } else {
      engine_->ChannelPlay(musicStream_, false);
      if (services_.playingStarted) services_.playingStarted();
      services_.setPlaybuttonImage(2);
    }
    slot.Play = !slot.Play;
    currentPlay_ = slot.Play;
    return;
  }

  starting_ = true;
  ScopeExit done([this] { starting_ = false; });

  // The replaced stream is freed, not only stopped, so its download ends too.
  // The position timer rests until the new stream is there: window events
  // run in between and must not auto-advance from the freed one.
  controls_.PlayerLength->stop();
  ReleaseStream();
  // The playing row alone is selected, whatever keys are held: without the
  // explicit command the list reads the keyboard's modifiers, and the Ctrl
  // of Ctrl+Right would add the row to the selection instead.
  if (QTreeWidgetItem* item = controls_.MusicView->topLevelItem(index))
    controls_.MusicView->setCurrentItem(
        item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  slot.Play = true;
  SetRowIcon(index, 5);
  if (current != -1) {
    state_.MusicTable[static_cast<size_t>(current)].Play = false;
    SetRowIcon(current, 2);
  }
  state_.OldMusic = index;
  currentUrl_ = slot.Url;
  currentPlay_ = true;
  controls_.StatusPanel1->setText(QString::fromStdString(slot.Name));
  QCoreApplication::processEvents();

  PlayURL(Utf8ToAnsi(slot.Url));
  const int64_t length = engine_->ChannelGetLength(musicStream_);
  totalTimeText_ = PlayerTimeText(engine_->ChannelBytes2Seconds(musicStream_, length));
  controls_.MusicProgress->setMaximum(BytesToSteps(length));
  // Running for a stream that failed too: with `next` on, the timer passes
  // on to the following row.
  controls_.PlayerLength->start();
  // A start given up for a newer choice says nothing: that one follows.
  if (musicStream_ == 0 && nextStart_ != -1) return;
  if (musicStream_ == 0) {
    slot.Play = false;
    currentPlay_ = false;
    controls_.MLengthLabel->setText(
        QString::fromStdString(TimeLabel(PlayerTimeText(0), PlayerTimeText(0))));
    // Short enough for the panel; the row stays selected and says which.
    controls_.StatusPanel1->setText(QStringLiteral("Не удалось воспроизвести трек"));
    controls_.MusicProgress->setEnabled(false);
    services_.setPlaybuttonImage(0);
    return;
  }
  controls_.MusicProgress->setEnabled(true);
  services_.setPlaybuttonImage(2);
}

void Player::OpenOutput() {
  if (outputOpening_ || !engine_) return;
  outputOpening_ = true;
  // Without an output every stream creation fails later; nothing to say now.
  outputOpener_ = std::thread([engine = engine_.get()] { engine->Init(44100); });
}

void Player::AwaitOutput() {
  OpenOutput();
  if (outputOpener_.joinable()) outputOpener_.join();
}

void Player::PlayURL(const std::string& url) {
  QCoreApplication::processEvents();
  ReleaseStream();
  AwaitOutput();
  const uint32_t generation = streamGeneration_.load();
  // The start waits for the server on a helper thread while window events
  // keep running (a second Play among them ends this start and follows it);
  // the engine bounds how long it may take. Should the program end
  // meanwhile, the start fails at once.
  AudioEngine* engine = engine_.get();
  musicStream_ = RunKeepingUiAlive(
      [&] {
        return engine->StreamCreateURL(url, [this, generation](const void* buffer, uint32_t) {
          if (streamGeneration_.load() == generation) DownloadProc(buffer);
        });
      },
      [engine] { engine->AbortStarts(); });
  // The low 32 bits, as the gauge counts them.
  const auto size =
      static_cast<uint32_t>(engine_->StreamGetFilePosition(musicStream_, FilePosition::End));
  streamFileSize_ = static_cast<int32_t>(size);
  // A range of 0..0 would turn the gauge into a busy indicator.
  controls_.OnlineLoadGauge->setRange(0, std::max(streamFileSize_ / 10000, 1));
  controls_.OnlineLoadGauge->setValue(0);
  controls_.OnlineLoad->start();
  // A new stream starts at full volume: set before it plays, a muted player
  // lets nothing out.
  SetVolume(static_cast<float>(controls_.VolumeTrackBar->value()) / 100.0f);
  engine_->ChannelPlay(musicStream_, false);
  if (services_.playingStarted) services_.playingStarted();
}

void Player::ReleaseStream() {
  ++streamGeneration_;
  if (musicStream_ != 0) engine_->StreamFree(musicStream_);
  musicStream_ = 0;
  streamLoading_ = false;
}

void Player::DownloadProc(const void* buffer) { streamLoading_ = buffer != nullptr; }

void Player::SetVolume(float value) { engine_->ChannelSetVolume(musicStream_, value); }

void Player::OnlineLoadTimer() {
  const bool loading = streamLoading_.load();
  controls_.OnlineLoadGauge->setVisible(loading);
  controls_.WebLabel->setVisible(!loading);
  streamLoaded_ = BytesToSteps(engine_->StreamGetFilePosition(musicStream_, FilePosition::Buffer));
  // A file of unannounced size outgrows its first estimate: the bar stays full.
  controls_.OnlineLoadGauge->setValue(
      std::clamp(streamLoaded_, 0, controls_.OnlineLoadGauge->maximum()));
  if (!loading) controls_.OnlineLoad->stop();
}

void Player::PlayerLengthTimer() {
  const int64_t position = engine_->ChannelGetPosition(musicStream_);
  controls_.MusicProgress->setValue(BytesToSteps(position));
  playTimeText_ = PlayerTimeText(engine_->ChannelBytes2Seconds(musicStream_, position));
  const QString label = QString::fromStdString(TimeLabel(playTimeText_, totalTimeText_));
  if (controls_.MLengthLabel->text() != label) controls_.MLengthLabel->setText(label);
  // A stream that stalled (a seek ahead of its download, a network slower
  // than the track) plays on by itself once its bytes come: the spectrum,
  // resting since its bars sank, is woken here.
  if (services_.playingStarted &&
      engine_->ChannelIsActive(musicStream_) == ChannelActive::Playing) {
    services_.playingStarted();
  }

  // Auto-advance follows the current track's own row; a track that a new
  // search left out of the list has no following row. A stream that could
  // not be opened reports -1 for both, so dead links are passed one a tick.
  const int current = CurrentRow();
  if (services_.settings->Values().next && current != -1 && current + 1 < ShownRows() &&
      engine_->ChannelGetLength(musicStream_) == position) {
    Play(current + 1);
  } else if (currentPlay_ && musicStream_ != 0 &&
             engine_->ChannelIsActive(musicStream_) == ChannelActive::Stopped) {
    // Played to its end: the button offers play, and a press starts the
    // selected row (this one over again, from its start).
    currentPlay_ = false;
    if (current != -1) state_.MusicTable[static_cast<size_t>(current)].Play = false;
    ApplyPlayButtonRule(false);
  }
}

void Player::MusicProgressMouseUp(int x) {
  QSlider* bar = controls_.MusicProgress;
  controls_.PlayerLength->stop();
  bar->setValue(StepAtPointer(bar->maximum(), x, bar->width()));
  engine_->ChannelSetPosition(musicStream_, static_cast<int64_t>(bar->value()) * kSeekStepBytes);
  controls_.PlayerLength->start();
}

void Player::SeekBy(int seconds) {
  const double frame = engine_->ChannelBytes2Seconds(musicStream_, kBytesPerFrame);
  const int64_t length = engine_->ChannelGetLength(musicStream_);
  const int64_t position = engine_->ChannelGetPosition(musicStream_);
  if (frame <= 0 || length < 0 || position < 0) return;
  const int64_t frames = std::llround(seconds / frame);
  const int64_t target = std::clamp<int64_t>(position + frames * kBytesPerFrame, 0, length);
  controls_.PlayerLength->stop();
  engine_->ChannelSetPosition(musicStream_, target);
  controls_.MusicProgress->setValue(BytesToSteps(target));
  controls_.PlayerLength->start();
}

void Player::PrevBtnClick() {
  const int i = SelectedRow();
  if (i - 1 >= 0) Play(i - 1);
}

void Player::NextBtnClick() {
  const int i = SelectedRow();
  if (i + 1 < ShownRows()) Play(i + 1);
}

void Player::VolumeTrackBarChange() {
  const int position = controls_.VolumeTrackBar->value();
  // The setting `volume` is the track bar's position, whoever moved it.
  services_.settings->Change([position](SettingsValues& v) { v.volume = position; });
  SetVolume(static_cast<float>(position) / 100.0f);
  services_.setVolumeBtnImage(VolumeButtonImage(position));
  controls_.VolumeTrackBar->update();
}

void Player::VolumeBtnClick() {
  if (services_.volumeBtnImage() == 0) {
    const int before = services_.settings->Values().mute;
    SetVolume(static_cast<float>(before) / 100.0f);
    controls_.VolumeTrackBar->setValue(before);
    services_.setVolumeBtnImage(3);
  } else {
    const int before = controls_.VolumeTrackBar->value();
    services_.settings->Change([before](SettingsValues& v) { v.mute = before; });
    SetVolume(0.0f);
    controls_.VolumeTrackBar->setValue(0);
    services_.setVolumeBtnImage(0);
  }
}

void Player::PlaybuttonClick() { Play(SelectedRow()); }
void Player::PlaybuttonMouseEnter() { ApplyPlayButtonRule(true); }
void Player::PlaybuttonMouseLeave() { ApplyPlayButtonRule(false); }
void Player::MusicViewClick() { ApplyPlayButtonRule(false); }

void Player::MusicViewDblClick() {
  if (services_.settings->Values().invert) {
    PlaybuttonClick();
  } else if (const int row = SelectedRow(); row >= 0) {
    services_.downloadAdd(row);
  }
}

void Player::MusicViewMouseDown(Qt::MouseButton button) {
  if (button != Qt::RightButton) return;
  if (!services_.settings->Values().invert) {
    PlaybuttonClick();
  } else if (const int row = SelectedRow(); row >= 0) {
    services_.downloadAdd(row);
  }
}

void Player::ApplyPlayButtonRule(bool pointerOver) {
  const int current = CurrentRow();
  PlayButtonSituation situation;
  situation.hasCurrent = !currentUrl_.empty();
  situation.playing = engine_->ChannelIsActive(musicStream_) == ChannelActive::Playing;
  situation.selectedIsCurrent = current != -1 && SelectedRow() == current;
  services_.setPlaybuttonImage(PlayButtonImage(situation, pointerOver));
}

int Player::ShownRows() const {
  return ShownTrackCount(state_.MusicCount, controls_.MusicView->topLevelItemCount());
}

int Player::SelectedRow() const {
  QTreeWidgetItem* item = controls_.MusicView->currentItem();
  if (!item || !item->isSelected()) {
    // A screen reader selects a row without making it the current one.
    const QList<QTreeWidgetItem*> selected = controls_.MusicView->selectedItems();
    item = selected.size() == 1 ? selected.front() : nullptr;
  }
  return item ? controls_.MusicView->indexOfTopLevelItem(item) : -1;
}

int Player::CurrentRow() {
  const int row = CurrentTrackRow(state_.MusicTable, ShownRows(), state_.OldMusic, currentUrl_);
  if (row != state_.OldMusic) {
    // The list changed under the track: its flag moves to where it is now.
    if (state_.OldMusic >= 0 && state_.OldMusic < kMusicTableSlots)
      state_.MusicTable[static_cast<size_t>(state_.OldMusic)].Play = false;
    if (row != -1) state_.MusicTable[static_cast<size_t>(row)].Play = currentPlay_;
    state_.OldMusic = row;
  }
  if (row != -1) SetRowIcon(row, 5);
  return row;
}

void Player::SetRowIcon(int row, int image) {
  QTreeWidgetItem* item = controls_.MusicView->topLevelItem(row);
  if (item) services_.setRowImage(item, image);
}

}  // namespace kalvora
