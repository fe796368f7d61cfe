// The subsystems' window layers over the main window: each gets the
// controls it works with and the services it uses, and calls back up here
// for what belongs to the windows above it.
#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "app/ui/MprisService.h"
#include "app/ui/SettingsForm.h"
#include "download/ui/DownloadManager.h"
#include "listen/ui/Player.h"
#include "listen/ui/SoundInfoControl.h"
#include "listen/ui/SpectrumDisplay.h"
#include "search/ui/SearchDriver.h"
#include "upkeep/core/FileDigest.h"
#include "upkeep/ui/AutoUpdateForm.h"
#include "upkeep/ui/UpdateCheck.h"

namespace kalvora {

// Builds the objects that work behind the window's controls, each from a bundle of pointers and
// callbacks filled first and then moved into it. State, cookies and settings go by address, so a
// change made to them on either side is seen on the other. The callbacks look up their targets
// when they run, which lets an object built early call one built later.
UpdateServices TMainForm::UpdateSources() {
  return {&State, &Connection, [this](const std::string& url) { return FetchPage(url); }};
}

void TMainForm::CreateControllers() {
  SoundInfo = std::make_unique<SoundInfoControl>(State, MusicView);

  SearchServices search;
  search.state = &State;
  search.connection = &Connection;
  search.settings = &Settings;
  // FetchPage keeps window events running while it waits, so other callbacks can run before this
  // one returns.
  search.fetchPage = [this](const std::string& url) { return FetchPage(url); };
  search.setRowImage = &TMainForm::SetRowImage;
  search.addToHistory = [this](const QString& text) { LiteHistAdd(text); };
  search.startSoundInfo = [this] { SoundInfo->StartSoundInfo(); };
  search.stopSoundInfo = [this] { SoundInfo->TerminateGetSoundInfo(); };
  search.words.SearchBox = SearchBox;
  search.words.settings = &Settings;
  search.words.selfDigest = [] { return SelfDigest(); };
  // The settings window is looked up at each call; until it is made, nothing happens.
  search.words.resetSettings = [] {
    if (!SettingsForm) return;
    SettingsForm->ClearSettings();
    SettingsForm->Load();
  };
  search.words.openUpdateWindow = [] {
    if (AutoUpdateForm) AutoUpdateForm->exec();
  };
  Search = std::make_unique<SearchDriver>(
      SearchControls{SearchBox, ScanBtn, MusicView, StatusPanel0}, std::move(search));

  PlayerServices player;
  player.state = &State;
  player.cookies = &Cookie;
  player.settings = &Settings;
  player.setRowImage = &TMainForm::SetRowImage;
  // Mpris is null until StartMediaControls runs, and again once the window's destructor has reset
  // it, which comes before the player goes.
  player.setPlaybuttonImage = [this](int image) {
    SetPlaybuttonImage(image);
    // The play button's picture changes whenever a track starts, pauses or
    // resumes: the moment the media controls hear of it.
    if (Mpris) Mpris->Refresh();
  };
  player.setVolumeBtnImage = [this](int image) { SetVolumeBtnImage(image); };
  player.volumeBtnImage = [this] { return VolumeBtnImageIndex; };
  // Downloads is made further down, so the player must not call this before then.
  player.downloadAdd = [this](int index) { Downloads->DownloadAdd(index); };
  // Left alone when already running, so one track following another does not restart it.
  player.playingStarted = [this] {
    if (!Ekv->isActive()) Ekv->start();
  };
  Player_ = std::make_unique<Player>(
      PlayerControls{MusicView, VolumeTrackBar, MusicProgress, MLengthLabel, StatusPanel1,
                     OnlineLoadGauge, WebLabel, PlayerLength, OnlineLoad},
      std::move(player));
  // Dereferences Player_, so it has to come after it.
  Spectrum = std::make_unique<SpectrumDisplay>(PaintBox, *Player_);

  DownloadServices downloads;
  downloads.state = &State;
  downloads.cookies = &Cookie;
  downloads.settings = &Settings;
  downloads.setRowImage = &TMainForm::SetRowImage;
  downloads.showHide = [this] { ShowHide(); };
  downloads.windowActive = [this] { return isActiveWindow(); };
  Downloads = std::make_unique<DownloadManager>(DownloadControls{DownloadView, StatusPanel1},
                                                std::move(downloads));

  // The caption is set first because exec returns only once the window is closed.
  Updates = std::make_unique<UpdateCheck>(UpdateSources(), [](const QString& caption) {
    if (!AutoUpdateForm) return;
    AutoUpdateForm->setWindowTitle(caption);
    AutoUpdateForm->exec();
  });
}

}  // namespace kalvora
