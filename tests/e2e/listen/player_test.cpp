// The player on the main window: starting rows from the list, pause and
// resume, auto-advance, dead links, volume and mute, the time label and the
// seek bar, the download gauge, and the current track after a new search.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>

#include "app/ui/MainForm.h"
#include "listen/core/AudioOutput.h"
#include "tests/e2e/listen/PlayerFixture.h"
#include "tests/e2e/support/Controls.h"
#include "tests/support/EventWait.h"
#include "tests/support/FileBytes.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;

using test::PlayerApp;

// The table pairs each value of "invert" with each mouse action, so both directions are covered:
// with "0" the right click plays, with "1" the double click does. The other two pairs must leave
// the player untouched. A fresh PlayerApp per case keeps a track started in one case from showing
// up in the next.
TEST(Player, RightClickPlaysAndDoubleClickDownloadsUnlessInverted) {
  enum class Action { RightClick, DoubleClick };
  const struct {
    const char* invert;
    Action action;
    bool plays;
  } cases[] = {
      {"0", Action::RightClick, true},
      {"1", Action::DoubleClick, true},
      {"0", Action::DoubleClick, false},
      {"1", Action::RightClick, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("invert=") + c.invert +
                 (c.action == Action::RightClick ? " right click" : " double click"));
    PlayerApp app(test::Settings{{"invert", c.invert}, {"quest", "0"}});
    app.Search(QStringLiteral("short:5"), 5);
    // Taken after Search, which has waited for the size probes, so a higher count later comes from
    // the player and not from a late probe.
    const size_t before = app.FileRequests(1);
    QWidget* viewport = test::Control<QTreeWidget>(app.form(), "MusicView")->viewport();
    if (c.action == Action::RightClick) {
      QTest::mousePress(viewport, Qt::RightButton, {}, app.rowCentre(1));
      QTest::mouseRelease(viewport, Qt::RightButton, {}, app.rowCentre(1));
    } else {
      // As the window system delivers one: a click, then the double click.
      QTest::mouseClick(viewport, Qt::LeftButton, {}, app.rowCentre(1));
      QTest::mouseDClick(viewport, Qt::LeftButton, {}, app.rowCentre(1));
      QTest::mouseRelease(viewport, Qt::LeftButton, {}, app.rowCentre(1));
    }

    if (c.plays) {
      ASSERT_TRUE(app.WaitPlaying(1));
      EXPECT_EQ(test::Control<QLabel>(app.form(), "StatusPanel1")->text().toStdString(),
                app.Slot(1).Name);
      // Picture 2 goes with a playing track and picture 0 with a paused, ended or failed one; the
      // later tests rely on the same pair.
      EXPECT_EQ(test::PlayerRoom(app.form()).PlaybuttonImageIndex(), 2);
      // Row icons work the same way throughout: 5 marks the current track's row, 2 a row that is
      // not current.
      EXPECT_EQ(app.RowIcon(1), 5);
      EXPECT_EQ(app.RowIcon(0), 2);
      EXPECT_TRUE(test::Control<QSlider>(app.form(), "MusicProgress")->isEnabled());
      EXPECT_GT(app.FileRequests(1), before);
    } else {
      // An action that must not happen gives no event to wait for, so the event loop runs for a
      // fixed time and the state is checked afterwards.
      test::PumpFor(600ms);
      EXPECT_EQ(app.form().State.OldMusic, -1);
      // Handle 0 means that no stream exists; OldMusic is -1 in the same situation, because 0 is a
      // valid row.
      EXPECT_EQ(app.stream(), 0u);
      EXPECT_TRUE(test::Control<QLabel>(app.form(), "StatusPanel1")->text().isEmpty());
      EXPECT_EQ(app.RowIcon(1), 2);
    }
  }
}

