#pragma once
// One frame of the bar spectrum: FFT magnitudes turned into 56 bars with
// falling caps, drawn into a caller's 32-bit pixel buffer. Plain C++ so the
// drawing rules are tested without a window system.
#include <array>
#include <cstdint>

namespace kalvora {

// A view of 0xAARRGGBB pixels, row after row; `stride` counts pixels and may
// exceed `width` (padding the frame never touches).
struct PixelView {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

// A rectangle of a picture, in pixels; empty when either side is 0.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  bool operator==(const PixelRect&) const = default;
};

// RGB(205, 240, 247), the pale blue behind the bars, and the caps' black:
// the colours on a light palette.
inline constexpr uint32_t kSpectrumBackground = 0xFFCDF0F7;
inline constexpr uint32_t kSpectrumCap = 0xFF000000;

class SpectrumFrame {
 public:
  static constexpr int kBarWidth = 3;
  static constexpr int kBarCount = 56;
  static constexpr int kFirstBin = 5;
  static constexpr float kScale = 500.0f;

  // `pictureHeight` fixes the tallest cap: two pixels short of the picture.
  explicit SpectrumFrame(int pictureHeight) : SpectrumMaxHeight(pictureHeight - 2) {}

  // Draws one frame from FFTData. `pauseStop` means the stream is not
  // playing: its data are dropped and the bars sink. Returns the smallest
  // rectangle holding every pixel that differs from what the previous
  // Render drew into the same picture (all of it for the first frame, after
  // Forget and after a change of size), so a caller repaints only that, and
  // nothing when the frame came out the same.
  PixelRect Render(bool pauseStop, const PixelView& picture, uint32_t barColour);

  // The picture was drawn over by someone else (Clear): the next Render
  // reports all of it as changed.
  void Forget() { drawn_ = false; }

  // The colours behind the bars and of their caps from the next Render on
  // (a dark palette has its own); a change repaints the whole picture.
  void SetGround(uint32_t background, uint32_t cap) {
    background_ = background;
    cap_ = cap;
  }
  uint32_t Background() const { return background_; }

  // The picture shown while there is no stream at all.
  static void Clear(const PixelView& picture, uint32_t background = kSpectrumBackground);

  const int SpectrumMaxHeight;
  // Room for 2048 values; the engine fills the first 1024.
  std::array<float, 2049> FFTData{};
  // Per bar, heights in pixels above the bottom edge; kept between frames.
  std::array<int, 129> SpectrumPeaks{};
  std::array<int, 129> SpectrumLevels{};

 private:
  // What the previous Render drew, for telling the pixels that changed.
  bool drawn_ = false;
  uint32_t background_ = kSpectrumBackground;
  uint32_t cap_ = kSpectrumCap;
  uint32_t drawnColour_ = 0;
  uint32_t drawnBackground_ = 0;
  uint32_t drawnCap_ = 0;
  int drawnWidth_ = 0;
  int drawnHeight_ = 0;
};

}  // namespace kalvora
