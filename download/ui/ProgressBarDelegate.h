#pragma once
// The download list's status cell: a bar of how far the download has come,
// drawn behind the cell's text, as far as the text's own percentage says.
// It wraps the list's own delegate, which still draws the text, the grid
// and the selection over it.
#include <QPointer>
#include <QStyledItemDelegate>

namespace kalvora {

class ProgressBarDelegate final : public QStyledItemDelegate {
 public:
  ProgressBarDelegate(QAbstractItemDelegate* inner, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QPointer<QAbstractItemDelegate> inner_;
};

}  // namespace kalvora