// Follows one stream through play, pause and resume. The position and the label have to stand
// still while paused, and the resumed stream has to go on past the paused position without asking
// the service for the file again.
TEST(Player, PlayButtonPausesAndResumesWithoutANewRequest) {
  PlayerApp app;
  app.Search(QStringLiteral("n:2/dur:40,41"), 2);
  app.Select(0);
  QTest::mouseClick(test::Control<QToolButton>(app.form(), "Playbutton"), Qt::LeftButton);
  ASSERT_TRUE(app.WaitPlaying(0));
  // A stream can count as playing before much has been rendered. Waiting for 0.3 s, about 52920
  // bytes at 176400 bytes a second, gives the pause a position clearly above 0 to hold.
  ASSERT_TRUE(test::PumpUntil([&] { return app.seconds() > 0.3; }));
  // Counted once the track is running, so the request that started it is already included and the
  // resume has to leave the number unchanged.
  const size_t requests = app.FileRequests(0);

  QTest::mouseClick(test::Control<QToolButton>(app.form(), "Playbutton"), Qt::LeftButton);
  // Checked straight after the click, with no pumping in between: the pause has to take effect
  // inside the click's own handling.
  EXPECT_EQ(app.active(), ChannelActive::Paused);
  EXPECT_EQ(test::PlayerRoom(app.form()).PlaybuttonImageIndex(), 0);
  EXPECT_FALSE(app.Slot(0).Play);
  const int64_t pausedAt = app.engine().ChannelGetPosition(app.stream());
  const QString label = test::Control<QLabel>(app.form(), "MLengthLabel")->text();
  test::PumpFor(500ms);
  EXPECT_EQ(app.engine().ChannelGetPosition(app.stream()), pausedAt);
  EXPECT_EQ(test::Control<QLabel>(app.form(), "MLengthLabel")->text(), label);

  QTest::mouseClick(test::Control<QToolButton>(app.form(), "Playbutton"), Qt::LeftButton);
  EXPECT_EQ(test::PlayerRoom(app.form()).PlaybuttonImageIndex(), 2);
  EXPECT_TRUE(app.Slot(0).Play);
  EXPECT_TRUE(
      test::PumpUntil([&] { return app.engine().ChannelGetPosition(app.stream()) > pausedAt; }));
  EXPECT_EQ(app.active(), ChannelActive::Playing);
  EXPECT_EQ(app.FileRequests(0), requests);
}

// Plays a list of two short tracks to its end. The first must hand over to the second without a
// click, and the second must stay current when it ends, since there is no row after it.
TEST(Player, NextAtEndAdvancesAndStopsAtTheLastRow) {
  PlayerApp app(test::Settings{{"next", "1"}});
  app.Search(QStringLiteral("short:2"), 2);  // 2 s and 3 s
  const size_t second = app.FileRequests(1);
  // With no row selected, "next" starts the first.
  QTest::mouseClick(test::Control<QToolButton>(app.form(), "NextBtn"), Qt::LeftButton);
  ASSERT_TRUE(app.WaitPlaying(0));
  // Nothing is clicked here, so row 1 can only start through auto-advance. The first track lasts 2
  // s, which leaves ample room within the 8 s limit.
  ASSERT_TRUE(app.WaitPlaying(1, 8s));
  EXPECT_EQ(app.RowIcon(0), 2);
  EXPECT_EQ(app.RowIcon(1), 5);
  // The end is recognised by the position reaching the length exactly; a stream that stops short
  // of its last byte would time out here.
  ASSERT_TRUE(test::PumpUntil(
      [&] {
        return app.engine().ChannelGetPosition(app.stream()) ==
               app.engine().ChannelGetLength(app.stream());
      },
      8s));
  // Gives a wrong further step, such as a wrap to row 0 or a second fetch of row 1, time to happen
  // before the checks below.
  test::PumpFor(500ms);
  EXPECT_EQ(app.form().State.OldMusic, 1);
  EXPECT_EQ(app.FileRequests(1), second + 1);
  EXPECT_TRUE(test::Control<QTimer>(app.form(), "PlayerLength")->isActive());
  EXPECT_EQ(test::Control<QLabel>(app.form(), "MLengthLabel")->text(),
            QStringLiteral("0:03\\0:03"));

  // After the last track the button offers play, and a press starts the
  // selected row (the last one) over, from the sound already fetched.
  EXPECT_EQ(test::PlayerRoom(app.form()).PlaybuttonImageIndex(), 0);
  EXPECT_FALSE(app.Slot(1).Play);
  QTest::mouseClick(test::Control<QToolButton>(app.form(), "Playbutton"), Qt::LeftButton);
  ASSERT_TRUE(app.WaitPlaying(1));
  // The track ended at 3 s, so a position below 2 s shows that it restarted from the beginning
  // instead of staying at its end.
  EXPECT_LT(app.seconds(), 2.0);
  EXPECT_EQ(test::PlayerRoom(app.form()).PlaybuttonImageIndex(), 2);
  EXPECT_EQ(app.FileRequests(1), second + 1);
}

