#include "listen/ui/Player.h"

#include <QCoreApplication>
#include <algorithm>

#include "base/TextCodec.h"
#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "app/ui/SettingsForm.h"
#include "download/ui/DownloadManager.h"
#include "listen/core/CurrentTrack.h"
#include "listen/core/PlayerImages.h"
#include "listen/core/PlayerTime.h"
#include "listen/ui/AudioOutputFactory.h"

namespace kalvora {

namespace {

bool SettingChecked(QCheckBox* TSettingsForm::*box) {
  return SettingsForm && (SettingsForm->*box)->isChecked();
}

}  // namespace

Player::Player(TMainForm& form) : form_(form) {}

Player::~Player() {
  // The engine's download threads call back into this object until the
  // engine has gone, so it goes first.
  engine_.reset();
}

void Player::StartUp() {
  engine_ = CreateAudioEngine(&form_.Cookie);
  // Without an output every stream creation fails later; nothing to say now.
  engine_->Init(44100);
  // Every position has its picture, the start-up volume too.
  form_.SetVolumeBtnImage(VolumeButtonImage(form_.VolumeTrackBar->value()));
}

void Player::Play(int index) {
  // A start already under way processes window events; a second one begun
  // there would leave the row and the stream of different tracks.
  if (index < 0 || index >= kMusicTableSlots || starting_) return;
  ProgramState& state = form_.State;
  TMusic& slot = state.MusicTable[static_cast<size_t>(index)];
  const int current = CurrentRow();

  if (index == current) {
    if (slot.Play) {
      engine_->ChannelPause(musicStream_);
      form_.SetPlaybuttonImage(0);
    } else {
      engine_->ChannelPlay(musicStream_, false);
      form_.SetPlaybuttonImage(2);
    }
    slot.Play = !slot.Play;
    currentPlay_ = slot.Play;
    return;
  }

  starting_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{starting_};

  // The replaced stream is freed, not only stopped, so its download ends too.
  // The position timer rests until the new stream is there: window events
  // run in between and must not auto-advance from the freed one.
  form_.PlayerLength->stop();
  ReleaseStream();
  if (QTreeWidgetItem* item = form_.MusicView->topLevelItem(index))
    form_.MusicView->setCurrentItem(item);
  slot.Play = true;
  SetRowIcon(index, 5);
  if (current != -1 && current < state.MusicCount) {
    state.MusicTable[static_cast<size_t>(current)].Play = false;
    SetRowIcon(current, 2);
  }
  state.OldMusic = index;
  currentUrl_ = slot.Url;
  currentPlay_ = true;
  form_.StatusPanel1->setText(QString::fromStdString(slot.Name));
  QCoreApplication::processEvents();

  PlayURL(Utf8ToAnsi(slot.Url));
  const int64_t length = engine_->ChannelGetLength(musicStream_);
  state.TotalTimeText = PlayerTimeText(engine_->ChannelBytes2Seconds(musicStream_, length));
  form_.MusicProgress->setMaximum(BytesToSteps(length));
  form_.PlayerLength->start();
  SetVolume(static_cast<float>(form_.VolumeTrackBar->value()) / 100.0f);
  form_.MusicProgress->setEnabled(true);
  form_.SetPlaybuttonImage(2);
}

void Player::PlayURL(const std::string& url) {
  QCoreApplication::processEvents();
  ReleaseStream();
  const uint32_t generation = streamGeneration_.load();
  musicStream_ = engine_->StreamCreateURL(url, [this, generation](const void* buffer, uint32_t) {
    if (streamGeneration_.load() == generation) DownloadProc(buffer);
  });
  ProgramState& state = form_.State;
  // The low 32 bits, as the gauge counts them.
  const auto size =
      static_cast<uint32_t>(engine_->StreamGetFilePosition(musicStream_, FilePosition::End));
  state.StreamFileSize = static_cast<int32_t>(size);
  // A range of 0..0 would turn the gauge into a busy indicator.
  form_.OnlineLoadGauge->setRange(0, std::max(state.StreamFileSize / 10000, 1));
  form_.OnlineLoadGauge->setValue(0);
  form_.OnlineLoad->start();
  engine_->ChannelPlay(musicStream_, false);
}

void Player::ReleaseStream() {
  ++streamGeneration_;
  if (musicStream_ != 0) engine_->StreamFree(musicStream_);
  musicStream_ = 0;
  form_.State.StreamLoading = false;
}

void Player::DownloadProc(const void* buffer) { form_.State.StreamLoading = buffer != nullptr; }

void Player::SetVolume(float value) { engine_->ChannelSetVolume(musicStream_, value); }

void Player::OnlineLoadTimer() {
  ProgramState& state = form_.State;
  const bool loading = state.StreamLoading.load();
  form_.OnlineLoadGauge->setVisible(loading);
  form_.WebLabel->setVisible(!loading);
  state.StreamLoaded =
      BytesToSteps(engine_->StreamGetFilePosition(musicStream_, FilePosition::Buffer));
  // A file of unannounced size outgrows its first estimate: the bar stays full.
  form_.OnlineLoadGauge->setValue(
      std::clamp(state.StreamLoaded, 0, form_.OnlineLoadGauge->maximum()));
  if (!loading) form_.OnlineLoad->stop();
}

void Player::PlayerLengthTimer() {
  ProgramState& state = form_.State;
  const int64_t position = engine_->ChannelGetPosition(musicStream_);
  form_.MusicProgress->setValue(BytesToSteps(position));
  state.PlayTimeText = PlayerTimeText(engine_->ChannelBytes2Seconds(musicStream_, position));
  const QString label = QString::fromStdString(TimeLabel(state.PlayTimeText, state.TotalTimeText));
  if (form_.MLengthLabel->text() != label) form_.MLengthLabel->setText(label);

  // Auto-advance follows the current track's own row; a track that a new
  // search left out of the list has no following row. A stream that could
  // not be opened reports -1 for both, so dead links are passed one a tick.
  const int current = CurrentRow();
  if (SettingChecked(&TSettingsForm::NextAtEndBox) && current != -1 &&
      current + 1 < state.MusicCount && engine_->ChannelGetLength(musicStream_) == position) {
    Play(current + 1);
  }
}

void Player::MusicProgressChange() { form_.MusicProgress->repaint(); }

void Player::MusicProgressMouseUp(int x) {
  QSlider* bar = form_.MusicProgress;
  form_.PlayerLength->stop();
  bar->setValue(StepAtPointer(bar->maximum(), x, bar->width()));
  engine_->ChannelSetPosition(musicStream_, static_cast<int64_t>(bar->value()) * kSeekStepBytes);
  form_.PlayerLength->start();
}

void Player::PrevBtnClick() {
  const int i = SelectedRow();
  if (i - 1 >= 0) Play(i - 1);
}

void Player::NextBtnClick() {
  const int i = SelectedRow();
  if (i + 1 < form_.State.MusicCount) Play(i + 1);
}

void Player::VolumeTrackBarChange() {
  const int position = form_.VolumeTrackBar->value();
  SetVolume(static_cast<float>(position) / 100.0f);
  form_.SetVolumeBtnImage(VolumeButtonImage(position));
  form_.VolumeTrackBar->repaint();
}

void Player::VolumeBtnClick() {
  ProgramState& state = form_.State;
  if (form_.VolumeBtnImageIndex == 0) {
    SetVolume(static_cast<float>(state.MuteVolume) / 100.0f);
    form_.VolumeTrackBar->setValue(state.MuteVolume);
    form_.SetVolumeBtnImage(3);
  } else {
    state.MuteVolume = form_.VolumeTrackBar->value();
    SetVolume(0.0f);
    form_.VolumeTrackBar->setValue(0);
    form_.SetVolumeBtnImage(0);
  }
}

void Player::PlaybuttonClick() { Play(SelectedRow()); }
void Player::PlaybuttonMouseEnter() { ApplyPlayButtonRule(true); }
void Player::PlaybuttonMouseLeave() { ApplyPlayButtonRule(false); }
void Player::MusicViewClick() { ApplyPlayButtonRule(false); }

void Player::MusicViewDblClick() {
  if (SettingChecked(&TSettingsForm::InvertBox)) {
    PlaybuttonClick();
  } else if (const int row = SelectedRow(); row >= 0) {
    form_.Downloads->DownloadAdd(row);
  }
}

void Player::MusicViewMouseDown(Qt::MouseButton button) {
  if (button != Qt::RightButton) return;
  if (!SettingChecked(&TSettingsForm::InvertBox)) {
    PlaybuttonClick();
  } else if (const int row = SelectedRow(); row >= 0) {
    form_.Downloads->DownloadAdd(row);
  }
}

void Player::ApplyPlayButtonRule(bool pointerOver) {
  const int current = CurrentRow();
  PlayButtonSituation situation;
  situation.hasCurrent = !currentUrl_.empty();
  situation.playing = engine_->ChannelIsActive(musicStream_) == ChannelActive::Playing;
  situation.selectedIsCurrent = current != -1 && SelectedRow() == current;
  form_.SetPlaybuttonImage(PlayButtonImage(situation, pointerOver));
}

int Player::SelectedRow() const {
  QTreeWidgetItem* item = form_.MusicView->currentItem();
  return item && item->isSelected() ? form_.MusicView->indexOfTopLevelItem(item) : -1;
}

int Player::CurrentRow() {
  ProgramState& state = form_.State;
  const int row = CurrentTrackRow(state.MusicTable, state.MusicCount, state.OldMusic, currentUrl_);
  if (row != state.OldMusic) {
    // The list changed under the track: its flag moves to where it is now.
    if (state.OldMusic >= 0 && state.OldMusic < kMusicTableSlots)
      state.MusicTable[static_cast<size_t>(state.OldMusic)].Play = false;
    if (row != -1) state.MusicTable[static_cast<size_t>(row)].Play = currentPlay_;
    state.OldMusic = row;
  }
  if (row != -1) SetRowIcon(row, 5);
  return row;
}

void Player::SetRowIcon(int row, int image) {
  QTreeWidgetItem* item = form_.MusicView->topLevelItem(row);
  if (item && item->data(0, Qt::UserRole + 1) != image) TMainForm::SetRowImage(item, image);
}

}  // namespace kalvora
