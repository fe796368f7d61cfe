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

}  // namespace

void SpectrumFrame::Clear(const PixelView& picture) {
  Fill(picture, 0, 0, picture.width, picture.height, kSpectrumBackground);
}

void SpectrumFrame::Render(bool pauseStop, const PixelView& picture, uint32_t barColour) {
  Clear(picture);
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
    cap = v >= cap ? v : cap - 1;
    bar = v >= bar ? v - 1 : bar - 3;
    cap = std::max(cap, 0);
    bar = std::max(bar, 0);

    const int x = a * (kBarWidth + 1);
    // A height of 0 lands on row h, just below the picture: nothing shows.
    Fill(picture, x, h - cap, x + kBarWidth, h - cap + 1, kSpectrumCap);
    Fill(picture, x, h - bar, x + kBarWidth, h, barColour);
  }
}

}  // namespace kalvora