// Clicks into the empty area under the rows with both values of "invert". Playing, downloading and
// the selection all have to stay as they were.
TEST(Player, ARightClickOnNoRowDoesNothing) {
  for (const char* invert : {"0", "1"}) {
    SCOPED_TRACE(std::string("invert=") + invert);
    PlayerApp app(test::Settings{{"invert", invert}, {"quest", "0"}, {"hide", "0"}});
    app.Search(QStringLiteral("short:3"), 3);
    const size_t before = app.FileRequests(0);
    QWidget* viewport = test::Control<QTreeWidget>(app.form(), "MusicView")->viewport();
    // Row 0 is made current first. A handler that fell back on the current row when there is none
    // under the pointer would then play or download row 0, and the checks below would catch it.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, app.rowCentre(0));
    // Below the last row, where the list is empty.
    const QPoint empty(viewport->width() / 2, viewport->height() - 5);
    ASSERT_EQ(test::Control<QTreeWidget>(app.form(), "MusicView")->itemAt(empty), nullptr);
    QTest::mousePress(viewport, Qt::RightButton, {}, empty);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, empty);
    test::PumpFor(500ms);
    EXPECT_EQ(app.form().State.OldMusic, -1);
    EXPECT_EQ(app.FileRequests(0), before);
    EXPECT_EQ(test::Control<QTreeWidget>(app.form(), "DownloadView")->topLevelItemCount(), 0);
    EXPECT_EQ(test::Control<QTreeWidget>(app.form(), "MusicView")->currentItem(), app.row(0));
  }
}

TEST(Player, DuringASearchOfSeveralPagesNextCountsTheRowsShown) {
  PlayerApp app(test::Settings{{"range", "9"}, {"length", "0"}});
  // The first page is in the table, the list still empty: next, clicked
  // then, has no row to start.
  bool clicked = false;
  // With an interval of 0 the timer fires on each pass of the event loop, so it can look in while
  // Search is still pumping and catch the short time between the first page and the filled list.
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (clicked || !test::SearchRoom(app.form()).Driver().Scanning() ||
        app.form().State.MusicCount == 0)
      return;
    // Set before the click, so that a timeout delivered while the click is being handled cannot
    // click a second time.
    clicked = true;
    QTest::mouseClick(test::Control<QToolButton>(app.form(), "NextBtn"), Qt::LeftButton);
  });
  probe.start(0);
  app.Search(QStringLiteral("n:250"), 250);
  probe.stop();
  // Without this check the test would also pass if the probe had missed its moment and nothing had
  // been clicked.
  ASSERT_TRUE(clicked);
  test::PumpFor(300ms);
  EXPECT_EQ(app.form().State.OldMusic, -1);
  EXPECT_TRUE(app.player().CurrentUrl().empty());
}

