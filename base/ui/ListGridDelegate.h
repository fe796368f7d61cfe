#pragma once
// How the result and download lists draw their cells: a 1 px light grey line
// on the right and at the bottom of every cell, the selected row filled with
// the palette's highlight under its highlighted text. A delegate of the
// lists' own rather than a style sheet: a style sheet sends every paint of
// the list, and every other widget inside it, through the style-sheet style,
// which is several times slower, and costs parsing and polishing at start.
#include <QStyledItemDelegate>

namespace kalvora {

class ListGridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  // The style's size of the cell's content with room for the grid lines.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // A cell whose text is cut shows it whole as its tooltip.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
};

}  // namespace kalvora
