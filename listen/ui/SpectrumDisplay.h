#pragma once
#include <QPainter>

namespace kalvora {

class TMainForm;

// The bar spectrum of the playing stream.
class SpectrumDisplay {
 public:
  explicit SpectrumDisplay(TMainForm& form) : form_(form) {}
  void EkvTimer();
  void PaintBoxPaint(QPainter& painter);

 private:
  TMainForm& form_;
};

}  // namespace kalvora
