// A track start against a server that crawls: the window goes on handling
// its events while the start waits, a second start meanwhile is turned
// away, the start ends as a dead link at its limit, and the program's end
// ends it at once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <chrono>

#include "app/ui/MainForm.h"
#include "base/ui/BlockingCall.h"
#include "tests/e2e/listen/PlayerFixture.h"
#include "tests/e2e/support/Controls.h"
#include "tests/support/EventWait.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;

using test::PlayerApp;

TEST(StreamStart, TheWindowRunsWhileAStartWaitsAndTheStartEndsAtItsLimit) {
  PlayerApp app;
  app.Search(QStringLiteral("short:5"), 5);
  const size_t before = app.FileRequests(1);
  // A byte every 2 s never lets the start go idle: only its whole limit,
  // made short here, ends it.
  app.engine().SetStartLimit(3s);
  app.service.setFaults({"trickle"});

  bool returned = false;
  int ticksDuringStart = 0;
  QTimer events;
  events.setInterval(50);
  QObject::connect(&events, &QTimer::timeout, [&] {
    if (!returned) ++ticksDuringStart;
  });
  events.start();
  const auto started = std::chrono::steady_clock::now();
  app.player().Play(1);
  returned = true;

  EXPECT_GT(ticksDuringStart, 1);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 3s);
  EXPECT_EQ(app.FileRequests(1), before + 1);
  // The dead-link path: no stream, the row still current, a seek bar of 0,
  // and the status bar says the track could not be played.
  EXPECT_EQ(app.stream(), 0u);
  EXPECT_EQ(app.form().State.OldMusic, 1);
  EXPECT_EQ(test::Control<QLabel>(app.form(), "StatusPanel1")->text().toStdString(),
            "Не удалось воспроизвести трек");
  EXPECT_EQ(test::Control<QSlider>(app.form(), "MusicProgress")->maximum(), 0);
  EXPECT_EQ(test::PlayerRoom(app.form()).PlaybuttonImageIndex(), 0);
}

TEST(StreamStart, TheLatestChoiceDuringAWaitingStartWins) {
  PlayerApp app;
  app.Search(QStringLiteral("short:5"), 5);
  const size_t first = app.FileRequests(1);
  const size_t other = app.FileRequests(2);
  const size_t last = app.FileRequests(3);
  // Every start would wait its whole minute on a crawling server.
  app.service.setFaults({"trickle"});

  // Two more choices while the first start waits on the server: another row
  // (the next button), then a third one; only the latest is started.
  int step = 0;
  QTimer events;
  events.setInterval(50);
  QObject::connect(&events, &QTimer::timeout, [&] {
    if (step == 0 && app.FileRequests(1) == first + 1) {
      step = 1;
      test::Control<QTreeWidget>(app.form(), "MusicView")->setCurrentItem(app.row(1));
      QTest::mouseClick(test::Control<QToolButton>(app.form(), "NextBtn"), Qt::LeftButton);
      app.player().Play(3);
      // The crawl ends for the start that is left, which then plays.
      app.service.setFaults({});
    }
  });
  events.start();
  const auto started = std::chrono::steady_clock::now();
  QTest::mouseClick(test::Control<QTreeWidget>(app.form(), "MusicView")->viewport(),
                    Qt::RightButton, {}, app.rowCentre(1));
  ASSERT_TRUE(app.WaitPlaying(3));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
  EXPECT_EQ(app.FileRequests(1), first + 1);
  EXPECT_EQ(app.FileRequests(2), other);
  EXPECT_EQ(app.FileRequests(3), last + 1);
  EXPECT_EQ(test::Control<QLabel>(app.form(), "StatusPanel1")->text().toStdString(),
            app.Slot(3).Name);
  EXPECT_EQ(test::PlayerRoom(app.form()).PlaybuttonImageIndex(), 2);
}

TEST(StreamStart, EndingTheProgramDuringAStartEndsTheStart) {
  PlayerApp app;
  app.Search(QStringLiteral("short:5"), 5);
  const size_t before = app.FileRequests(1);
  // Limits far past the test's own: only the program's end can stop it.
  app.engine().SetNetTimeout(10min);
  app.engine().SetStartLimit(10min);
  app.service.setFaults({"trickle"});

  bool returned = false;
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (app.FileRequests(1) == before + 1) QCoreApplication::exit(0);
  });
  QTimer::singleShot(0, [&] {
    watch.start();
    // The cut-short wait stops the caller's steps the way every such wait
    // does at the program's end: by WaitEndedByQuit, which the error
    // handling lets pass in silence.
    try {
      app.player().Play(1);
    } catch (const WaitEndedByQuit&) {
    }
    returned = true;
  });
  // The program's message loop; the exit above ends it and every loop in it.
  QCoreApplication::exec();

  EXPECT_TRUE(returned);
  EXPECT_EQ(app.stream(), 0u);
}

}  // namespace
}  // namespace kalvora
