// The spectrum's samples are the ones being heard, although the output hands
// them over a tenth of a second early and in blocks of that size. Each
// recorded frame carries its own index, so a snapshot tells exactly which
// frames it took.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "listen/core/SpectrumAnalyser.h"

namespace kalvora {
namespace {

using Clock = SampleTap::Clock;
using std::chrono::milliseconds;

constexpr int kRate = 44100;
constexpr size_t kBlock = 4410;  // 100 ms, as a sound server asks for them

// Frames whose mono mix reads back as their index (below 16384).
std::vector<int16_t> IndexedFrames(int64_t first, size_t count) {
  std::vector<int16_t> frames(2 * count);
  for (size_t i = 0; i < count; ++i) {
    const auto value = static_cast<int16_t>(first + static_cast<int64_t>(i));
    frames[2 * i] = value;
    frames[2 * i + 1] = value;
  }
  return frames;
}

int64_t IndexOf(float sample) { return std::lround(sample * 32768.0f); }

// Blocks recorded the way an output with 100 ms of buffer records them: the
// first frame of block k is heard at start + k * 100 ms.
void RecordBlocks(SampleTap& tap, Clock::time_point start, int blocks) {
  for (int k = 0; k < blocks; ++k) {
    const auto frames = IndexedFrames(k * static_cast<int64_t>(kBlock), kBlock);
    tap.Record(frames.data(), kBlock, start + milliseconds(100 * k));
  }
}

TEST(SampleTap, SnapshotEndsWhereTheListenerIs) {
  struct Case {
    const char* what;
    int blocks;
    int nowMs;          // from the moment the first frame is heard
    int64_t lastHeard;  // index of the snapshot's last sample
  };
  const Case cases[] = {
      {"midway through the buffer", 5, 250, 11024},
      {"some frames of the display later", 5, 280, 12347},
      {"at a block's start", 5, 400, 17639},
      {"past all that was recorded: the newest", 5, 1000, 5 * kBlock - 1},
      {"long before: the oldest still kept", 5, -1000,
       5 * static_cast<int64_t>(kBlock) - static_cast<int64_t>(SampleTap::kCapacity - kFftSize) -
           1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SampleTap tap(kRate);
    const Clock::time_point start = Clock::now();
    RecordBlocks(tap, start, c.blocks);
    std::vector<float> samples(kFftSize);
    tap.Snapshot(samples.data(), start + milliseconds(c.nowMs));
    EXPECT_EQ(IndexOf(samples.back()), c.lastHeard);
    // One unbroken run of frames, oldest first.
    for (size_t i = 1; i < kFftSize; ++i) {
      ASSERT_EQ(IndexOf(samples[i]) - IndexOf(samples[i - 1]), 1) << "at " << i;
    }
  }
}

TEST(SampleTap, NothingHeardYetIsSilence) {
  SampleTap tap(kRate);
  const Clock::time_point start = Clock::now();
  RecordBlocks(tap, start, 1);
  std::vector<float> samples(kFftSize, 1.0f);
  tap.Snapshot(samples.data(), start);
  EXPECT_EQ(samples, std::vector<float>(kFftSize, 0.0f));
  // A little later only the first frames are in, at the window's end.
  tap.Snapshot(samples.data(), start + milliseconds(10));
  EXPECT_EQ(samples[kFftSize - 442], 0.0f);
  EXPECT_EQ(IndexOf(samples[kFftSize - 441]), 0);
  EXPECT_EQ(IndexOf(samples.back()), 440);
}

TEST(SampleTap, FramesNobodyListensToEndAtTheNewest) {
  SampleTap tap(kRate);
  const auto frames = IndexedFrames(0, 3000);
  tap.Record(frames.data(), 3000);
  std::vector<float> samples(kFftSize);
  tap.Snapshot(samples.data(), Clock::now() - std::chrono::hours(1));
  EXPECT_EQ(IndexOf(samples.front()), 3000 - static_cast<int64_t>(kFftSize));
  EXPECT_EQ(IndexOf(samples.back()), 2999);
}

}  // namespace
}  // namespace kalvora
