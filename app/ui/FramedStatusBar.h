#pragma once
// The main window's status bar: each shown item in a square 1 px grey frame.
// Painted here rather than by a style sheet, which would route the bar and
// its labels through the slow style-sheet style.
#include <QStatusBar>

namespace kalvora {

class FramedStatusBar : public QStatusBar {
 public:
  using QStatusBar::QStatusBar;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace kalvora
