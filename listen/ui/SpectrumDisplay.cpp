#include "listen/ui/SpectrumDisplay.h"

#include "app/ui/MainForm.h"

namespace kalvora {

void SpectrumDisplay::EkvTimer() {}

void SpectrumDisplay::PaintBoxPaint(QPainter&) {}

}  // namespace kalvora
