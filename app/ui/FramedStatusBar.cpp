#include "app/ui/FramedStatusBar.h"

#include <QPaintEvent>
#include <QPainter>

namespace kalvora {

namespace {

constexpr QRgb kFrame = 0xa8a8a8;

}  // namespace

void FramedStatusBar::paintEvent(QPaintEvent* event) {
  QStatusBar::paintEvent(event);
  QPainter painter(this);
  painter.setPen(QColor(kFrame));
  for (QWidget* item : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!item->isVisible()) continue;
    // Where the bar frames its items: one pixel above and below, two beside.
    const QRect frame = item->geometry().adjusted(-2, -1, 2, 1);
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
  }
}

}  // namespace kalvora
