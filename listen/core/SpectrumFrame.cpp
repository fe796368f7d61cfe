#include "listen/core/SpectrumFrame.h"

#include <algorithm>
#include <cmath>

namespace kalvora {
namespace {

// Fills [x0, x1) x [y0, y1), clipped to the picture.
void Fill(const PixelView& picture, int x0, int y0, int x1, int y1, uint32_t colour) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, picture.width);
  y1 = std::min(y1, picture.height);
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = picture.pixels + static_cast<std::ptrdiff_t>(y) * picture.stride;
    std::fill(row + x0, row + std::max(x0, x1), colour);
  }
}

// What bar column row `y` of a picture `h` rows high shows: 0 the
// background, 1 the cap, 2 the bar. The bar is drawn over the cap.
int ColumnPixel(int y, int h, int cap, int bar) {
  if (y >= h - bar) return 2;
  if (y == h - cap) return 1;
  return 0;
}

// Grows `r` to take in the rectangle [x0, x1) x [y0, y1).
void Include(PixelRect& r, int x0, int y0, int x1, int y1) {
  if (r.Empty()) {
    r = {x0, y0, x1 - x0, y1 - y0};
    return;
  }
  const int left = std::min(r.x, x0), top = std::min(r.y, y0);
  r = {left, top, std::max(r.x + r.width, x1) - left, std::max(r.y + r.height, y1) - top};
}

}  // namespace

void SpectrumFrame::Clear(const PixelView& picture, uint32_t background) {
  Fill(picture, 0, 0, picture.width, picture.height, background);
}

PixelRect SpectrumFrame::Render(bool pauseStop, const PixelView& picture, uint32_t barColour) {
  const bool whole = !drawn_ || drawnWidth_ != picture.width || drawnHeight_ != picture.height ||
                     drawnBackground_ != background_ || drawnCap_ != cap_;
  // In a new colour every bar pixel changes, even where the bar stands still.
  const bool recoloured = drawnColour_ != barColour;
  PixelRect changed;
  Clear(picture, background_);
  if (pauseStop) FFTData.fill(0.0f);
  const int h = picture.height;
  for (int a = 0; a < kBarCount; ++a) {
    // Linear scale, truncated; anything not a finite number below the limit
    // (a NaN from a broken decoder included) stands at the limit.
    const float scaled = std::fabs(FFTData[kFirstBin + a]) * kScale;
    const int v = scaled < static_cast<float>(SpectrumMaxHeight) ? static_cast<int>(scaled)
                                                                 : SpectrumMaxHeight;

    int& cap = SpectrumPeaks[a];
    int& bar = SpectrumLevels[a];
    const int oldCap = cap, oldBar = bar;
    cap = v >= cap ? v : cap - 1;
    bar = v >= bar ? v - 1 : bar - 3;
    cap = std::max(cap, 0);
    bar = std::max(bar, 0);

    const int x = a * (kBarWidth + 1);
    // A height of 0 lands on row h, just below the picture: nothing shows.
    Fill(picture, x, h - cap, x + kBarWidth, h - cap + 1, cap_);
    Fill(picture, x, h - bar, x + kBarWidth, h, barColour);

    const int right = std::min(x + kBarWidth, picture.width);
    if (whole || right <= x || (cap == oldCap && bar == oldBar && !(recoloured && bar > 0)))
      continue;
    auto differs = [&](int y) {
      const int now = ColumnPixel(y, h, cap, bar), before = ColumnPixel(y, h, oldCap, oldBar);
      return now != before || (recoloured && now == 2);
    };
    for (int y = 0; y < h; ++y) {
      if (!differs(y)) continue;
      int last = h - 1;
      while (!differs(last)) --last;
      Include(changed, x, y, right, last + 1);
      break;
    }
  }
  drawn_ = true;
  drawnColour_ = barColour;
  drawnBackground_ = background_;
  drawnCap_ = cap_;
  drawnWidth_ = picture.width;
  drawnHeight_ = picture.height;
  return whole ? PixelRect{0, 0, picture.width, picture.height} : changed;
}

}  // namespace kalvora