// Makes each file request fail and watches auto-advance walk down the list. Each row has to become
// current in turn and be asked for once, and the walk has to stop at the last row with the player
// in its failed state.
TEST(Player, DeadLinksAreSkippedOneRowPerTick) {
  PlayerApp app(test::Settings{{"next", "1"}});
  app.Search(QStringLiteral("short:5"), 5);
  std::vector<size_t> before;
  for (int i = 0; i < 5; ++i) before.push_back(app.FileRequests(i));
  // Switched on after the search, so the list itself loads normally and just the player's requests
  // run into the error.
  app.service.setFaults({"error-status"});

  app.player().Play(0);
  std::vector<int> seen{app.form().State.OldMusic};
  test::PumpUntil(
      [&] {
        // Notes the row each time it changes. Two rows skipped within one pass would leave a gap,
        // such as 0, 2, and fail the comparison with 0, 1, 2, 3, 4.
        if (seen.back() != app.form().State.OldMusic) seen.push_back(app.form().State.OldMusic);
        return seen.back() == 4;
      },
      5s);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
  // Leaves time for a retry of row 4 or a wrap to row 0, which would change the current row or
  // push a request count beyond one.
  test::PumpFor(400ms);
  EXPECT_EQ(app.form().State.OldMusic, 4);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(app.FileRequests(i), before[static_cast<size_t>(i)] + 1) << "row " << i;
  // A stream that could not be opened: no time, the play picture, and the
  // status bar says why nothing plays.
  EXPECT_EQ(test::Control<QLabel>(app.form(), "MLengthLabel")->text(),
            QStringLiteral("0:00\\0:00"));
  EXPECT_EQ(test::Control<QLabel>(app.form(), "StatusPanel1")->text().toStdString(),
            "Не удалось воспроизвести трек");
  EXPECT_EQ(test::PlayerRoom(app.form()).PlaybuttonImageIndex(), 0);
  EXPECT_EQ(test::Control<QSlider>(app.form(), "MusicProgress")->maximum(), 0);
  EXPECT_FALSE(test::Control<QSlider>(app.form(), "MusicProgress")->isEnabled());

  // Once the link works again, the play button starts the row anew.
  app.service.setFaults({});
  test::Control<QToolButton>(app.form(), "Playbutton")->click();
  EXPECT_TRUE(app.WaitPlaying(4));
  EXPECT_EQ(test::PlayerRoom(app.form()).PlaybuttonImageIndex(), 2);
}

TEST(Player, MuteAndUnmuteRestoreTheVolumeWithTheLoudestPicture) {
  PlayerApp app;
  TMainForm& form = app.form();
  QSlider* volume = test::Control<QSlider>(form, "VolumeTrackBar");
  EXPECT_EQ(test::PlayerRoom(form).VolumeBtnImageIndex(), 3);  // 100 at start

  // Both edges of each band: 1 to 29 gives picture 1, 30 to 59 picture 2, 60 to 100 picture 3.
  // Position 0 has picture 0 and is checked separately below.
  const std::pair<int, int> pictures[] = {{1, 1},  {29, 1}, {30, 2}, {59, 2},
                                          {60, 3}, {99, 3}, {100, 3}};
  for (const auto& [position, image] : pictures) {
    volume->setValue(position);
    EXPECT_EQ(test::PlayerRoom(form).VolumeBtnImageIndex(), image) << position;
  }

  // Dragged to 0 by hand, nothing saved yet: unmuting keeps 0.
  volume->setValue(0);
  EXPECT_EQ(test::PlayerRoom(form).VolumeBtnImageIndex(), 0);
  QTest::mouseClick(test::Control<QToolButton>(form, "VolumeBtn"), Qt::LeftButton);
  EXPECT_EQ(volume->value(), 0);
  // Picture 3 beside a slider at 0 shows that unmuting sets the loudest picture whatever level it
  // restores. The later unmute to 70 could not show this, as 70 lies in the band of picture 3
  // anyway.
  EXPECT_EQ(test::PlayerRoom(form).VolumeBtnImageIndex(), 3);

  volume->setValue(70);
  QTest::mouseClick(test::Control<QToolButton>(form, "VolumeBtn"), Qt::LeftButton);
  EXPECT_EQ(volume->value(), 0);
  EXPECT_EQ(test::PlayerRoom(form).VolumeBtnImageIndex(), 0);
  // The level before muting is kept apart from the slider, which now reads 0; the next click takes
  // 70 back from there.
  EXPECT_EQ(test::PlayerRoom(form).Playing().MuteVolume(), 70);
  QTest::mouseClick(test::Control<QToolButton>(form, "VolumeBtn"), Qt::LeftButton);
  EXPECT_EQ(volume->value(), 70);
  EXPECT_EQ(test::PlayerRoom(form).VolumeBtnImageIndex(), 3);
}

