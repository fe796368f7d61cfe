#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "listen/core/SpectrumFrame.h"

namespace kalvora {
namespace {

constexpr uint32_t kBar = 0xFF3399FF;
constexpr uint32_t kPadding = 0xDEADBEEF;

// The paint box's picture, with padding right of each row that the frame
// must never write.
struct Picture {
  static constexpr int kWidth = 174, kHeight = 54, kStride = 180;
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kStride * kHeight, kPadding);
  PixelView view() { return {pixels.data(), kWidth, kHeight, kStride}; }
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y * kStride + x)]; }

  // Height above the bottom edge of the cap (the black line) over bar `a`,
  // 0 when none shows.
  int cap(int a) const {
    for (int y = 0; y < kHeight; ++y)
      if (at(4 * a, y) == kSpectrumCap) return kHeight - y;
    return 0;
  }
  int bar(int a) const {
    int h = 0;
    while (h < kHeight && at(4 * a, kHeight - 1 - h) == kBar) ++h;
    return h;
  }
};

TEST(SpectrumFrame, MagnitudeBecomesCapAndBarInPixels) {
  struct Case {
    float magnitude;
    int capRow, barTopRow;  // -1: nothing drawn
  };
  const Case cases[] = {
      {0.1f, 4, 5},       // 50: cap at 50, bar at 49
      {-0.1f, 4, 5},      // the magnitude's size counts
      {0.2f, 2, 3},       // 100 is limited to 52
      {7.0f, 2, 3},       // far beyond the limit
      {NAN, 2, 3},        // not a number: at the limit
      {0.004f, 52, 53},   // 2: a one-pixel bar under its cap
      {0.0021f, 53, -1},  // 1: the cap alone
      {0.0f, -1, -1},     // nothing
  };

  for (const Case& c : cases) {
    SpectrumFrame frame(Picture::kHeight);
    frame.FFTData[5 + 7] = c.magnitude;
    // Neither bin 4 nor bin 61 belongs to a bar.
    frame.FFTData[4] = 1.0f;
    frame.FFTData[61] = 1.0f;
    Picture picture;
    frame.Render(false, picture.view(), kBar);

    for (int x = 0; x < Picture::kWidth; ++x) {
      const bool ours = x >= 28 && x < 31;
      for (int y = 0; y < Picture::kHeight; ++y) {
        uint32_t expected = kSpectrumBackground;
        if (ours && y == c.capRow) expected = kSpectrumCap;
        if (ours && c.barTopRow >= 0 && y >= c.barTopRow) expected = kBar;
        ASSERT_EQ(picture.at(x, y), expected)
            << "magnitude " << c.magnitude << " at " << x << "," << y;
      }
    }
  }
}

TEST(SpectrumFrame, CapsFallByOneAndBarsByThreeUntilNewDataReachThem) {
  SpectrumFrame frame(Picture::kHeight);
  const struct {
    float magnitude;
    int cap, bar;
  } frames[] = {{0.1f, 50, 49}, {0.05f, 49, 46}, {0.05f, 48, 43}, {0.09f, 47, 44}, {0.2f, 52, 51}};
  for (const auto& f : frames) {
    frame.FFTData[5] = f.magnitude;
    Picture picture;
    frame.Render(false, picture.view(), kBar);
    EXPECT_EQ(picture.cap(0), f.cap) << f.magnitude;
    EXPECT_EQ(picture.bar(0), f.bar) << f.magnitude;
  }
}

TEST(SpectrumFrame, PauseSinksEveryBarByThreeAndEveryCapByOneAFrame) {
  SpectrumFrame frame(Picture::kHeight);
  frame.FFTData.fill(1.0f);
  Picture loud;
  frame.Render(false, loud.view(), kBar);
  for (int a : {0, 20, 43}) ASSERT_EQ(loud.cap(a), 52);

  for (int k = 1; k <= 54; ++k) {
    Picture picture;
    // After the first paused frame the data stay zero, so a frame whose
    // fetch failed (no new data, stream playing) keeps sinking too.
    frame.Render(k == 1 || k % 2 == 0, picture.view(), kBar);
    for (int a : {0, 20, 43}) {
      EXPECT_EQ(picture.cap(a), std::max(52 - k, 0)) << "frame " << k << " bar " << a;
      EXPECT_EQ(picture.bar(a), std::max(51 - 3 * k, 0)) << "frame " << k << " bar " << a;
    }
  }
}

TEST(SpectrumFrame, BarsBeyondTheRightEdgeAreNeverDrawn) {
  SpectrumFrame frame(Picture::kHeight);
  frame.FFTData.fill(1.0f);
  Picture picture;
  frame.Render(false, picture.view(), kBar);
  for (int y = 0; y < Picture::kHeight; ++y) {
    for (int x = Picture::kWidth; x < Picture::kStride; ++x)
      ASSERT_EQ(picture.at(x, y), kPadding) << x << "," << y;
  }
  // The bottom row: three bar pixels, one gap, up to bar 43 cut after two.
  for (int x = 0; x < Picture::kWidth; ++x) {
    EXPECT_EQ(picture.at(x, Picture::kHeight - 1), x % 4 == 3 ? kSpectrumBackground : kBar) << x;
  }
}

