#pragma once
// The result list's room of the main window: `MusicView`, its columns and
// header rules. The search fills its rows, the probers their size and
// bitrate, the player marks and plays them, so those get the list itself
// (Rows()); what a person does with the mouse on it comes out as signals.
#include <Qt>
#include <vector>

#include "base/ui/ControlTable.h"

class QMenu;
class QTreeWidget;

namespace kalvora {

class ResultList final : public ControlPanel {
  Q_OBJECT

 public:
  explicit ResultList(QWidget* window);

  QTreeWidget* Rows() const { return MusicView; }
  // The selected rows, in list order (Ctrl and Shift choose several).
  std::vector<int> SelectedRows() const;
  // What a row's track already is on this machine, shown beside its name.
  enum class Mark { None, InList, InFolder };
  void SetMark(int row, Mark mark);

 signals:
  void rowClicked();
  void rowDoubleClicked();
  // Enter and Ctrl+Enter on the current row: what a right click and a
  // double click do.
  void rowEnter();
  void rowCtrlEnter();
  // A right press, after it has selected the row under it; a right press
  // on a row of a selection of several opens the list's menu instead.
  void mouseDown(Qt::MouseButton button);
  // "Скачать выбранные" in that menu.
  void downloadSelected();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool FilterListKey(QEvent* event);
  bool FilterListMouse(QEvent* event);

  QTreeWidget* MusicView;
  // The menu of a selection of several rows.
  QMenu* MusicMenu;
};

}  // namespace kalvora
