#include "listen/ui/SpectrumDisplay.h"

#include "base/ui/PaintBoxWidget.h"
#include "base/ui/Palette.h"
#include "listen/ui/Player.h"

namespace kalvora {

SpectrumDisplay::SpectrumDisplay(PaintBoxWidget* paintBox, const Player& player)
    : paintBox_(paintBox),
      player_(player),
      screen_(paintBox),
      SpectrumBitmap(paintBox->size(), QImage::Format_RGB32),
      frame_(paintBox->height()) {
  // The picture covers the box: nothing beneath needs painting first.
  paintBox_->setAttribute(Qt::WA_OpaquePaintEvent);
  FollowPalette();
  SpectrumFrame::Clear(View(), frame_.Background());
}

PixelView SpectrumDisplay::View() {
  return {reinterpret_cast<uint32_t*>(SpectrumBitmap.bits()), SpectrumBitmap.width(),
          SpectrumBitmap.height(), static_cast<int>(SpectrumBitmap.bytesPerLine() / 4)};
}

bool SpectrumDisplay::EkvTimer() {
  AudioEngine* engine = player_.Engine();
  const HSTREAM stream = player_.MusicStream();
  if (engine && stream != 0) {
    // A failed fetch leaves the last data; they are dropped anyway when the
    // stream is not playing.
    engine->ChannelGetFFT2048(stream, frame_.FFTData.data());
    const bool playing = engine->ChannelIsActive(stream) == ChannelActive::Playing;
    const bool changed = SpectrumRender(!playing);
    // A paused or ended stream's bars sink frame by frame; once a frame
    // changes nothing they lie flat and stay so until playing resumes.
    return playing || changed;
  }
  // Blank, but not shown until the box repaints for another reason.
  SpectrumFrame::Clear(View(), frame_.Background());
  frame_.Forget();
  return false;
}

void SpectrumDisplay::FollowPalette() {
  // On a dark palette the pale box would glare: its base behind the bars,
  // caps in its text colour.
  const QPalette& palette = paintBox_->palette();
  if (IsDarkPalette(palette)) {
    frame_.SetGround(palette.color(QPalette::Active, QPalette::Base).rgb(),
                     palette.color(QPalette::Active, QPalette::Text).rgb());
  } else {
    frame_.SetGround(kSpectrumBackground, kSpectrumCap);
  }
}

bool SpectrumDisplay::SpectrumRender(bool pauseStop) {
  FollowPalette();
  // The active group: the system's highlight colour does not fade with focus.
  const QRgb bar = paintBox_->palette().color(QPalette::Active, QPalette::Highlight).rgb();
  const PixelRect changed = frame_.Render(pauseStop, View(), bar);
  if (changed.Empty()) return false;
  screen_.Show(SpectrumBitmap, QRect(changed.x, changed.y, changed.width, changed.height));
  return true;
}

void SpectrumDisplay::PaintBoxPaint(QPainter& painter) { painter.drawImage(0, 0, SpectrumBitmap); }

}  // namespace kalvora
