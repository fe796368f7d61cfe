// The window's timers run only while they have something to show: none in
// an idle window, the spectrum's until a paused or ended track's bars have
// sunk, the gauge's until the stream's file is in.
#include <gtest/gtest.h>

#include <QTimer>

#include "listen/core/SpectrumFrame.h"
#include "listen/ui/SpectrumDisplay.h"
#include "tests/e2e/listen/PlayerFixture.h"
#include "tests/e2e/support/Controls.h"
#include "tests/support/EventWait.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;

using test::PlayerApp;

bool Flat(const QImage& picture) {
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (picture.pixel(x, y) != kSpectrumBackground) return false;
    }
  }
  return true;
}

TEST(QuietTimers, NoneRunsInAnIdleWindow) {
  PlayerApp app;
  TMainForm& form = app.form();
  // The gauge's timer may take its first look; then everything rests.
  EXPECT_TRUE(
      test::PumpUntil([&] { return !test::Control<QTimer>(form, "OnlineLoad")->isActive(); }, 2s));
  test::PumpFor(200ms);
  EXPECT_FALSE(test::Control<QTimer>(form, "Ekv")->isActive());
  EXPECT_FALSE(test::Control<QTimer>(form, "PlayerLength")->isActive());
  EXPECT_FALSE(test::Control<QTimer>(form, "OnlineLoad")->isActive());
  EXPECT_TRUE(Flat(test::PlayerRoom(form).Spectrum().Picture()));
}

TEST(QuietTimers, SpectrumRestsOnceThePausedBarsHaveSunkAndWakesOnPlay) {
  PlayerApp app;
  TMainForm& form = app.form();
  const QImage& picture = test::PlayerRoom(form).Spectrum().Picture();
  app.Search(QStringLiteral("n:1/dur:30"), 1);
  app.Select(0);
  QTest::mouseClick(test::Control<QToolButton>(form, "Playbutton"), Qt::LeftButton);
  ASSERT_TRUE(app.WaitPlaying(0));
  EXPECT_TRUE(test::Control<QTimer>(form, "Ekv")->isActive());
  EXPECT_TRUE(test::Control<QTimer>(form, "PlayerLength")->isActive());
  ASSERT_TRUE(test::PumpUntil([&] { return !Flat(picture); }, 3s));
  // The whole file is in: the gauge has nothing left to show.
  EXPECT_TRUE(
      test::PumpUntil([&] { return !test::Control<QTimer>(form, "OnlineLoad")->isActive(); }, 10s));
  EXPECT_TRUE(test::Control<QTimer>(form, "Ekv")->isActive());

  QTest::mouseClick(test::Control<QToolButton>(form, "Playbutton"), Qt::LeftButton);
  ASSERT_EQ(app.active(), ChannelActive::Paused);
  ASSERT_TRUE(test::PumpUntil([&] { return !test::Control<QTimer>(form, "Ekv")->isActive(); }, 4s));
  // It stopped with the bars down, not before.
  EXPECT_TRUE(Flat(picture));
  // The stream is still there, paused: its position is still shown.
  EXPECT_TRUE(test::Control<QTimer>(form, "PlayerLength")->isActive());

  QTest::mouseClick(test::Control<QToolButton>(form, "Playbutton"), Qt::LeftButton);
  ASSERT_EQ(app.active(), ChannelActive::Playing);
  EXPECT_TRUE(test::Control<QTimer>(form, "Ekv")->isActive());
  EXPECT_TRUE(test::PumpUntil([&] { return !Flat(picture); }, 3s));
}

TEST(QuietTimers, SpectrumRestsAfterTheLastTrackEnds) {
  PlayerApp app;
  TMainForm& form = app.form();
  app.Search(QStringLiteral("short:2"), 2);
  app.player().Play(1);
  ASSERT_TRUE(app.WaitPlaying(1));
  EXPECT_TRUE(test::Control<QTimer>(form, "Ekv")->isActive());
  ASSERT_TRUE(test::PumpUntil([&] { return app.active() == ChannelActive::Stopped; }, 8s));
  EXPECT_TRUE(test::PumpUntil([&] { return !test::Control<QTimer>(form, "Ekv")->isActive(); }, 4s));
  EXPECT_TRUE(Flat(test::PlayerRoom(form).Spectrum().Picture()));
}

}  // namespace
}  // namespace kalvora
