#pragma once
// The downloads' room of the main window: the download list `DownloadView`
// with its row menu, the status bar's copy menu, and the DownloadManager
// behind them. The rest of the program reaches it through the methods
// below, never through its controls.
#include <memory>
#include <vector>

#include "base/ui/ControlTable.h"
#include "download/ui/DownloadManager.h"

class QAction;
class QLabel;
class QMenu;
class QPoint;
class QTreeWidget;

namespace kalvora {

class DownloadPanel final : public ControlPanel {
 public:
  // `trackName` is the status bar's panel the copy menu copies from.
  DownloadPanel(QWidget* window, DownloadServices services, QLabel* trackName);
  ~DownloadPanel() override;

  DownloadManager& Downloads() { return *downloads_; }
  bool HasRows() const;
  // Asked before the program ends while downloads run (they stop then,
  // keeping what arrived for the next download of their track): whether
  // the person wants to end it all the same.
  bool ConfirmQuit() const;
  void ShowList(bool shown);
  // The status bar's copy menu, opened at `global` (screen coordinates).
  void PopUpStatusMenu(const QPoint& global);
  // The control Tab stops at.
  std::vector<QWidget*> TabStops() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Delete, and Menu or Shift+F10, on the current row.
  bool RowKey(QEvent* event);

  QTreeWidget* DownloadView;
  QMenu* StatusPopUp;
  // The design's given name: the copy menu's one item, which copies the
  // playing track's name from the status bar (N1Click).
  QAction* N1;
  std::unique_ptr<DownloadManager> downloads_;
};

}  // namespace kalvora
