#include "search/ui/ResultList.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>

#include "base/ui/ErrorHandling.h"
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

// Where a row keeps its mark (ResultList::Mark as an int).
constexpr int kMarkRole = Qt::UserRole + 20;
constexpr int kMarkSize = 7;

// The name column with a small dot at its right end for a track that is in
// the download list (blue) or already in the music folder (green); the
// list's own delegate draws the rest.
class MarkDelegate final : public QStyledItemDelegate {
 public:
  MarkDelegate(QAbstractItemDelegate* inner, QObject* parent)
      : QStyledItemDelegate(parent), inner_(inner) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    inner_->paint(painter, option, index);
    const int mark = index.data(kMarkRole).toInt();
    if (mark == 0) return;
    const QColor colour =
        mark == static_cast<int>(ResultList::Mark::InFolder) ? QColor(0x2e9e3e) : QColor(0x2f6fd0);
    const QRect cell = option.rect;
    const QRect dot(cell.right() - kMarkSize - 4, cell.center().y() - kMarkSize / 2, kMarkSize,
                    kMarkSize);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawEllipse(dot);
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return inner_->sizeHint(option, index);
  }
  // The list's own tooltips (a name cut by its column shows whole).
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    return inner_->helpEvent(event, view, option, index);
  }

 private:
  QAbstractItemDelegate* inner_;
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
  // reads out, and a person's pointer too.
  const QString headers[] = {QCoreApplication::translate("kalvora::ResultList", "Длительность"),
                             QCoreApplication::translate("kalvora::ResultList", "Размер"),
                             QCoreApplication::translate("kalvora::ResultList", "Битрейт")};
  for (int column = 1; column <= 3; ++column) {
    MusicView->headerItem()->setData(column, Qt::AccessibleTextRole, headers[column - 1]);
    MusicView->headerItem()->setData(column, Qt::ToolTipRole, headers[column - 1]);
  }
  KeepColumnBalanced(MusicView, 365);
  // Several tracks can be chosen at once for downloading; playing goes by
  // the current row as before.
  MusicView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  MusicView->setItemDelegateForColumn(0, new MarkDelegate(MusicView->itemDelegate(), MusicView));
  MusicMenu = new QMenu(this);
  SetGivenName(MusicMenu, "MusicMenu");
  connect(MusicMenu->addAction(tr("Скачать выбранные")), &QAction::triggered, this,
          &ResultList::downloadSelected);
  connect(MusicView, &QTreeWidget::itemClicked, this, &ResultList::rowClicked);
  connect(MusicView, &QTreeWidget::itemDoubleClicked, this, &ResultList::rowDoubleClicked);
  MusicView->setToolTip(
      QCoreApplication::translate("kalvora::ResultList", "%1 — играть, %2 — загрузить, %3 — меню")
          .arg(KeyText(QKeySequence(Qt::Key_Return)),
               KeyText(QKeySequence(Qt::CTRL | Qt::Key_Return)),
               KeyText(QKeySequence(Qt::SHIFT | Qt::Key_F10))));
  MusicView->installEventFilter(this);
  MusicView->viewport()->installEventFilter(this);
  MusicView->header()->viewport()->installEventFilter(this);
}

bool ResultList::FilterListKey(QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    if (modifiers == Qt::NoModifier) emit rowEnter();
    if (modifiers == Qt::ControlModifier) emit rowCtrlEnter();
    return modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier;
  }
  if ((key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
      (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
    // From the keyboard the rows' menu opens at the current row.
    if (QTreeWidgetItem* row = MusicView->currentItem()) {
      const QPoint at = MusicView->visualItemRect(row).center();
      MusicMenu->popup(MusicView->viewport()->mapToGlobal(at));
    }
    return true;
  }
  return false;
}

bool ResultList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == MusicView) {
    if (FilterListKey(event)) return true;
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
  QTreeWidgetItem* item = MusicView->itemAt(mouse->position().toPoint());
  if (item && item->isSelected() && MusicView->selectedItems().size() > 1) {
    MusicMenu->popup(mouse->globalPosition().toPoint());
    return true;
  }
  // A right press selects the row under it first, as the list does for the
  // left button; one that hits no row acts on nothing, not on the row
  // selected before.
  if (!item) return true;
  MusicView->setCurrentItem(item);
  emit mouseDown(button);
  return true;
}

std::vector<int> ResultList::SelectedRows() const {
  std::vector<int> rows;
  for (QTreeWidgetItem* item : MusicView->selectedItems())
    rows.push_back(MusicView->indexOfTopLevelItem(item));
  std::sort(rows.begin(), rows.end());
  return rows;
}

void ResultList::SetMark(int row, Mark mark) {
  QTreeWidgetItem* item = MusicView->topLevelItem(row);
  if (!item || item->data(0, kMarkRole).toInt() == static_cast<int>(mark)) return;
  item->setData(0, kMarkRole, static_cast<int>(mark));
  const QString tip = mark == Mark::InFolder ? tr("Уже в папке с музыкой")
                      : mark == Mark::InList ? tr("В списке загрузок")
                                             : QString();
  item->setToolTip(0, tip);
  item->setData(0, Qt::AccessibleDescriptionRole, tip);
}

}  // namespace kalvora
