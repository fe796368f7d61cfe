#pragma once
// The stream's loading gauge: a flat bar, a 1 px grey border around white,
// filled black from the left as far as the value reaches. Painted here, not
// by the style (whose bars are rounded and shaded) nor by a style sheet
// (slow to paint and to set up).
#include <QProgressBar>

namespace kalvora {

class FlatGauge : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;

  // Width in pixels of the filled part of a bar `inner` pixels wide.
  static int FilledWidth(int inner, int minimum, int maximum, int value);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace kalvora
