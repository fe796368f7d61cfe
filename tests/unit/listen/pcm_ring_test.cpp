// The ring between the decoder and the output thread: frames come out whole,
// in order and once, across the wrap, when full, when empty and after a skip.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

#include "listen/core/PcmRing.h"
#include "tests/support/WaitFor.h"

namespace kalvora {
namespace {

constexpr size_t kChannels = 2;

// Frame `index` of a counting signal; its two channels differ, so a frame
// split or a channel swapped shows.
int16_t SampleOf(uint64_t index, size_t channel) {
  return static_cast<int16_t>(static_cast<uint16_t>(channel == 0 ? index : index * 7 + 3));
}

std::vector<int16_t> Frames(uint64_t first, size_t count) {
  std::vector<int16_t> samples(count * kChannels);
  for (size_t i = 0; i < count; ++i) {
    for (size_t c = 0; c < kChannels; ++c) samples[i * kChannels + c] = SampleOf(first + i, c);
  }
  return samples;
}

TEST(PcmRing, EmptyRingGivesNothingAndLeavesTheTargetAlone) {
  PcmRing ring(8, kChannels);
  EXPECT_EQ(ring.Available(), 0u);
  EXPECT_EQ(ring.Free(), 8u);
  std::vector<int16_t> target(4 * kChannels, 99);
  EXPECT_EQ(ring.Read(target.data(), 4), 0u);
  EXPECT_EQ(target, std::vector<int16_t>(4 * kChannels, 99));

  // Drained again after a round trip.
  const std::vector<int16_t> three = Frames(0, 3);
  ASSERT_EQ(ring.Write(three.data(), 3), 3u);
  ASSERT_EQ(ring.Read(target.data(), 4), 3u);
  EXPECT_EQ(ring.Available(), 0u);
  EXPECT_EQ(ring.Free(), 8u);
  EXPECT_EQ(ring.Read(target.data(), 4), 0u);
}

TEST(PcmRing, FullRingTakesNoMoreAndKeepsWhatItHas) {
  PcmRing ring(8, kChannels);
  const std::vector<int16_t> source = Frames(0, 11);
  EXPECT_EQ(ring.Write(source.data(), 11), 8u);
  EXPECT_EQ(ring.Free(), 0u);
  EXPECT_EQ(ring.Available(), 8u);
  const std::vector<int16_t> more = Frames(100, 1);
  EXPECT_EQ(ring.Write(more.data(), 1), 0u);

  std::vector<int16_t> target(8 * kChannels);
  ASSERT_EQ(ring.Read(target.data(), 8), 8u);
  EXPECT_EQ(target, Frames(0, 8));
  EXPECT_EQ(ring.Free(), 8u);
}

TEST(PcmRing, FramesComeOutInOrderAcrossTheWrap) {
  // Steps of writes (positive) and reads (negative) against a plain queue.
  // A capacity of 7 puts the wrap at every place in a frame run.
  const std::vector<std::vector<int>> scripts = {
      {5, -3, 6, -8},         // a write that wraps, read in one go
      {7, -7, 7, -2, 2, -7},  // full, drained, full again from an offset
      {4, -1, 4, -2, -2, 3, -4, 5, -6},
      {1, -1, 1, -1, 1, -1, 1, -1, 6, -6, 7, -3, 3, -7},
      {20, -5, 20, -20},  // writes larger than the room
  };
  for (const auto& script : scripts) {
    PcmRing ring(7, kChannels);
    std::deque<int16_t> model;
    uint64_t written = 0;
    for (size_t step = 0; step < script.size(); ++step) {
      SCOPED_TRACE(testing::Message() << "script of " << script.size() << " steps, step " << step);
      const int amount = script[step];
      if (amount > 0) {
        const size_t room = 7 - model.size() / kChannels;
        const size_t expected = std::min<size_t>(static_cast<size_t>(amount), room);
        const std::vector<int16_t> source = Frames(written, static_cast<size_t>(amount));
        ASSERT_EQ(ring.Write(source.data(), static_cast<size_t>(amount)), expected);
        model.insert(model.end(), source.begin(),
                     source.begin() + static_cast<std::ptrdiff_t>(expected * kChannels));
        written += expected;
      } else {
        const size_t wanted = static_cast<size_t>(-amount);
        const size_t expected = std::min(wanted, model.size() / kChannels);
        std::vector<int16_t> target(wanted * kChannels, -1);
        ASSERT_EQ(ring.Read(target.data(), wanted), expected);
        const std::vector<int16_t> front(
            model.begin(), model.begin() + static_cast<std::ptrdiff_t>(expected * kChannels));
        EXPECT_EQ(std::vector<int16_t>(target.begin(), target.begin() + static_cast<std::ptrdiff_t>(
                                                                            expected * kChannels)),
                  front);
        model.erase(model.begin(),
                    model.begin() + static_cast<std::ptrdiff_t>(expected * kChannels));
      }
      EXPECT_EQ(ring.Available(), model.size() / kChannels);
      EXPECT_EQ(ring.Free(), 7 - model.size() / kChannels);
    }
  }
}

TEST(PcmRing, SkipDropsWhatCameBeforeTheMarkAndNeverGoesBack) {
  PcmRing ring(16, kChannels);
  const std::vector<int16_t> old = Frames(0, 10);
  ASSERT_EQ(ring.Write(old.data(), 10), 10u);
  std::vector<int16_t> target(16 * kChannels);
  ASSERT_EQ(ring.Read(target.data(), 2), 2u);

  // The producer marks where the new audio starts, then writes it.
  const uint64_t mark = ring.WriteCount();
  EXPECT_EQ(mark, 10u);
  const std::vector<int16_t> fresh = Frames(1000, 4);
  ASSERT_EQ(ring.Write(fresh.data(), 4), 4u);

  ring.SkipTo(mark);
  EXPECT_EQ(ring.Available(), 4u);
  EXPECT_EQ(ring.Free(), 12u);
  ASSERT_EQ(ring.Read(target.data(), 1), 1u);
  EXPECT_EQ(std::vector<int16_t>(target.begin(), target.begin() + kChannels), Frames(1000, 1));

  // A mark the reader has already passed changes nothing.
  ring.SkipTo(mark);
  ring.SkipTo(0);
  ASSERT_EQ(ring.Read(target.data(), 16), 3u);
  EXPECT_EQ(std::vector<int16_t>(target.begin(), target.begin() + 3 * kChannels), Frames(1001, 3));
}

// The first of `count` frames read as frames `first` on that is not the one
// written there.
std::optional<uint64_t> FirstWrongFrame(const std::vector<int16_t>& frames, size_t count,
                                        uint64_t first) {
  for (size_t i = 0; i < count; ++i) {
    for (size_t c = 0; c < kChannels; ++c) {
      if (frames[i * kChannels + c] != SampleOf(first + i, c)) return first + i;
    }
  }
  return std::nullopt;
}

// The decoder and output threads at once, through many wraps of a small ring;
// a ThreadSanitizer build judges the hand-over.
TEST(PcmRing, ProducerAndConsumerThreadsPassEveryFrameOnce) {
  constexpr uint64_t kTotal = 100000;
  PcmRing ring(61, kChannels);
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> consumed{0};
  uint64_t firstWrong = kTotal;  // consumer side only, read after the join

  std::thread producer([&] {
    uint64_t next = 0;
    size_t chunk = 1;
    while (next < kTotal && !stop.load()) {
      const size_t count = static_cast<size_t>(std::min<uint64_t>(chunk, kTotal - next));
      const std::vector<int16_t> source = Frames(next, count);
      const size_t put = ring.Write(source.data(), count);
      next += put;
      if (put == 0) std::this_thread::yield();
      chunk = chunk % 37 + 1;
    }
  });
  std::thread consumer([&] {
    std::vector<int16_t> target(53 * kChannels);
    uint64_t next = 0;
    size_t chunk = 53;
    while (next < kTotal && !stop.load()) {
      const size_t got = ring.Read(target.data(), chunk);
      if (firstWrong == kTotal) firstWrong = FirstWrongFrame(target, got, next).value_or(kTotal);
      next += got;
      consumed.store(next);
      if (got == 0) std::this_thread::yield();
      chunk = chunk == 1 ? 53 : chunk - 4;
    }
  });

  EXPECT_TRUE(test::WaitFor([&] { return consumed.load() == kTotal; }, std::chrono::seconds(60)))
      << consumed.load() << " of " << kTotal << " frames arrived";
  stop.store(true);
  producer.join();
  consumer.join();
  EXPECT_EQ(firstWrong, kTotal) << "frame " << firstWrong << " came out wrong";
  EXPECT_EQ(ring.Available(), 0u);
}

}  // namespace
}  // namespace kalvora