// The smallest rectangle holding every pixel where two pictures differ.
PixelRect Difference(const Picture& before, const Picture& after) {
  int left = Picture::kWidth, top = Picture::kHeight, right = -1, bottom = -1;
  for (int y = 0; y < Picture::kHeight; ++y) {
    for (int x = 0; x < Picture::kWidth; ++x) {
      if (before.at(x, y) == after.at(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

TEST(SpectrumFrame, EachFrameReportsExactlyThePixelsItChanged) {
  // Each step sets some bins (the rest keep their data) and renders once
  // into the same picture.
  struct Step {
    std::vector<std::pair<int, float>> bins;
    bool pauseStop;
    uint32_t colour;
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
  } sequences[] = {
      {"steady data", {{{{5, 0.05f}}, false, kBar}, {{}, false, kBar}}},
      {"nothing at all", {{{}, false, kBar}, {{}, false, kBar}, {{}, true, kBar}}},
      {"one bar rises", {{{}, false, kBar}, {{{5 + 9, 0.06f}}, false, kBar}}},
      {"two bars apart", {{{}, false, kBar}, {{{5 + 2, 0.02f}, {5 + 40, 0.08f}}, false, kBar}}},
      {"pause sinks everything",
       {{{{5, 1.0f}, {5 + 30, 0.03f}}, false, kBar},
        {{}, true, kBar},
        {{}, true, kBar},
        {{}, true, kBar}}},
      {"only the cap moves", {{{{5, 0.1f}}, false, kBar}, {{{5, 0.0984f}}, false, kBar}}},
      {"the last, cut bar", {{{}, false, kBar}, {{{5 + 43, 1.0f}}, false, kBar}}},
      {"new colour", {{{{5, 0.05f}}, false, kBar}, {{}, false, 0xFF00FF00}}},
      {"beyond the picture", {{{}, false, kBar}, {{{5 + 50, 1.0f}}, false, kBar}}},
  };

  for (const auto& sequence : sequences) {
    SpectrumFrame frame(Picture::kHeight);
    Picture picture;
    // The first frame has nothing before it: all of the picture is new.
    EXPECT_EQ(frame.Render(false, picture.view(), kBar),
              (PixelRect{0, 0, Picture::kWidth, Picture::kHeight}))
        << sequence.name;
    int k = 0;
    for (const Step& step : sequence.steps) {
      for (const auto& [bin, value] : step.bins) frame.FFTData[static_cast<size_t>(bin)] = value;
      const Picture before = picture;
      const PixelRect reported = frame.Render(step.pauseStop, picture.view(), step.colour);
      EXPECT_EQ(reported, Difference(before, picture)) << sequence.name << ", step " << k;
      ++k;
    }
  }
}

TEST(SpectrumFrame, AfterForgetTheWholePictureCountsAsChanged) {
  SpectrumFrame frame(Picture::kHeight);
  frame.FFTData[5] = 0.05f;
  Picture picture;
  frame.Render(false, picture.view(), kBar);
  EXPECT_TRUE(frame.Render(false, picture.view(), kBar).Empty());
  SpectrumFrame::Clear(picture.view());
  frame.Forget();
  EXPECT_EQ(frame.Render(false, picture.view(), kBar),
            (PixelRect{0, 0, Picture::kWidth, Picture::kHeight}));
}

TEST(SpectrumFrame, ADarkGroundAndCapsRepaintTheWholePictureInTheirColours) {
  constexpr uint32_t kGround = 0xFF1B1E20, kCap = 0xFFFCFCFC;
  SpectrumFrame frame(Picture::kHeight);
  frame.FFTData[5] = 0.05f;  // bar 0: cap 25 px up, bar 24 px
  Picture picture;
  frame.Render(false, picture.view(), kBar);
  EXPECT_TRUE(frame.Render(false, picture.view(), kBar).Empty());

  frame.SetGround(kGround, kCap);
  EXPECT_EQ(frame.Render(false, picture.view(), kBar),
            (PixelRect{0, 0, Picture::kWidth, Picture::kHeight}));
  EXPECT_EQ(picture.at(0, Picture::kHeight - 25), kCap);
  EXPECT_EQ(picture.at(0, Picture::kHeight - 1), kBar);
  EXPECT_EQ(picture.at(0, 0), kGround);
  EXPECT_EQ(picture.at(Picture::kWidth - 1, Picture::kHeight - 1), kGround);
  EXPECT_EQ(picture.at(Picture::kWidth, 0), kPadding);
  EXPECT_TRUE(frame.Render(false, picture.view(), kBar).Empty());
}

}  // namespace
}  // namespace kalvora
