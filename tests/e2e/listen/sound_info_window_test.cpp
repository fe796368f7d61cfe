// The size and bitrate columns of the result list, filled by the probers of
// a search against the demo service.
#include <gtest/gtest.h>

#include <QTreeWidget>
#include <set>
#include <tuple>
#include <vector>

#include "app/ui/MainForm.h"
#include "base/TimeText.h"
#include "listen/core/SoundInfoThreads.h"
#include "listen/core/TrackDetails.h"
#include "listen/ui/SoundInfoControl.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/e2e/support/Controls.h"
#include "tests/support/CannedHttpServer.h"
#include "tests/support/DemoService.h"
#include "tests/support/DemoTracks.h"
#include "tests/support/EventWait.h"
#include "tests/support/PlainHttp.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;

using test::AppHarness;
using test::DemoService;
using test::DemoTrack;

// Drives the probers that fill the size and bitrate cells of the track list, and checks the cells
// against what the serving side announces. ShowFound puts a search's outcome straight into
// State.MusicTable and the tree, StartSoundInfo sets the probers off, and the tests that read
// cells first pump events until SoundInfoRunning is back at 0. A track's table slot and list row
// must share one index, since the checks match them by it. Two tests hold answers back at a canned
// server, to catch a new search and a closing window with five probes in flight.
constexpr int kSizeColumn = 2;
constexpr int kBitrateColumn = 3;

// The rows a search leaves before it starts the probers: table slots and
// list rows with the placeholders.
void ShowFound(TMainForm& form, const std::vector<DemoTrack>& tracks) {
  test::Control<QTreeWidget>(form, "MusicView")->clear();
  for (size_t i = 0; i < tracks.size(); ++i) {
    TMusic& music = form.State.MusicTable[i];
    music.Url = tracks[i].url;
    music.Name = "Track " + std::to_string(i);
    music.Length = tracks[i].length;
    auto* row = new QTreeWidgetItem({QString::fromStdString(music.Name),
                                     QString::fromStdString(SecToTime(music.Length)),
                                     QStringLiteral("-.-- MB"), QStringLiteral("--- Kb/s")});
    test::Control<QTreeWidget>(form, "MusicView")->addTopLevelItem(row);
  }
  // Set last, once the slots below it are filled. This function leaves slots past the count as
  // they were: 30 tracks after 40 do not touch slots 30 to 39.
  form.State.MusicCount = static_cast<int32_t>(tracks.size());
}

test::HarnessOptions ServiceOptions(const DemoService& service) {
  test::HarnessOptions options;
  options.hostPort = service.hostPort();
  return options;
}

// Asks the file's own server for the headers alone and reads content-length. A missing header
// gives -1, while a value that is no number or too big for int makes std::stoi throw.
int32_t AnnouncedSize(const std::string& url) {
  test::HttpRequest get;
  get.url = url;
  get.headersOnly = true;
  return std::stoi(test::httpRequest(get).header("content-length").value_or("-1"));
}

using CellTexts = std::pair<std::string, std::string>;  // size, bitrate

CellTexts Cells(const TMainForm& form, int row) {
  const QTreeWidgetItem* item = test::Control<QTreeWidget>(form, "MusicView")->topLevelItem(row);
  return {item->text(kSizeColumn).toStdString(), item->text(kBitrateColumn).toStdString()};
}

// The texts come from parsMusicSize and parsMusicBitrate, so the comparison is about the right
// value reaching the right row, not about the format. Each call sends a request of its own, so 300
// rows mean 300 more requests.
CellTexts Expected(const DemoTrack& track) {
  return {parsMusicSize(AnnouncedSize(track.url)), parsMusicBitrate(track.kbps)};
}

TEST(SoundInfoWindow, EveryRowOfA300TrackSearchGetsSizeAndBitrate) {
  DemoService service;
  const auto tracks = test::demoTracks(service, "n:300", 300);
  AppHarness app(ServiceOptions(service));
  TMainForm& form = app.main();

  ShowFound(form, tracks);
  test::PlayerRoom(form).SoundInfo().StartSoundInfo();
  ASSERT_TRUE(test::PumpUntil([&] { return form.State.SoundInfoRunning.load() == 0; }, 60s));

  for (int row = 0; row < 300; ++row) {
    EXPECT_EQ(Cells(form, row), Expected(tracks[static_cast<size_t>(row)])) << row;
  }
}

