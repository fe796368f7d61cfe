#pragma once
// The download list and the workers behind it: requests, the queue that
// keeps at most `parallel` downloads running, pause and continue, finished
// rows, the list kept between runs, stopping, the music folder button and
// the status bar's copy item. Runs on the user-interface thread; the
// workers reach the list through the DownloadSink side of this class.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "download/core/DownloadQueue.h"
#include "download/core/DownloadSink.h"
#include "download/core/DownloadThread.h"

class QLabel;
class QMenu;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;

namespace kalvora {

class CookieStore;
class DesktopNotifier;
struct ProgramState;

// A worker's status text as a row shows it: a failure's prefix and its
// reason (marked in the worker, with at most one figure as %1) in the
// program's language, the progress figures as they are.
QString RowStatusText(const std::string& text);

// The main window's controls the downloads work with.
struct DownloadControls {
  QTreeWidget* DownloadView = nullptr;
  // The status bar's panel with the current track's name, for the copy item.
  QLabel* StatusPanel1 = nullptr;
};

// What the downloads use beyond their controls.
struct DownloadServices {
  // The track table the requests name their tracks from.
  const ProgramState* state = nullptr;
  // The data folder the list is kept in between runs, once it is known
  // (empty before); none: the list is not kept.
  std::function<std::filesystem::path()> dataFolder;
  // The cookies the files are fetched with.
  CookieStore* cookies = nullptr;
  // `path`, `quest`, `open` and `parallel` are read from here at each use;
  // a higher `parallel` starts waiting rows at once.
  LiveSettings* settings = nullptr;
  // Sets a row's icon from the program's row pictures.
  std::function<void(QTreeWidgetItem* row, int image)> setRowImage;
  // Expands or collapses the main window around the download list.
  std::function<void()> showHide;
  // Whether the main window is the active one. Set, downloads that end
  // while it is not are told in the desktop's notifications.
  std::function<bool()> windowActive;
  // The list changed: rows came or went, or a download finished.
  std::function<void()> listChanged;
};

class DownloadManager final : public DownloadSink {
 public:
  DownloadManager(DownloadControls controls, DownloadServices services);
  ~DownloadManager() override;
  DownloadManager(const DownloadManager&) = delete;
  DownloadManager& operator=(const DownloadManager&) = delete;

  // Requests the download of track table entry `id` (-1: no selection).
  void DownloadAdd(int id);
  // Requests every one of these track table entries that the list does not
  // hold yet, in this order, with one question for all of them.
  void DownloadAddMany(const std::vector<int>& ids);
  // Stops the download of row `id` of the download list (its row goes once
  // its worker has ended); a row that runs nothing is taken out of the list.
  void DownloadRemove(int id);
  bool isDownloading(const QString& name) const;
  // How many downloads run now.
  int RunningCount() const;
  // Index in the download table of the first running worker of `name`, or -1.
  int SearchThreadByName(const QString& name) const;
  void StopThreadByName(const QString& name);
  void DownloadViewDblClick();
  // The Delete key on the current row: what the row's menu offers first
  // for taking it away (a running or waiting download stops, a failed one
  // goes with its files, a paused or finished one leaves the list).
  void DownloadViewDelete();
  // The row menu at `at` (viewport coordinates of the download list), with
  // what the row's state allows, and "Убрать завершённые" for the list.
  // Opened without blocking; the menu is the list's child "DownloadMenu"
  // until the next one replaces it.
  void DownloadViewContextMenu(const QPoint& at);
  // Row `id`'s download paused, keeping what it has, or queued again.
  void DownloadPause(int id);
  void DownloadContinue(int id);
  // Starts the failed download of row `id` again in the same row; it goes
  // on from what the failed attempt left.
  void DownloadRetry(int id);
  // Removes the failed download's row `id` and what it left on disk.
  void DownloadDelete(int id);
  // Takes a row that runs nothing out of the list; its files stay.
  void DownloadForget(int id);
  void RemoveFinished();
  // A finished row's file, opened with the desktop's player or shown in
  // the file manager.
  void DownloadOpen(int id);
  void DownloadShowInFolder(int id);
  // The design's given names: CloseBtn opens the music folder, N1 copies the
  // playing track's name from the status bar.
  void CloseBtnClick();
  void N1Click();

  // What the list knows of a track, for the marks on result rows.
  enum class Mark { None, InList, InFolder };
  Mark TrackMark(const std::string& name) const;
  const DownloadQueue& Queue() const { return queue_; }

  // DownloadSink: the download list as the workers see it.
  int RowCount() const override;
  std::string RowCaption(int row) const override;
  void SetRowStatus(int row, const std::string& text) override;
  void DownloadEnded(const std::string& name, const DownloadOutcome& outcome) override;
  void ShowHide() override;
  bool OpenAfter() const override;
  void AskOpen(const std::string& name, std::function<void(bool)> answer) override;
  void OpenFile(const std::string& path) override;

 private:
  QTreeWidgetItem* RowOf(const std::string& name) const;
  QTreeWidgetItem* AddRow(const std::string& name);
  // The status a row shows for its queue state (a running row's is the
  // worker's own).
  void ShowState(const DownloadRow& row);
  // A row's status: `shown` in the list, `text` (untranslated) for its bar.
  static void SetStatus(QTreeWidgetItem* item, const std::string& text, const QString& shown);
  // Starts what the limit leaves room for.
  void StartDue();
  void Restore();
  // The list is saved a moment after it changed, once for many changes.
  void SaveSoon();
  void SaveNow();
  void Changed();
  void TellEnded(const std::string& name, const DownloadOutcome& outcome);
  void FlushNotices();
  const DownloadRow* RowState(int id) const;
  std::string TargetPath(const std::string& name) const;
  // Where the list is kept; empty while the data folder is not known.
  std::filesystem::path ListFile() const;

  QString MusicFolder() const;

  DownloadControls controls_;
  DownloadServices services_;
  std::shared_ptr<DownloadHost> host_;
  DownloadQueue queue_;
  // Every worker started in this run, in start order; entries are never
  // removed. A handle outlives its worker and then answers "not running".
  std::vector<DownloadHandle> DownloadThreads;
  // Downloads that ended while the window was not active, told together.
  std::vector<std::string> finishedUntold_;
  std::vector<std::string> failedUntold_;
  std::string lastFinishedPath_;
  // The receiver of the list's signals; goes with this object.
  QObject signals_;
  QTimer saveTimer_;
  QTimer noticeTimer_;
  QPointer<QMenu> menu_;
  std::unique_ptr<DesktopNotifier> notifier_;
  LiveSettings::Subscription limitFollower_;
};

}  // namespace kalvora
