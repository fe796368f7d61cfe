/*
 * Tests how a snapshot of the player becomes the properties that desktop media controls see
 * through MPRIS, and how volumes and seeks coming from them are brought into range. Several tests
 * start from Playing(), change a few fields and check what MprisPropertiesFor makes of them, or
 * which property names ChangedMprisProperties finds between two results. All of it works on plain
 * values, without a bus connection.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>

#include "app/core/MprisState.h"

namespace kalvora {
namespace {

constexpr char kApp[] = "/io/github/kalvora/Kalvora";
constexpr char kUrl[] = "http://files.example/7/track.mp3";

// The middle of three rows is playing, so every flag is true and a test that changes one thing
// sees just the flags that depend on it.
PlayerSnapshot Playing() {
  PlayerSnapshot p;
  p.url = kUrl;
  p.title = "Artist - Song";
  p.activity = PlayerActivity::Playing;
  p.lengthSeconds = 40.5;
  p.currentRow = 1;
  p.selectedRow = 1;
  p.rowCount = 3;
  p.volume = 80;
  return p;
}

TEST(MprisState, StatusAndFlagsFollowThePlayersButtons) {
  // The last four numbers of a snapshot are current row, selected row, row count and volume, with
  // -1 for no row. Next and previous go by the selected row: row 2 of 3 has no next, and -1 has a
  // next but no previous. Pausing needs a playing track and a selected row. Seeking goes by the
  // length: 40.5 allows it even after the end, 0 and -1 do not.
  const struct {
    const char* name;
    PlayerSnapshot player;
    const char* status;
    bool canPlay, canPause, canGoNext, canGoPrevious, canSeek;
  } cases[] = {
      {"nothing listed", PlayerSnapshot{}, "Stopped", false, false, false, false, false},
      {"rows, none selected",
       {"", "", PlayerActivity::Stopped, 0, -1, -1, 3, 100},
       "Stopped",
       false,
       false,
       true,
       false,
       false},
      {"first row selected",
       {"", "", PlayerActivity::Stopped, 0, -1, 0, 3, 100},
       "Stopped",
       true,
       false,
       true,
       false,
       false},
      {"middle row playing", Playing(), "Playing", true, true, true, true, true},
      {"last row selected",
       {kUrl, "t", PlayerActivity::Playing, 40.5, 1, 2, 3, 100},
       "Playing",
       true,
       true,
       false,
       true,
       true},
      {"paused",
       {kUrl, "t", PlayerActivity::Paused, 40.5, 1, 1, 3, 100},
       "Paused",
       true,
       false,
       true,
       true,
       true},
      // The track plays on from a list a new search replaced: the play
      // button cannot reach it, so it cannot be paused from here.
      {"playing, no longer listed",
       {kUrl, "t", PlayerActivity::Playing, 40.5, -1, -1, 2, 100},
       "Playing",
       false,
       false,
       true,
       false,
       true},
      {"ended",
       {kUrl, "t", PlayerActivity::Stopped, 40.5, 1, 1, 3, 100},
       "Stopped",
       true,
       false,
       true,
       true,
       true},
      {"length not known yet",
       {kUrl, "t", PlayerActivity::Playing, 0, 1, 1, 3, 100},
       "Playing",
       true,
       true,
       true,
       true,
       false},
      {"dead link",
       {kUrl, "t", PlayerActivity::Stopped, -1, 0, 0, 1, 100},
       "Stopped",
       true,
       false,
       false,
       false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MprisProperties p = MprisPropertiesFor(c.player, kApp);
    EXPECT_EQ(p.playbackStatus, c.status);
    EXPECT_EQ(p.canPlay, c.canPlay);
    EXPECT_EQ(p.canPause, c.canPause);
    EXPECT_EQ(p.canGoNext, c.canGoNext);
    EXPECT_EQ(p.canGoPrevious, c.canGoPrevious);
    EXPECT_EQ(p.canSeek, c.canSeek);
  }
}

TEST(MprisState, MetadataNamesTheCurrentTrack) {
  const MprisProperties p = MprisPropertiesFor(Playing(), kApp);
  EXPECT_EQ(p.metadata.artist, "Artist");
  EXPECT_EQ(p.metadata.title, "Song");
  EXPECT_EQ(p.metadata.url, kUrl);
  // MPRIS counts time in microseconds: 40.5 s * 1,000,000.
  EXPECT_EQ(p.metadata.lengthMicroseconds, 40'500'000);
  EXPECT_EQ(p.metadata.trackId, MprisTrackId(kApp, kUrl));
  EXPECT_DOUBLE_EQ(p.volume, 0.8);

  const MprisProperties none = MprisPropertiesFor(PlayerSnapshot{}, kApp);
  // Apart from the track id, an empty player's metadata is all defaults.
  MprisTrack noTrack;
  noTrack.trackId = kMprisNoTrack;
  EXPECT_EQ(none.metadata, noTrack);

  // The name splits at its first " - ", as the file's tag does.
  const std::pair<std::string, std::pair<std::string, std::string>> names[] = {
      {"Rock & Roll Union - Live - 1999", {"Rock & Roll Union", "Live - 1999"}},
      {"No artist", {"", "No artist"}},
      {"Artist-Song", {"", "Artist-Song"}},
  };
  // Only a hyphen with blanks on both sides splits. Without one the whole name is the title and
  // the artist stays empty.
  for (const auto& [name, parts] : names) {
    PlayerSnapshot player = Playing();
    player.title = name;
    const MprisTrack track = MprisPropertiesFor(player, kApp).metadata;
    EXPECT_EQ(std::pair(track.artist, track.title), parts) << name;
  }
}

TEST(MprisState, TrackIdsArePathsStablePerAddress) {
  const std::string app = AppObjectPath("io.github.kalvora.Kalvora");
  EXPECT_EQ(app, "/io/github/kalvora/Kalvora");
  const std::string a = MprisTrackId(app, kUrl);
  EXPECT_EQ(a, MprisTrackId(app, kUrl));
  EXPECT_NE(a, MprisTrackId(app, "http://files.example/7/other.mp3"));
  EXPECT_EQ(MprisTrackId(app, ""), kMprisNoTrack);
  // An object path: elements of [A-Za-z0-9_] only, none starting empty.
  ASSERT_EQ(a.rfind(app + "/track/", 0), 0u) << a;
  // The 7 is the length of "/track/", so the loop sees just the part made from the address, whose
  // own ":", "/" and "." may not stand in a path element.
  for (const char c : a.substr(app.size() + 7))
    EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_') << a;
}

TEST(MprisState, ChangesAreNamedOncePerProperty) {
  const MprisProperties before = MprisPropertiesFor(Playing(), kApp);
  EXPECT_TRUE(ChangedMprisProperties(before, before).empty());

  // CanPlay is true before and after, so it is not named; CanPause is, since a paused track cannot
  // be paused again.
  PlayerSnapshot paused = Playing();
  paused.activity = PlayerActivity::Paused;
  EXPECT_EQ(ChangedMprisProperties(before, MprisPropertiesFor(paused, kApp)),
            (std::vector<std::string>{"PlaybackStatus", "CanPause"}));

  PlayerSnapshot next = Playing();
  next.url = "http://files.example/8/next.mp3";
  next.title = "Next";
  // Row 2 is the last of three, so CanGoNext turns false while CanGoPrevious stays true. Title,
  // address and track id all change, yet they are named once, as Metadata.
  next.currentRow = next.selectedRow = 2;
  EXPECT_EQ(ChangedMprisProperties(before, MprisPropertiesFor(next, kApp)),
            (std::vector<std::string>{"Metadata", "CanGoNext"}));

  PlayerSnapshot quieter = Playing();
  quieter.volume = 50;
  EXPECT_EQ(ChangedMprisProperties(before, MprisPropertiesFor(quieter, kApp)),
            (std::vector<std::string>{"Volume"}));
}

TEST(MprisState, VolumeMapsOntoTheTrackBar) {
  // Positions are rounded to the nearest, not cut off: 0.006 is 0.6 of a step and gives 1. NaN
  // needs care of its own, as it fails every comparison of a range check and converting it to an
  // integer is undefined.
  const struct {
    double volume;
    int position;
  } cases[] = {{0.0, 0},   {0.5, 50}, {1.0, 100}, {0.333, 33},
               {0.006, 1}, {-0.2, 0}, {1.7, 100}, {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.volume);
    EXPECT_EQ(VolumeTrackBarPosition(c.volume), c.position);
  }
  EXPECT_DOUBLE_EQ(MprisVolume(50), 0.5);
  EXPECT_DOUBLE_EQ(MprisVolume(130), 1.0);
}

TEST(MprisState, SeeksStayWithinTheTrack) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  // Adding kMax to 10 would overflow, which is undefined for signed numbers, so the limit must be
  // applied without forming that sum. A position of -1 counts as 0, which makes -1 + 5 come to 5
  // rather than 4, and a negative length leaves 0 as the only target.
  const struct {
    int64_t position, offset, length, target;
  } cases[] = {
      {10, 5, 100, 15},   {10, -5, 100, 5},     {10, -50, 100, 0},
      {90, 50, 100, 100}, {10, kMax, 100, 100}, {10, kMin, 100, 0},
      {-1, 5, 100, 5},    {10, 5, -1, 0},       {0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << " + " << c.offset << " in " << c.length);
    EXPECT_EQ(MprisSeekTarget(c.position, c.offset, c.length), c.target);
  }
}

}  // namespace
}  // namespace kalvora