TEST(SoundInfoWindow, NewSearchStopsTheSlowSearchsProbers) {
  // The first search's file server takes the probes and answers none of them
  // until the second search is under way.
  std::map<std::string, std::string> answers;
  std::set<std::string> held;
  std::vector<DemoTrack> slow;
  for (int i = 0; i < 40; ++i) {
    const std::string path = "/slow" + std::to_string(i) + ".mp3";
    // A size of its own for the slow tracks, so that an old answer let through shows up in the
    // cells as the text for 7777777 bytes.
    answers[path] = "HTTP/1.1 200 OK\r\nContent-Length: 7777777\r\n\r\n";
    held.insert(path);
  }
  test::CannedHttpServer server(answers, held);
  for (int i = 0; i < 40; ++i)
    slow.push_back({server.Url("/slow" + std::to_string(i) + ".mp3"), 200, 0});

  DemoService service;
  const auto fresh = test::demoTracks(service, "n:30", 30);
  AppHarness app(ServiceOptions(service));
  TMainForm& form = app.main();

  ShowFound(form, slow);
  test::PlayerRoom(form).SoundInfo().StartSoundInfo();
  // Five of the forty requests hang at the server at this point, so the new search begins with old
  // probes really in flight.
  ASSERT_TRUE(test::PumpUntil([&] { return server.Waiting() == 5; }, 20s));
  ASSERT_NE(form.State.SoundInfoRunning.load(), 0);

  // Every cell text written from the moment the new search begins.
  std::vector<std::tuple<int, int, std::string>> written;
  QObject::connect(test::Control<QTreeWidget>(form, "MusicView")->model(),
                   &QAbstractItemModel::dataChanged, test::Control<QTreeWidget>(form, "MusicView"),
                   [&](const QModelIndex& from, const QModelIndex& to) {
                     for (int row = from.row(); row <= to.row(); ++row) {
                       for (int column = from.column(); column <= to.column(); ++column) {
                         // The text is copied when the signal comes, so an old value counts even
                         // if a right one replaces it a moment later. A look at the final cells
                         // alone would miss that.
                         written.emplace_back(row, column,
                                              test::Control<QTreeWidget>(form, "MusicView")
                                                  ->topLevelItem(row)
                                                  ->text(column)
                                                  .toStdString());
                       }
                     }
                   });

  // The new search, as the search driver runs it.
  test::PlayerRoom(form).SoundInfo().TerminateGetSoundInfo();
  // The new tracks take over slots and rows 0 to 29 of the slow ones, so an old answer for row 3
  // would have a valid new row 3 to land in. That is why the release comes after this call.
  ShowFound(form, fresh);
  server.Release();  // the old answers arrive now
  test::PlayerRoom(form).SoundInfo().StartSoundInfo();
  ASSERT_TRUE(test::PumpUntil([&] { return form.State.SoundInfoRunning.load() == 0; }, 30s));
  test::PumpFor(200ms);

  std::vector<CellTexts> expected;
  for (const DemoTrack& track : fresh) expected.push_back(Expected(track));
  for (const auto& [row, column, text] : written) {
    if (column != kSizeColumn && column != kBitrateColumn) continue;
    const auto& [size, bitrate] = expected[static_cast<size_t>(row)];
    EXPECT_EQ(text, column == kSizeColumn ? size : bitrate)
        << "row " << row << " column " << column;
  }
  for (int row = 0; row < 30; ++row) {
    EXPECT_EQ(Cells(form, row), expected[static_cast<size_t>(row)]) << row;
    EXPECT_EQ(form.State.MusicTable[static_cast<size_t>(row)].Size.load(),
              AnnouncedSize(fresh[static_cast<size_t>(row)].url))
        << row;
  }
}

TEST(SoundInfoWindow, ClosingWithProbersWaitingEndsThem) {
  std::map<std::string, std::string> answers;
  std::set<std::string> held;
  for (int i = 0; i < 10; ++i) {
    const std::string path = "/wait" + std::to_string(i) + ".mp3";
    answers[path] = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n";
    held.insert(path);
  }
  // Lives to the end of the test and is never told to release an answer, so the probers cannot end
  // by being answered.
  test::CannedHttpServer server(answers, held);
  std::vector<DemoTrack> waiting;
  for (int i = 0; i < 10; ++i)
    waiting.push_back({server.Url("/wait" + std::to_string(i) + ".mp3"), 200, 0});

  // Declared outside the block so that the shared pointers keep the links alive for the check
  // after the windows are destroyed.
  std::vector<std::shared_ptr<ProbeLink>> probers;
  {
    AppHarness app;
    TMainForm& form = app.main();
    ShowFound(form, waiting);
    test::PlayerRoom(form).SoundInfo().StartSoundInfo();
    ASSERT_TRUE(test::PumpUntil([&] { return server.Waiting() == 5; }, 20s));
    for (const auto& slot : test::PlayerRoom(form).SoundInfo().Threads().Slots())
      probers.push_back(slot.Link);
    form.close();
  }
  // The windows are gone; so are the probers, though no answer ever came.
  for (const auto& prober : probers) EXPECT_FALSE(prober->Running());
}

}  // namespace
}  // namespace kalvora
