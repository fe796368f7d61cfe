// The spectrum panel: blank without a stream, bars of the highlight colour
// while a track plays, sinking to nothing once it is paused, and the paint
// box showing the picture as drawn.
#include <gtest/gtest.h>

#include <QPalette>

#include "base/ui/PaintBoxWidget.h"
#include "listen/core/SpectrumFrame.h"
#include "listen/ui/SpectrumDisplay.h"
#include "tests/e2e/listen/PlayerFixture.h"
#include "tests/e2e/support/Controls.h"
#include "tests/support/EventWait.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;

using test::PlayerApp;

struct Census {
  int background = 0, cap = 0, bar = 0, other = 0;
  int rightmostBar = -1;
};

Census Count(const QImage& picture, QRgb barColour) {
  Census census;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb pixel = picture.pixel(x, y);
      if (pixel == kSpectrumBackground) {
        ++census.background;
      } else if (pixel == kSpectrumCap) {
        ++census.cap;
      } else if (pixel == barColour) {
        ++census.bar;
        census.rightmostBar = std::max(census.rightmostBar, x);
      } else {
        ++census.other;
      }
    }
  }
  return census;
}

TEST(Spectrum, BlankWithoutAStreamBarsWhilePlayingFlatOncePaused) {
  PlayerApp app;
  TMainForm& form = app.form();
  const QImage& picture = test::PlayerRoom(form).Spectrum().Picture();
  ASSERT_EQ(picture.size(), QSize(174, 54));
  const QRgb barColour = test::Control<PaintBoxWidget>(form, "PaintBox")
                             ->palette()
                             .color(QPalette::Active, QPalette::Highlight)
                             .rgb();
  ASSERT_NE(barColour, kSpectrumBackground);
  test::PumpFor(100ms);
  EXPECT_EQ(Count(picture, barColour).background, 174 * 54);

  app.Search(QStringLiteral("n:1/dur:30"), 1);
  app.Select(0);
  QTest::mouseClick(test::Control<QToolButton>(form, "Playbutton"), Qt::LeftButton);
  ASSERT_TRUE(app.WaitPlaying(0));
  ASSERT_TRUE(test::PumpUntil([&] { return Count(picture, barColour).bar > 200; }, 3s));
  const Census playing = Count(picture, barColour);
  EXPECT_GT(playing.cap, 0);
  EXPECT_EQ(playing.other, 0);
  // Bar 43 is the last one inside, cut to two columns: 172 and 173.
  EXPECT_LE(playing.rightmostBar, 173);

  // What the paint box shows is the picture.
  const QImage shown = test::Control<PaintBoxWidget>(form, "PaintBox")
                           ->grab()
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  const QImage drawn = picture.copy();
  ASSERT_EQ(shown.size(), drawn.size());
  EXPECT_EQ(shown, drawn);

  QTest::mouseClick(test::Control<QToolButton>(form, "Playbutton"), Qt::LeftButton);
  ASSERT_EQ(app.active(), ChannelActive::Paused);
  // A cap of 52 takes 52 frames of 25 ms to reach the floor.
  EXPECT_TRUE(
      test::PumpUntil([&] { return Count(picture, barColour).background == 174 * 54; }, 4s));
}

}  // namespace
}  // namespace kalvora
