/*
 * Draws list cells with grid lines and shows cut text as a tooltip. sizeHint adds the room that
 * paint then takes from the content for the lines, so both must use the same kGridLine.
 */
#include "base/ui/ListGridDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace kalvora {

namespace {

// QColor ignores the alpha of a QRgb, so the colour is opaque without an alpha byte.
constexpr QRgb kGridColour = 0xd0d0d0;
// The line's width, taken from the cell's right and bottom edges.
constexpr int kGridLine = 1;

}  // namespace

void ListGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  // Kept before the content's rectangle shrinks, since the lines lie in the strip that this frees.
  const QRect whole = cell.rect;
  // The style draws the content, a selected row's fill with it, clear of the
  // grid lines.
  cell.rect.adjust(0, 0, -kGridLine, -kGridLine);
  const QWidget* widget = cell.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
  const QColor grid(kGridColour);
  // A cell at x 0, 50 wide, has right() 49: the line fills column 49 and the content keeps 0 to
  // 48.
  painter->fillRect(QRect(whole.right() + 1 - kGridLine, whole.top(), kGridLine, whole.height()),
                    grid);
  painter->fillRect(QRect(whole.left(), whole.bottom() + 1 - kGridLine, whole.width(), kGridLine),
                    grid);
}

QSize ListGridDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  return QStyledItemDelegate::sizeHint(option, index) + QSize(kGridLine, kGridLine);
}

bool ListGridDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
  // A tooltip the model supplies itself goes before the cell's text.
  if (event->type() != QEvent::ToolTip || index.data(Qt::ToolTipRole).isValid())
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  const QStyle* style = view ? view->style() : QApplication::style();
  // Measures the room the style leaves for text, without the icon and margins, rather than the
  // whole cell.
  const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, view);
  if (cell.fontMetrics.horizontalAdvance(cell.text) <= room.width())
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  QToolTip::showText(event->globalPos(), cell.text, view);
  return true;
}

}  // namespace kalvora
