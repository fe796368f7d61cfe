#include <gtest/gtest.h>

#include "listen/core/CurrentTrack.h"
#include "listen/core/PlayerImages.h"
#include "listen/core/PlayerTime.h"

namespace kalvora {
namespace {

TEST(PlayButtonImage, FollowsPlayingAndSelectionWithAHighlightUnderThePointer) {
  const struct {
    PlayButtonSituation s;
    int normal, hovered;
  } cases[] = {
      {{false, false, false}, 0, 1},  // nothing started yet
      {{false, true, true}, 0, 1},    // nothing started yet, whatever else holds
      {{true, true, true}, 2, 3},     // playing, the current row selected
      {{true, true, false}, 0, 1},    // playing, another row selected
      {{true, false, true}, 0, 1},    // paused or ended, the current row selected
      {{true, false, false}, 2, 3},   // paused or ended, another row selected
  };

  for (const auto& c : cases) {
    const std::string at = std::to_string(c.s.hasCurrent) + std::to_string(c.s.playing) +
                           std::to_string(c.s.selectedIsCurrent);
    EXPECT_EQ(PlayButtonImage(c.s, false), c.normal) << at;
    EXPECT_EQ(PlayButtonImage(c.s, true), c.hovered) << at;
  }
}

TEST(VolumeButtonImage, EveryPositionHasItsLevel) {
  const std::pair<int, int> cases[] = {{0, 0},  {1, 1},  {2, 1},  {29, 1}, {30, 2},  {31, 2},
                                       {59, 2}, {60, 3}, {61, 3}, {99, 3}, {100, 3}, {-5, 0}};
  for (const auto& [position, image] : cases)
    EXPECT_EQ(VolumeButtonImage(position), image) << position;
}

TEST(PlayerTime, LabelTextsRoundHalvesToEven) {
  const std::pair<double, const char*> cases[] = {{0.0, "0:00"},  {2.5, "0:02"},   {3.5, "0:04"},
                                                  {59.6, "1:00"}, {222.0, "3:42"}, {-1.0, "0:00"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(PlayerTimeText(seconds), text) << seconds;
  EXPECT_EQ(TimeLabel("1:05", "3:42"), "1:05\\3:42");
}

TEST(PlayerTime, SeekStepsAndPointerPositions) {
  const std::pair<int64_t, int32_t> steps[] = {
      {-1, 0}, {0, 0}, {9999, 0}, {10000, 1}, {5'000'000'000, 500000}};
  for (const auto& [bytes, step] : steps) EXPECT_EQ(BytesToSteps(bytes), step) << bytes;

  // A 60 s stereo track: 10584000 bytes, 1058 steps.
  const int32_t maximum = BytesToSteps(10'584'000);
  const struct {
    int32_t maximum;
    int x, width;
    int32_t step;
  } cases[] = {
      {maximum, 359, 718, 529},  // the middle: half the length
      {maximum, 0, 718, 0},       {maximum, 718, 718, 1058}, {maximum, -40, 718, 0},
      {maximum, 900, 718, 1058},  {0, 359, 718, 0},          {1000, 1, 718, 1},
      {500000, 717, 718, 499303},  // long tracks do not overflow
  };
  for (const auto& c : cases)
    EXPECT_EQ(StepAtPointer(c.maximum, c.x, c.width), c.step) << c.maximum << " " << c.x;
}

TEST(CurrentTrack, FoundByItsAddressAfterTheListChanged) {
  auto table = std::make_unique<TMusicTable>();
  const char* urls[] = {"http://h/a.mp3", "http://h/b.mp3", "http://h/c.mp3", "http://h/b.mp3"};
  for (int i = 0; i < 4; ++i) (*table)[static_cast<size_t>(i)].Url = urls[i];
  (*table)[4].Url = "http://h/z.mp3";  // left over from a longer list

  const struct {
    int count, oldRow;
    const char* url;
    int row;
  } cases[] = {
      {4, 2, "http://h/c.mp3", 2},   // still where it was
      {4, 0, "http://h/c.mp3", 2},   // moved
      {4, 3, "http://h/b.mp3", 3},   // listed twice: the row it was on
      {4, 0, "http://h/b.mp3", 1},   // listed twice, moved: the first
      {4, 1, "http://h/x.mp3", -1},  // not in this list
      {4, 4, "http://h/z.mp3", -1},  // only past the filled rows
      {0, 0, "http://h/a.mp3", -1},  // an empty list
      {4, -1, "", -1},               // nothing started
  };
  for (const auto& c : cases)
    EXPECT_EQ(CurrentTrackRow(*table, c.count, c.oldRow, c.url), c.row) << c.url;
}

}  // namespace
}  // namespace kalvora