// The paced null output, keeping the loudest sample of all it rendered.
class LoudestSampleOutput : public AudioOutput {
 public:
  explicit LoudestSampleOutput(std::shared_ptr<std::atomic<int>> loudest)
      : loudest_(std::move(loudest)) {}
  // Passes the call on to the null output with a wrapped callback, which lets the engine fill the
  // buffer first and then measures it. The callback holds its own reference to the counter, so it
  // does not depend on this object staying alive.
  bool Open(int sampleRate, int channels, RenderFn render) override {
    return paced_->Open(
        sampleRate, channels,
        [loudest = loudest_, channels, render = std::move(render)](
            int16_t* samples, size_t frames, std::chrono::steady_clock::time_point at) {
          render(samples, frames, at);
          // The buffer holds one sample per channel in each frame, so 100 frames of stereo are 200
          // samples.
          for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) {
            // Taken as an int because -32768 has the absolute value 32768, which does not fit in
            // 16 bits.
            const int level = std::abs(static_cast<int>(samples[i]));
            // Reading and storing are two separate steps, so the maximum is exact as long as one
            // thread renders at a time.
            if (level > loudest->load()) loudest->store(level);
          }
        });
  }
  bool Start() override { return paced_->Start(); }
  void Stop() override { paced_->Stop(); }
  void Close() override { paced_->Close(); }

 private:
  // Shared with the test, which reads it while the output may still be rendering; hence the
  // atomic.
  std::shared_ptr<std::atomic<int>> loudest_;
  std::unique_ptr<AudioOutput> paced_ = MakeNullOutput();
};

// Starts two tracks in a row with the volume set to 0 and measures what reaches the output. A
// stream that begins at full volume and is turned down a moment later would be caught.
TEST(Player, AMutedPlayerLetsNothingOfANewStreamOut) {
  auto loudest = std::make_shared<std::atomic<int>>(0);
  PlayerApp app({{"volume", "0"}},
                [loudest] { return std::make_unique<LoudestSampleOutput>(loudest); });
  app.Search(QStringLiteral("n:2"), 2);
  // The window is slow to finish each start (the seek bar's new range is
  // set once the stream exists): whatever the stream plays meanwhile is heard.
  QSlider* seekBar = test::Control<QSlider>(app.form(), "MusicProgress");
  // The slot runs inside the call that changes the range, so whatever the start still has to do
  // after that call comes 200 ms late.
  QObject::connect(seekBar, &QSlider::rangeChanged, seekBar,
                   [] { std::this_thread::sleep_for(200ms); });
  QWidget* rows = test::Control<QTreeWidget>(app.form(), "MusicView")->viewport();
  // The first row starts from silence, the second replaces a stream that is still playing; both
  // ways have to stay mute.
  for (int row : {0, 1}) {
    QTest::mouseClick(rows, Qt::RightButton, {}, app.rowCentre(row));
    ASSERT_TRUE(app.WaitPlaying(row)) << row;
    // Half a second of the track rendered: the tones are loud from the start.
    ASSERT_TRUE(test::PumpUntil([&] { return app.seconds() > 0.5; }, 10s)) << row;
    // The maximum is not reset between rows, so a single nonzero sample at any time since the
    // start makes this fail.
    EXPECT_EQ(loudest->load(), 0) << row;
  }
}

TEST(Player, TheLongestTimeLabelFitsItsPlace) {
  PlayerApp app;
  QLabel* label = test::Control<QLabel>(app.form(), "MLengthLabel");
  // Ten hours is the longest track the service lists; every digit as wide
  // as the widest.
  for (const char* text : {"600:00\\600:00", "888:88\\888:88", "61:20\\62:05"}) {
    // Set and measured without returning to the event loop, so no timer can put another text in
    // between.
    label->setText(QString::fromLatin1(text));
    const QRect used =
        label->fontMetrics().boundingRect(label->contentsRect(), label->alignment(), label->text());
    EXPECT_TRUE(label->contentsRect().contains(used))
        << text << ": " << used.width() << " of " << label->contentsRect().width();
    EXPECT_LE(label->geometry().right(), app.form().width() - 8) << text;
  }
}

