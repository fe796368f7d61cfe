#pragma once
// The download list and the workers behind it: requests, the download table,
// stopping, the music folder button and the status bar's copy item. Runs on
// the user-interface thread; the workers reach the list through the
// DownloadSink side of this class.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "download/core/DownloadSink.h"
#include "download/core/DownloadThread.h"

class QLabel;
class QMenu;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;

namespace kalvora {

class CookieStore;
class LiveSettings;
struct ProgramState;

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
  // The cookies the files are fetched with.
  CookieStore* cookies = nullptr;
  // `path`, `quest` and `open` are read from here at each use.
  const LiveSettings* settings = nullptr;
  // Sets a row's icon from the program's row pictures.
  std::function<void(QTreeWidgetItem* row, int image)> setRowImage;
  // Expands or collapses the main window around the download list.
  std::function<void()> showHide;
};

class DownloadManager final : public DownloadSink {
 public:
  DownloadManager(DownloadControls controls, DownloadServices services);
  ~DownloadManager() override;
  DownloadManager(const DownloadManager&) = delete;
  DownloadManager& operator=(const DownloadManager&) = delete;

  // Requests the download of track table entry `id` (-1: no selection).
  void DownloadAdd(int id);
  // Stops the download of row `id` of the download list; a row whose worker
  // has ended (a failed download) is removed instead.
  void DownloadRemove(int id);
  bool isDownloading(const QString& name) const;
  // Index in the download table of the first running worker of `name`, or -1.
  int SearchThreadByName(const QString& name) const;
  void StopThreadByName(const QString& name);
  void DownloadViewDblClick();
  // The Delete key on the current row: a running download stops, a failed
  // one goes with its files, as the row's menu offers.
  void DownloadViewDelete();
  // The row menu at `at` (viewport coordinates of the download list):
  // "Остановить" for a running download, "Повторить" and "Удалить" for a
  // failed one. Opened without blocking; the menu is the list's child
  // "DownloadMenu" until the next one replaces it.
  void DownloadViewContextMenu(const QPoint& at);
  // Starts the failed download of row `id` again in the same row; it goes
  // on from what the failed attempt left.
  void DownloadRetry(int id);
  // Removes the failed download's row `id` and what it left on disk.
  void DownloadDelete(int id);
  // The design's given names: CloseBtn opens the music folder, N1 copies the
  // playing track's name from the status bar.
  void CloseBtnClick();
  void N1Click();

  // DownloadSink: the download list as the workers see it.
  int RowCount() const override;
  std::string RowCaption(int row) const override;
  void SetRowStatus(int row, const std::string& text) override;
  void DeleteRow(int row) override;
  void ShowHide() override;
  bool OpenAfter() const override;
  void AskOpen(const std::string& name, std::function<void(bool)> answer) override;
  void OpenFile(const std::string& path) override;

 private:
  // Rows of `name` that no running worker owns: failed downloads.
  void RemoveEndedRows(const QString& name);
  // Whether row `id` shows a failed download whose worker has ended.
  bool IsFailedRow(int id) const;

  QString MusicFolder() const;

  DownloadControls controls_;
  DownloadServices services_;
  std::shared_ptr<DownloadHost> host_;
  // Every worker started in this run, in start order; entries are never
  // removed. A handle outlives its worker and then answers "not running".
  std::vector<DownloadHandle> DownloadThreads;
  // The latest request of each name, for a retry of its failed row.
  std::map<std::string, TDownloadItem> Requests;
  // The receiver of the list's signals; goes with this object.
  QObject signals_;
  QPointer<QMenu> menu_;
};

}  // namespace kalvora
