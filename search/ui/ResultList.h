#pragma once
// The result list's room of the main window: `MusicView`, its columns and
// header rules. The search fills its rows, the probers their size and
// bitrate, the player marks and plays them, so those get the list itself
// (Rows()); what a person does with the mouse on it comes out as signals.
#include <Qt>

#include "base/ui/ControlTable.h"

class QTreeWidget;

namespace kalvora {

class ResultList final : public ControlPanel {
  Q_OBJECT

 public:
  explicit ResultList(QWidget* window);

  QTreeWidget* Rows() const { return MusicView; }

 signals:
  void rowClicked();
  void rowDoubleClicked();
  // Enter and Ctrl+Enter on the current row: what a right click and a
  // double click do.
  void rowEnter();
  void rowCtrlEnter();
  // A right press, after it has selected the row under it.
  void mouseDown(Qt::MouseButton button);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool FilterListMouse(QEvent* event);

  QTreeWidget* MusicView;
};

}  // namespace kalvora