// The first window is muted at 70 and closed, and its settings file is checked. The second is
// given the same two values as its settings and has to come up muted and return to 70.
TEST(Player, MutedAtTheEndUnmutesToTheLevelBeforeAtTheNextStart) {
  std::string saved;
  {
    PlayerApp app;
    test::Control<QSlider>(app.form(), "VolumeTrackBar")->setValue(70);
    QTest::mouseClick(test::Control<QToolButton>(app.form(), "VolumeBtn"), Qt::LeftButton);
    app.form().close();
    // Read inside the block, after closing has written the settings and while the harness that
    // supplies the path still exists. The block also ends the first application before the second
    // begins.
    saved = test::ReadFile(app.harness->settingsFile());
  }
  // The line breaks on both sides make this match a whole line, so neither a longer key ending in
  // "volume" nor a value such as 05 would pass.
  EXPECT_NE(saved.find("\r\nvolume=0\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\r\nmute=70\r\n"), std::string::npos) << saved;

  PlayerApp next(test::Settings{{"volume", "0"}, {"mute", "70"}});
  QSlider* volume = test::Control<QSlider>(next.form(), "VolumeTrackBar");
  EXPECT_EQ(volume->value(), 0);
  EXPECT_EQ(test::PlayerRoom(next.form()).VolumeBtnImageIndex(), 0);
  QTest::mouseClick(test::Control<QToolButton>(next.form(), "VolumeBtn"), Qt::LeftButton);
  EXPECT_EQ(volume->value(), 70);
}

TEST(Player, TimeLabelRoundsHalvesToEvenAndTheSeekBarCoversTheTrack) {
  PlayerApp app;
  app.Search(QStringLiteral("n:1/dur:30"), 1);
  app.Select(0);
  QTest::mouseClick(test::Control<QToolButton>(app.form(), "Playbutton"), Qt::LeftButton);
  ASSERT_TRUE(app.WaitPlaying(0));
  EXPECT_EQ(test::Control<QLabel>(app.form(), "StatusPanel1")->text().toStdString(),
            app.Slot(0).Name);
  QTest::mouseClick(test::Control<QToolButton>(app.form(), "Playbutton"),
                    Qt::LeftButton);  // paused: the position holds still
  ASSERT_EQ(app.active(), ChannelActive::Paused);

  // The positions are 441000 bytes, or 2.5 s, and 617400 bytes, or 3.5 s. Rounding halves to even
  // gives 2 and 4; rounding them up would show 0:03 for the first, and cutting them off 0:03 for
  // the second.
  const std::pair<int64_t, const char*> labels[] = {{5 * test::kBytesPerSecond / 2, "0:02\\0:30"},
                                                    {7 * test::kBytesPerSecond / 2, "0:04\\0:30"}};
  for (const auto& [bytes, text] : labels) {
    // Moves the stream directly in the engine, past the window, so the label has to pick up the
    // new position by itself.
    ASSERT_TRUE(app.engine().ChannelSetPosition(app.stream(), bytes));
    const QString shown = QString::fromLatin1(text);
    EXPECT_TRUE(test::PumpUntil(
        [&] { return test::Control<QLabel>(app.form(), "MLengthLabel")->text() == shown; }, 2s))
        << text << " shows "
        << test::Control<QLabel>(app.form(), "MLengthLabel")->text().toStdString();
  }

  // A release at the middle: half the length, in whole steps of 10000 bytes.
  QSlider* bar = test::Control<QSlider>(app.form(), "MusicProgress");
  const int64_t length = app.engine().ChannelGetLength(app.stream());
  // One step of the bar is 10000 bytes and the remainder is dropped: 30 s at 176400 bytes a second
  // are 5292000 bytes, which gives a maximum of 529.
  ASSERT_EQ(bar->maximum(), length / 10000);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
  const int64_t position = app.engine().ChannelGetPosition(app.stream());
  EXPECT_EQ(position % 10000, 0);
  EXPECT_LE(position, length / 2);
  // The pixel in the middle need not fall exactly on half, so almost two steps below it are
  // allowed. For 5292000 bytes, half is 2646000, and 2630000 and 2640000 both pass.
  EXPECT_GT(position, length / 2 - 20000);
  // Lets the regular updates run, which must leave the bar on the step that was chosen and not
  // pull it back.
  test::PumpFor(300ms);
  EXPECT_EQ(bar->value(), position / 10000);
}

