#pragma once
#include <QImage>
#include <QPainter>

#include "base/ui/ScreenPicture.h"
#include "listen/core/SpectrumFrame.h"

namespace kalvora {

class PaintBoxWidget;
class Player;

// The bar spectrum of the playing stream: drawn off screen every 25 ms while
// there is something to show, the paint box only copies the picture, and
// only the part of it that changed (straight to the X server where it can:
// base/ui/ScreenPicture.h).
class SpectrumDisplay {
 public:
  // Draws the stream `player` plays into `paintBox`.
  SpectrumDisplay(PaintBoxWidget* paintBox, const Player& player);
  // One tick of the spectrum timer; false once there is nothing left to
  // show (no stream, or not playing and every bar has sunk), when the
  // timer may rest until the next start of playing.
  bool EkvTimer();
  // One frame from the FFT data; `pauseStop` when the stream is not playing.
  // Returns whether the frame changed any pixel.
  bool SpectrumRender(bool pauseStop);
  void PaintBoxPaint(QPainter& painter);

  const QImage& Picture() const { return SpectrumBitmap; }

 private:
  PixelView View();
  // The background and caps the palette asks for.
  void FollowPalette();

  PaintBoxWidget* paintBox_;
  const Player& player_;
  // Where each frame's changed rows go.
  ScreenPicture screen_;
  // The paint box's size (174 x 54), made once.
  QImage SpectrumBitmap;
  // Bar heights and the FFT data, kept between frames.
  SpectrumFrame frame_;
};

}  // namespace kalvora
