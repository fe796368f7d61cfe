// The subsystems' rooms over the main window: each gets the services it
// uses and calls back up here for what belongs to the windows above it or
// to another room.
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "app/ui/MprisService.h"
#include "app/ui/SettingsForm.h"
#include "base/ui/ErrorHandling.h"
#include "base/ui/ListView.h"
#include "download/ui/DownloadPanel.h"
#include "listen/ui/Player.h"
#include "listen/ui/PlayerPanel.h"
#include "listen/ui/SoundInfoControl.h"
#include "search/ui/ResultList.h"
#include "search/ui/SearchPanel.h"
#include "upkeep/core/FileDigest.h"
#include "upkeep/ui/AutoUpdateForm.h"
#include "upkeep/ui/UpdateCheck.h"

namespace kalvora {

// Builds the search, player and download panels and wires them together with callbacks that run
// through the form. CreateSearchPanels has to run before CreatePlayerPanels, because the player
// panel and the row signals hang on the results_ list made there. Panels reach each other only by
// lambdas that read the form's members when called, so a callback may name a panel that is created
// later. Clicks and keys on the list go to the player, download requests go to the download
// manager, and changes in either list lead back to RefreshMarks, which repaints the marks on the
// rows.
UpdateServices TMainForm::UpdateSources() {
  return {
      &VersionLines, &Connection,
      [this](const std::string& url, const TimeLimits& limits) { return FetchPage(url, limits); },
      &DataFolder, &UpdateCheckLimits};
}

void TMainForm::CreateSearchPanels() {
  results_ = new ResultList(this);

  SearchServices search;
  search.state = &State;
  search.connection = &Connection;
  search.settings = &Settings;
  search.fetchPage = [this](const std::string& url) {
    return FetchCancellablePage(url, SearchPageLimits);
  };
  search.cancelFetch = [this] { CancelFetch(); };
  search.setRowImage = &SetRowImage;
  search.addToHistory = [this](const QString& text) { LiteHistAdd(text); };
  // player_ is looked up at the time of the call: it doesn't exist yet here, and
  // CreatePlayerPanels sets it before a search can sensibly need it.
  search.startSoundInfo = [this] { player_->SoundInfo().StartSoundInfo(); };
  search.stopSoundInfo = [this] { player_->SoundInfo().TerminateGetSoundInfo(); };
  search.words.settings = &Settings;
  search.words.selfDigest = [] { return SelfDigest(); };
  search.words.resetSettings = [this] {
    // The settings window may be absent, and then the reset does nothing. Load follows
    // ClearSettings so that the window shows the cleared values.
    if (!windows_.settings) return;
    windows_.settings->ClearSettings();
    windows_.settings->Load();
  };
  search.words.openUpdateWindow = [this] {
    if (windows_.update) windows_.update->exec();
  };
  search_ = new SearchPanel(this, std::move(search), results_->Rows(), StatusPanel0);
}

void TMainForm::CreatePlayerPanels() {
  PlayerPanelServices player;
  player.state = &State;
  player.cookies = &Cookie;
  player.settings = &Settings;
  // DownloadRows uses downloads_, which is created further down in this method, so this callback
  // must not run before the method ends.
  player.downloadAdd = [this](int index) { DownloadRows(index); };
  // The play button's picture changes whenever a track starts, pauses or
  // resumes: the moment the media controls hear of it.
  player.playPictureChanged = [this] {
    if (Mpris) Mpris->Refresh();
  };
  player.openSite = [this] { WebLabelClick(); };
  player_ = new PlayerPanel(this, std::move(player), results_->Rows(), StatusPanel1);
  // The connections below capture this plain pointer, so the Player must stay alive as long as
  // results_ can emit.
  Player* playing = &player_->Playing();
  connect(results_, &ResultList::rowClicked, this,
          GuardedSlot([playing] { playing->MusicViewClick(); }));
  connect(results_, &ResultList::rowDoubleClicked, this,
          GuardedSlot([playing] { playing->MusicViewDblClick(); }));
  // The signal carries the button, so the handler takes an argument and calls Guarded itself where
  // the others use GuardedSlot.
  connect(results_, &ResultList::mouseDown, this, [playing](Qt::MouseButton button) {
    Guarded([playing, button] { playing->MusicViewMouseDown(button); });
  });
  // The keys do what the mouse's buttons do, `invert` included.
  connect(results_, &ResultList::rowEnter, this,
          GuardedSlot([playing] { playing->MusicViewMouseDown(Qt::RightButton); }));
  connect(results_, &ResultList::rowCtrlEnter, this,
          GuardedSlot([playing] { playing->MusicViewDblClick(); }));

  DownloadServices downloads;
  downloads.state = &State;
  downloads.cookies = &Cookie;
  downloads.settings = &Settings;
  downloads.showHide = [this] { ShowHide(); };
  downloads.windowActive = [this] { return isActiveWindow(); };
  downloads.dataFolder = [this] { return DataFolder; };
  // Gathers bursts of changes into one repaint: start() on a running timer begins the 200 ms
  // again. Changes at 0, 50 and 120 ms give a single RefreshMarks at about 320 ms.
  marksTimer_ = new QTimer(this);
  marksTimer_->setSingleShot(true);
  marksTimer_->setInterval(200);
  connect(marksTimer_, &QTimer::timeout, this, GuardedSlot([this] { RefreshMarks(); }));
  downloads.listChanged = [this] { marksTimer_->start(); };
  // New rows come without marks, so they start the same timer. The overload without arguments is
  // chosen because the signal's row numbers would otherwise not fit start().
  connect(results_->Rows()->model(), &QAbstractItemModel::rowsInserted, marksTimer_,
          qOverload<>(&QTimer::start));
  downloads_ = new DownloadPanel(this, std::move(downloads), StatusPanel1);
  connect(results_, &ResultList::downloadSelected, this, GuardedSlot([this] {
            downloads_->Downloads().DownloadAddMany(results_->SelectedRows());
          }));

  Updates = std::make_unique<UpdateCheck>(UpdateSources(), [this](const QString& caption) {
    if (!windows_.update) return;
    windows_.update->setWindowTitle(caption);
    windows_.update->exec();
  });
}

void TMainForm::DownloadRows(int index) {
  // A row inside the selection stands for the whole selection, a row outside it only for itself.
  // With rows 2, 5 and 7 selected, index 5 adds all three and index 3 adds row 3 alone.
  std::vector<int> rows = results_->SelectedRows();
  if (std::find(rows.begin(), rows.end(), index) == rows.end()) rows = {index};
  downloads_->Downloads().DownloadAddMany(rows);
}

void TMainForm::RefreshMarks() {
  const DownloadManager& downloads = downloads_->Downloads();
  // The list and the table can differ in length for a while, so only rows present in both are
  // touched: 10 items against a MusicCount of 8 gives rows 0 to 7.
  const int rows = std::min(results_->Rows()->topLevelItemCount(), State.MusicCount);
  for (int i = 0; i < rows; ++i) {
    switch (downloads.TrackMark(State.MusicTable[static_cast<size_t>(i)].Name)) {
      case DownloadManager::Mark::None:
        results_->SetMark(i, ResultList::Mark::None);
        break;
      case DownloadManager::Mark::InList:
        results_->SetMark(i, ResultList::Mark::InList);
        break;
      case DownloadManager::Mark::InFolder:
        results_->SetMark(i, ResultList::Mark::InFolder);
        break;
    }
  }
}

}  // namespace kalvora
