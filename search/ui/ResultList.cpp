#include "search/ui/ResultList.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include "base/ui/KeyTips.h"
#include "base/ui/ListView.h"

namespace kalvora {
namespace {

const ControlRow kControls[] = {
    {"MusicView",
     &MakeList,
     {8, 71, 529, 322},
     nullptr,
     QT_TRANSLATE_NOOP("kalvora::ResultList", "Результаты")},
};

}  // namespace

ResultList::ResultList(QWidget* window) : ControlPanel(window, "ResultList") {
  MakeControls(kControls);
  MusicView = Control<QTreeWidget>("MusicView");
  MusicView->setColumnCount(4);
  SetColumn(MusicView, 0, QCoreApplication::translate("kalvora::ResultList", "Название песни"), 0,
            365, false);
  SetColumn(MusicView, 1, QString(), 1, 50, true);
  SetColumn(MusicView, 2, QString(), 3, 55, true);
  SetColumn(MusicView, 3, QString(), 4, 55, true);
  // The columns that show only a picture get the names a screen reader
  // reads out.
  const QString headers[] = {QCoreApplication::translate("kalvora::ResultList", "Длительность"),
                             QCoreApplication::translate("kalvora::ResultList", "Размер"),
                             QCoreApplication::translate("kalvora::ResultList", "Битрейт")};
  for (int column = 1; column <= 3; ++column) {
    MusicView->headerItem()->setData(column, Qt::AccessibleTextRole, headers[column - 1]);
  }
  KeepColumnBalanced(MusicView, 18, 365);
  connect(MusicView, &QTreeWidget::itemClicked, this, &ResultList::rowClicked);
  connect(MusicView, &QTreeWidget::itemDoubleClicked, this, &ResultList::rowDoubleClicked);
  MusicView->setToolTip(
      QCoreApplication::translate("kalvora::ResultList", "%1 — играть, %2 — загрузить")
          .arg(KeyText(QKeySequence(Qt::Key_Return)),
               KeyText(QKeySequence(Qt::CTRL | Qt::Key_Return))));
  MusicView->installEventFilter(this);
  MusicView->viewport()->installEventFilter(this);
  MusicView->header()->viewport()->installEventFilter(this);
}

bool ResultList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == MusicView && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (modifiers == Qt::NoModifier) emit rowEnter();
      if (modifiers == Qt::ControlModifier) emit rowCtrlEnter();
      return modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier;
    }
  } else if (watched == MusicView->viewport()) {
    if (FilterListMouse(event)) return true;
  } else if (watched == MusicView->header()->viewport()) {
    // Column dividers of the result list cannot be dragged.
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
        type == QEvent::MouseButtonDblClick) {
      return true;
    }
  }
  return ControlPanel::eventFilter(watched, event);
}

bool ResultList::FilterListMouse(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick) {
    return false;
  }
  auto* mouse = static_cast<QMouseEvent*>(event);
  const Qt::MouseButton button = mouse->button();
  // Only the left and right buttons act on the list: the middle and extra
  // ones neither move the selection nor play or download.
  if (button != Qt::LeftButton && button != Qt::RightButton) return true;
  if (button != Qt::RightButton || type != QEvent::MouseButtonPress) return false;
  // A right press selects the row under it first, as the list does for the
  // left button.
  if (QTreeWidgetItem* item = MusicView->itemAt(mouse->position().toPoint()))
    MusicView->setCurrentItem(item);
  emit mouseDown(button);
  return true;
}

}  // namespace kalvora