TEST(Player, ReplacedStreamIsFreedAndTheGaugeFollowsTheDownload) {
  PlayerApp app;
  app.Search(QStringLiteral("n:2/dur:20,21/kbps:320"), 2);
  app.service.setFaults({"slow"});  // 800 kB at 256 KiB/s: about three seconds
  app.player().Play(0);
  // Kept so that the old handle can still be asked about after row 1 has replaced its stream.
  const HSTREAM first = app.stream();
  ASSERT_NE(first, 0u);
  ASSERT_TRUE(test::PumpUntil(
      [&] { return test::Control<QProgressBar>(app.form(), "OnlineLoadGauge")->isVisible(); }, 2s));
  EXPECT_FALSE(test::Control<QLabel>(app.form(), "WebLabel")->isVisible());

  app.player().Play(1);
  ASSERT_TRUE(app.WaitPlaying(1));
  // The engine answers -1 for a handle it no longer knows, which is how the test sees that the
  // first stream was freed.
  EXPECT_EQ(app.engine().StreamGetFilePosition(first, FilePosition::Buffer), -1);
  EXPECT_EQ(app.engine().ChannelGetLength(first), -1);
  EXPECT_FALSE(app.Slot(0).Play);

  ASSERT_TRUE(test::PumpUntil(
      [&] { return test::Control<QProgressBar>(app.form(), "OnlineLoadGauge")->isVisible(); }, 2s));
  // Read while the download is still running; the final check compares against it to show that the
  // gauge really moved.
  const int early = test::Control<QProgressBar>(app.form(), "OnlineLoadGauge")->value();
  EXPECT_LT(early, test::Control<QProgressBar>(app.form(), "OnlineLoadGauge")->maximum());
  // The timer stops when the download is complete. From then on the gauge gives its place back to
  // the label it had hidden, but keeps its full value.
  ASSERT_TRUE(test::PumpUntil(
      [&] { return !test::Control<QTimer>(app.form(), "OnlineLoad")->isActive(); }, 15s));
  EXPECT_FALSE(test::Control<QProgressBar>(app.form(), "OnlineLoadGauge")->isVisible());
  EXPECT_TRUE(test::Control<QLabel>(app.form(), "WebLabel")->isVisible());
  EXPECT_EQ(test::Control<QProgressBar>(app.form(), "OnlineLoadGauge")->value(),
            test::Control<QProgressBar>(app.form(), "OnlineLoadGauge")->maximum());
  EXPECT_GT(test::Control<QProgressBar>(app.form(), "OnlineLoadGauge")->value(), early);
}

