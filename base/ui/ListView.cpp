#include "base/ui/ListView.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>

#include "base/ui/ListGridDelegate.h"
#include "base/ui/Pictures.h"

namespace kalvora {

QWidget* MakeList(QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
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

void ColumnBalance(QTreeWidget* list, int maxItems, int count, int columnSize) {
  const int width = count < maxItems ? columnSize : columnSize - 17;
  list->header()->setMinimumSectionSize(std::min(width, list->header()->minimumSectionSize()));
  list->setColumnWidth(0, width);
}

void KeepColumnBalanced(QTreeWidget* list, int maxItems, int columnSize) {
  auto balance = [list, maxItems, columnSize](int removed) {
    ColumnBalance(list, maxItems, list->topLevelItemCount() - removed, columnSize);
  };
  QAbstractItemModel* model = list->model();
  QObject::connect(model, &QAbstractItemModel::rowsInserted, list, [balance] { balance(0); });
  QObject::connect(model, &QAbstractItemModel::dataChanged, list, [balance] { balance(0); });
  QObject::connect(
      model, &QAbstractItemModel::rowsAboutToBeRemoved, list,
      [balance](const QModelIndex&, int first, int last) { balance(last - first + 1); });
}

void SetRowImage(QTreeWidgetItem* item, int index) {
  // The player re-marks the current row on every tick of its timer.
  const QVariant shown = item->data(0, Qt::UserRole + 1);
  if (shown.isValid() && shown.toInt() == index) return;
  item->setIcon(0, QIcon(GeneralImage(index)));
  item->setData(0, Qt::UserRole + 1, index);
}

}  // namespace kalvora
