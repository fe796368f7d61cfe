// The media controls over the main window: the player's buttons, bars and
// current stream as MprisService needs them, and the window's raise and end;
// and the tray icon over them.
#include <QDBusConnection>
#include <cmath>
#include <utility>

#include "app/ui/MainForm.h"
#include "app/ui/MprisService.h"
#include "app/ui/TrayIcon.h"
#include "listen/core/Mp3Decoder.h"
#include "listen/ui/Player.h"
#include "listen/ui/PlayerPanel.h"
#include "search/ui/ResultList.h"

namespace kalvora {

// Turns the player and the window into a set of functions for MprisService, and puts the tray icon
// on top of that service. StartMediaControls has to run before StartTrayIcon, which dereferences
// Mpris. The functions hold a plain pointer to the player, so the service must go before the
// player does.
void TMainForm::BringForward() {
  // Clears the minimised bit alone, keeping the other window states; show then brings back a
  // window that closeEvent hid.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void TMainForm::StartMediaControls(const QDBusConnection& bus) {
  Player* player = &player_->Playing();
  // Asks for the stream at each call, so it follows a change of track.
  const auto seconds = [player](int64_t bytes) {
    return player->Engine()->ChannelBytes2Seconds(player->MusicStream(), bytes);
  };

  MprisServices services;
  services.state = &State;
  services.currentUrl = [player] { return player->CurrentUrl(); };
  services.activity = [player] {
    switch (player->Engine()->ChannelIsActive(player->MusicStream())) {
      case ChannelActive::Playing:
      case ChannelActive::Stalled:  // waiting for the stream's next bytes
        return PlayerActivity::Playing;
      case ChannelActive::Paused:
        return PlayerActivity::Paused;
      case ChannelActive::Stopped:
        break;
    }
    return PlayerActivity::Stopped;
  };
  // In microseconds: 2.5 s gives 2500000, and a negative result becomes -1.
  services.length = [player, seconds]() -> int64_t {
    const double s = seconds(player->Engine()->ChannelGetLength(player->MusicStream()));
    return s < 0 ? -1 : std::llround(s * 1e6);
  };
  services.position = [player, seconds]() -> int64_t {
    const double s = seconds(player->Engine()->ChannelGetPosition(player->MusicStream()));
    return s < 0 ? -1 : std::llround(s * 1e6);
  };
  // Seeks to the start of a whole frame, rounding down: were a frame 25 ms long, 1010000
  // microseconds would be 40.4 frames and land on frame 40, at 1 s. A frame length of zero or less
  // would spoil the division, so nothing is done.
  services.setPosition = [player, seconds](int64_t microseconds) {
    const double frame = seconds(kBytesPerFrame);
    if (frame <= 0) return;
    const auto frames = static_cast<int64_t>(static_cast<double>(microseconds) / 1e6 / frame);
    player->Engine()->ChannelSetPosition(player->MusicStream(), frames * kBytesPerFrame);
  };
  services.play = [player](int row) { player->Play(row); };
  services.playButton = [player] { player->PlaybuttonClick(); };
  services.previousButton = [player] { player->PrevBtnClick(); };
  services.nextButton = [player] { player->NextBtnClick(); };
  services.raise = [this] { BringForward(); };
  // This close is not spontaneous, so closeEvent does not hide the window in the tray instead.
  services.quit = [this] { close(); };

  const PlayerWatch watch = player_->Watch();
  Mpris = std::make_unique<MprisService>(MprisControls{results_->Rows(), watch.VolumeTrackBar,
                                                       watch.MusicProgress, watch.PlayerLength},
                                         std::move(services), bus);
}

void TMainForm::StartTrayIcon() {
  Tray = std::make_unique<TrayIcon>(this, *Mpris, [this] { close(); });
  Tray->SetVisible(Settings.Values().tray);
  // The destructor drops this subscription before Tray, so the callback does not meet a null one.
  trayFollower_ = Settings.Subscribe([this](const SettingsValues& now) {
    if (Tray->IsVisible() != now.tray) Tray->SetVisible(now.tray);
  });
}

}  // namespace kalvora
