// The five probers against the demo service, a queue standing in for the
// user-interface thread.
#include <gtest/gtest.h>

#include <set>

#include "listen/core/TrackDetails.h"
#include "tests/support/DemoService.h"
#include "tests/support/PlainHttp.h"
#include "tests/unit/listen/SoundInfoFixture.h"

namespace kalvora {
namespace {

using test::DemoService;
using test::SoundInfoFixture;

// The Content-Length the service announces for `url`, read by a plain GET
// that hangs up after the head.
int32_t AnnouncedSize(const std::string& url) {
  test::HttpRequest get;
  get.url = url;
  get.headersOnly = true;
  const test::HttpReply reply = test::httpRequest(get);
  return std::stoi(reply.header("content-length").value_or("-1"));
}

TEST(SoundInfoDemo, EveryRowGetsTheServedSizeAndBitrate) {
  DemoService service;
  // 23 rows: four ranges of 4 and a fifth of 7.
  const auto tracks = test::demoTracks(service, "n:23", 23);
  SoundInfoFixture probe;
  probe.Fill(tracks, 23);

  probe.threads->StartSoundInfo();
  EXPECT_EQ(probe.state->SoundInfoRunning, 5);
  ASSERT_TRUE(probe.RunUntilDone());

  for (int row = 0; row < 23; ++row) {
    const test::DemoTrack& track = tracks[static_cast<size_t>(row)];
    const TMusic& music = probe.state->MusicTable[static_cast<size_t>(row)];
    const int32_t size = AnnouncedSize(track.url);
    EXPECT_EQ(music.Size, size) << row;
    // The estimate snaps back to the bitrate the file was made at.
    EXPECT_EQ(music.Bitrate, track.kbps) << row << " " << track.url;
    EXPECT_EQ(probe.cells[row],
              std::make_pair(parsMusicSize(size), std::to_string(track.kbps) + " Kb/s"))
        << row;
  }
  EXPECT_EQ(probe.state->MusicTable[23].Size, SoundInfoFixture::kUntouched);
  // The announced size is what the file really holds.
  EXPECT_EQ(static_cast<int32_t>(test::httpGet(tracks[22].url).body.size()),
            probe.state->MusicTable[22].Size.load());
}

TEST(SoundInfoDemo, RangesSplitTheRowsAmongFive) {
  DemoService service;
  const auto tracks = test::demoTracks(service, "n:7", 7);
  using Ranges = std::array<std::pair<int32_t, int32_t>, 5>;
  const std::pair<int, Ranges> cases[] = {
      {0, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
      {3, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 3}}}},
      {4, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 4}}}},
      {7, {{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 7}}}},
  };
  for (const auto& [count, ranges] : cases) {
    SoundInfoFixture probe;
    probe.Fill(tracks, count);
    probe.threads->StartSoundInfo();
    Ranges started;
    for (size_t i = 0; i < 5; ++i) {
      started[i] = {probe.threads->Slots()[i].StartMusic, probe.threads->Slots()[i].EndMusic};
    }
    EXPECT_EQ(started, ranges) << count << " rows";
    ASSERT_TRUE(probe.RunUntilDone()) << count << " rows";

    std::set<int> shown;
    for (const auto& [row, texts] : probe.cells) shown.insert(row);
    std::set<int> expected;
    for (int row = 0; row < count; ++row) expected.insert(row);
    EXPECT_EQ(shown, expected) << count << " rows";
    EXPECT_EQ(probe.state->MusicTable[static_cast<size_t>(count)].Size,
              SoundInfoFixture::kUntouched);
  }
}

TEST(SoundInfoDemo, FileFaults) {
  DemoService service;
  const auto tracks = test::demoTracks(service, "n:6", 6);
  struct Case {
    const char* fault;
    int32_t size;  // -1: the length a plain GET is announced under the fault
    std::string sizeText, bitrateText;
  };
  const Case cases[] = {
      // An error page still gives its own length.
      {"error-status", -1, "", ""},
      // No size learnt: the row keeps its placeholders.
      {"no-content-length", 0, "-.-- MB", "--- Kb/s"},
      // The head comes at once and the body never: the probe does not wait for it.
      {"stall", -1, "", ""},
  };
  for (const Case& c : cases) {
    service.setFaults({c.fault});
    const int32_t size = c.size >= 0 ? c.size : AnnouncedSize(tracks[0].url);
    ASSERT_GE(size, 0) << c.fault;
    SoundInfoFixture probe;
    probe.Fill(tracks, 6);
    probe.threads->StartSoundInfo();
    ASSERT_TRUE(probe.RunUntilDone(20000)) << c.fault;
    const TMusic& music = probe.state->MusicTable[0];
    EXPECT_EQ(music.Size, size) << c.fault;
    EXPECT_EQ(music.Bitrate, GetMusicBitrate(size, tracks[0].length)) << c.fault;
    if (!c.sizeText.empty()) {
      EXPECT_EQ(probe.cells[0], std::make_pair(c.sizeText, c.bitrateText)) << c.fault;
    }
    EXPECT_EQ(probe.cells.size(), 6u) << c.fault;
  }
}

TEST(SoundInfoDemo, HungProbeGivesZeroAndTheRestOfItsRangeFills) {
  DemoService service({"--fault", "hung-probe"});
  // Ten rows, five ranges of two: the first row's probe (track 10001) gets
  // no answer, the row after it is in the same range.
  const auto tracks = test::demoTracks(service, "n:10", 10);
  SoundInfoFixture probe;
  probe.Fill(tracks, 10);
  probe.threads->StartSoundInfo();
  ASSERT_TRUE(probe.RunUntilDone(20000));

  EXPECT_EQ(probe.state->MusicTable[0].Size, 0);
  EXPECT_EQ(probe.cells[0], std::make_pair(std::string("-.-- MB"), std::string("--- Kb/s")));
  for (int row = 1; row < 10; ++row) {
    const test::DemoTrack& track = tracks[static_cast<size_t>(row)];
    EXPECT_EQ(probe.state->MusicTable[static_cast<size_t>(row)].Size, AnnouncedSize(track.url))
        << row;
    EXPECT_EQ(probe.cells[row].second, std::to_string(track.kbps) + " Kb/s") << row;
  }
  // The probe of the first row was asked and left unanswered.
  EXPECT_EQ(service.requests(tracks[0].url.substr(tracks[0].url.find("/cs"))).size(), 1u);
}

}  // namespace
}  // namespace kalvora
