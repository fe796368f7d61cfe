/*
 * Paints a progress bar in a status cell, then lets the wrapped delegate draw over it. Size and
 * tooltip requests go to the same delegate, so the cell otherwise behaves as it would without the
 * bar. The wrapped delegate is not owned: once it is deleted, its pointer turns null and the
 * QStyledItemDelegate base takes over.
 */
#include "download/ui/ProgressBarDelegate.h"

#include <QPainter>

#include "download/core/StatusText.h"

namespace kalvora {
namespace {

// A pale green that dark text stays readable on.
constexpr QRgb kBarColour = 0xb9e4b0;
// Clear of the grid lines and the cell's edges.
constexpr int kInset = 2;

}  // namespace

ProgressBarDelegate::ProgressBarDelegate(QAbstractItemDelegate* inner, QObject* parent)
    : QStyledItemDelegate(parent), inner_(inner) {}

void ProgressBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const QVariant stored = index.data(kBarPercentRole);
  // A stored value wins even at -1, which suppresses the bar; the displayed text is parsed only
  // when nothing is stored.
  const std::optional<int> percent =
      stored.isValid() ? std::optional<int>(stored.toInt())
                       : StatusPercent(index.data(Qt::DisplayRole).toString().toStdString());
  if (percent && *percent > 0) {
    const QRect inside = option.rect.adjusted(kInset, kInset, -kInset - 1, -kInset - 1);
    QRect bar = inside;
    // Multiplied before dividing to keep integer precision: a 214 pixel cell leaves 209 inside,
    // and 45% gives 9405 / 100 = 94.
    bar.setWidth(inside.width() * *percent / 100);
    painter->fillRect(bar, QColor(kBarColour));
  }
  if (inner_) {
    inner_->paint(painter, option, index);
  } else {
    QStyledItemDelegate::paint(painter, option, index);
  }
}

QSize ProgressBarDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  return inner_ ? inner_->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
}

bool ProgressBarDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
  return inner_ ? inner_->helpEvent(event, view, option, index)
                : QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace kalvora
