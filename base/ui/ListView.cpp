/*
 * Sets up the tree widgets used as flat lists, with their columns and row icons. MakeList comes
 * first, then SetColumn for each column. KeepColumnBalanced sets the first column's width and
 * links it to the scroll bar's range, so that ColumnBalance runs again whenever the range changes.
 */
#include "base/ui/ListView.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>
#include <algorithm>

#include "base/ui/ListGridDelegate.h"
#include "base/ui/Pictures.h"

namespace kalvora {

QWidget* MakeList(QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setRootIsDecorated(false);
  // Lets the view measure one row for all, so the rows must be equally high.
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Nothing scrolls sideways, so columns wider together than the list are cut off.
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setIconSize(QSize(16, 16));
  list->setItemDelegate(new ListGridDelegate(list));
  list->header()->setSectionsMovable(false);
  list->header()->setSectionsClickable(false);
  list->header()->setStretchLastSection(false);
  return list;
}

void SetColumn(QTreeWidget* list, int column, const QString& caption, int image, int width,
               bool centred) {
  list->headerItem()->setText(column, caption);
  list->headerItem()->setIcon(column, QIcon(GeneralImage(image)));
  if (centred) list->headerItem()->setTextAlignment(column, Qt::AlignCenter);
  list->header()->setSectionResizeMode(column, QHeaderView::Fixed);
  list->setColumnWidth(column, width);
}

void ColumnBalance(QTreeWidget* list, bool scrollBarShown, int columnSize) {
  // A columnSize of 200 gives 183 with the scroll bar shown.
  const int width = scrollBarShown ? columnSize - 17 : columnSize;
  // The minimum is only lowered, never raised, to admit a narrow first column.
  list->header()->setMinimumSectionSize(std::min(width, list->header()->minimumSectionSize()));
  list->setColumnWidth(0, width);
}

void KeepColumnBalanced(QTreeWidget* list, int columnSize) {
  // Shown as needed: exactly while there is something to scroll. The range
  // follows the rows once the list has laid them out, before it paints.
  QScrollBar* bar = list->verticalScrollBar();
  // With the list as context, the connection ends when the list is destroyed.
  QObject::connect(bar, &QScrollBar::rangeChanged, list,
                   [list, columnSize](int minimum, int maximum) {
                     ColumnBalance(list, maximum > minimum, columnSize);
                   });
  // The signal comes only on a change, so the present range is applied here.
  ColumnBalance(list, bar->maximum() > bar->minimum(), columnSize);
}

void SetRowImage(QTreeWidgetItem* item, int index) {
  // The player re-marks the current row on every tick of its timer.
  const QVariant shown = item->data(0, Qt::UserRole + 1);
  // isValid tells a row without an image from one with image 0, as toInt gives 0 for both.
  if (shown.isValid() && shown.toInt() == index) return;
  item->setIcon(0, QIcon(GeneralImage(index)));
  item->setData(0, Qt::UserRole + 1, index);
}

}  // namespace kalvora
