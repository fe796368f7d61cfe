#pragma once
// The download list's status cell: a bar of how far the download has come,
// drawn behind the cell's text, as far as the text's own percentage says
// (kept in kBarPercentRole, since the text shown may be translated).
// It wraps the list's own delegate, which still draws the text, the grid
// and the selection over it.
#include <QPointer>
#include <QStyledItemDelegate>

namespace kalvora {

// Where a status cell keeps its bar's percentage (0..100; -1: no bar).
inline constexpr int kBarPercentRole = Qt::UserRole + 30;

class ProgressBarDelegate final : public QStyledItemDelegate {
 public:
  ProgressBarDelegate(QAbstractItemDelegate* inner, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 private:
  QPointer<QAbstractItemDelegate> inner_;
};

}  // namespace kalvora
