#include "listen/ui/SeekBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace kalvora {

namespace {

// Room around the handle for what a style draws just outside its rectangle
// (a focus outline, a shadow).
constexpr int kHandleMargin = 3;

}  // namespace

QRect SeekBar::HandleRect() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void SeekBar::sliderChange(SliderChange change) {
  if (change != SliderValueChange || shown_.isNull()) {
    QSlider::sliderChange(change);
    return;
  }
  const QRect handle = HandleRect();
  if (handle == shown_) return;
  const QRect moved = handle.united(shown_);
  if (orientation() == Qt::Horizontal) {
    update(moved.left() - kHandleMargin, 0, moved.width() + 2 * kHandleMargin, height());
  } else {
    update(0, moved.top() - kHandleMargin, width(), moved.height() + 2 * kHandleMargin);
  }
  shown_ = handle;
}

void SeekBar::paintEvent(QPaintEvent* event) {
  QSlider::paintEvent(event);
  shown_ = HandleRect();
}

}  // namespace kalvora
