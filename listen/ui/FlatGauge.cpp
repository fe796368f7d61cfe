#include "listen/ui/FlatGauge.h"

#include <QPainter>
#include <algorithm>

namespace kalvora {

namespace {

constexpr QRgb kBorder = 0x808080;

}  // namespace

int FlatGauge::FilledWidth(int inner, int minimum, int maximum, int value) {
  const int64_t span = int64_t{maximum} - minimum;
  if (span <= 0 || inner <= 0 || value <= minimum) return 0;
  const int64_t done = std::min<int64_t>(int64_t{value} - minimum, span);
  // The share done, then the pixels, cut to whole ones: 93 of 716 fills 92
  // pixels of 716, as the bar has always shown it.
  const double share = static_cast<double>(done) / static_cast<double>(span);
  return static_cast<int>(inner * share);
}

void FlatGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(kBorder));
  const QRect inner = rect().adjusted(1, 1, -1, -1);
  painter.fillRect(inner, Qt::white);
  const int filled = FilledWidth(inner.width(), minimum(), maximum(), value());
  if (filled > 0)
    painter.fillRect(QRect(inner.topLeft(), QSize(filled, inner.height())), Qt::black);
}

}  // namespace kalvora
