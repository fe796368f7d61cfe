#pragma once
#include <QImage>
#include <QPainter>

#include "listen/core/SpectrumFrame.h"

namespace kalvora {

class PaintBoxWidget;
class Player;

// The bar spectrum of the playing stream: drawn off screen every 25 ms, the
// paint box only copies the picture.
class SpectrumDisplay {
 public:
  // Draws the stream `player` plays into `paintBox`.
  SpectrumDisplay(PaintBoxWidget* paintBox, const Player& player);
  void EkvTimer();
  // One frame from the FFT data; `pauseStop` when the stream is not playing.
  void SpectrumRender(bool pauseStop);
  void PaintBoxPaint(QPainter& painter);

  const QImage& Picture() const { return SpectrumBitmap; }

 private:
  PixelView View();

  PaintBoxWidget* paintBox_;
  const Player& player_;
  // The paint box's size (174 x 54), made once.
  QImage SpectrumBitmap;
  // Bar heights and the FFT data, kept between frames.
  SpectrumFrame frame_;
};

}  // namespace kalvora