// Pauses a track and then replaces the list twice, once with a list that contains the track and
// once with one that does not. Row numbers change meaning with each search, so the current row has
// to be found again by address.
TEST(Player, AfterANewSearchTheCurrentTrackIsKnownByItsAddress) {
  PlayerApp app;
  app.Search(QStringLiteral("short:5"), 5);
  app.Select(2);
  QTest::mouseClick(test::Control<QToolButton>(app.form(), "Playbutton"), Qt::LeftButton);
  ASSERT_TRUE(app.WaitPlaying(2));
  QTest::mouseClick(test::Control<QToolButton>(app.form(), "Playbutton"),
                    Qt::LeftButton);  // paused, so it cannot end meanwhile
  ASSERT_EQ(app.active(), ChannelActive::Paused);
  const std::string current = app.Slot(2).Url;
  const HSTREAM stream = app.stream();

  // A list that holds the current track on its first row: that row is
  // marked, and its play button resumes the track.
  const std::string name = app.Slot(2).Name;
  // The name has the form "artist - title"; skipping the three characters of the separator leaves
  // the title, which narrows the next search to this one track.
  const QString title = QString::fromStdString(name.substr(name.find(" - ") + 3));
  app.Search(QStringLiteral("short:5/") + title, 1);
  ASSERT_EQ(app.Slot(0).Url, current);
  test::PumpFor(250ms);
  EXPECT_EQ(app.RowIcon(0), 5);
  // The same track has moved from row 2 to row 0, and the index has to move with it.
  EXPECT_EQ(app.form().State.OldMusic, 0);
  // Counted anew, since the second search may have probed the same file again.
  size_t requests = app.FileRequests(0);
  app.Select(0);
  QTest::mouseClick(test::Control<QToolButton>(app.form(), "Playbutton"), Qt::LeftButton);
  EXPECT_TRUE(test::PumpUntil([&] { return app.active() == ChannelActive::Playing; }, 2s));
  // The same handle and an unchanged request count together show a resume and not a fresh start.
  EXPECT_EQ(app.stream(), stream);
  EXPECT_EQ(app.FileRequests(0), requests);
  QTest::mouseClick(test::Control<QToolButton>(app.form(), "Playbutton"), Qt::LeftButton);
  ASSERT_EQ(app.active(), ChannelActive::Paused);

  // A list of other tracks: row 2 is another track, and the play button
  // there starts it rather than resuming the old one.
  app.Search(QStringLiteral("n:4"), 4);
  ASSERT_NE(app.Slot(2).Url, current);
  test::PumpFor(250ms);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(app.RowIcon(i), 2) << i;
  // No row holds the current track now. Had the index stayed at 2, the play button on row 2 would
  // have taken the new track for the paused one and resumed the wrong sound.
  EXPECT_EQ(app.form().State.OldMusic, -1);
  requests = app.FileRequests(2);
  app.Select(2);
  QTest::mouseClick(test::Control<QToolButton>(app.form(), "Playbutton"), Qt::LeftButton);
  ASSERT_TRUE(app.WaitPlaying(2));
  EXPECT_NE(app.stream(), stream);
  EXPECT_EQ(app.FileRequests(2), requests + 1);
  EXPECT_EQ(test::Control<QLabel>(app.form(), "StatusPanel1")->text().toStdString(),
            app.Slot(2).Name);
  EXPECT_EQ(app.RowIcon(2), 5);
}

// Sends clicks and double clicks of three other buttons to row 1 while row 0 is selected, so a
// change of selection, a start or a download would each be visible.
TEST(Player, MiddleAndExtraButtonsLeaveTheListAlone) {
  PlayerApp app(test::Settings{{"quest", "0"}});
  app.Search(QStringLiteral("short:5"), 5);
  app.Select(0);
  const size_t before = app.FileRequests(1);
  QWidget* viewport = test::Control<QTreeWidget>(app.form(), "MusicView")->viewport();
  for (const Qt::MouseButton button : {Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton}) {
    SCOPED_TRACE(static_cast<int>(button));
    // A press and release, then a double click, as the window system sends them.
    QTest::mouseClick(viewport, button, {}, app.rowCentre(1));
    QTest::mouseDClick(viewport, button, {}, app.rowCentre(1));
    QTest::mouseRelease(viewport, button, {}, app.rowCentre(1));
  }
  // Nothing to wait for: whatever they might start would have begun by now.
  test::PumpFor(600ms);
  EXPECT_EQ(test::Control<QTreeWidget>(app.form(), "MusicView")->currentItem(), app.row(0));
  EXPECT_EQ(app.form().State.OldMusic, -1);
  EXPECT_EQ(app.stream(), 0u);
  EXPECT_EQ(test::Control<QTreeWidget>(app.form(), "DownloadView")->topLevelItemCount(), 0);
  EXPECT_EQ(app.FileRequests(1), before);
}

}  // namespace
}  // namespace kalvora
