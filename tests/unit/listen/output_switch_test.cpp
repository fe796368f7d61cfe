#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "listen/core/AudioOutput.h"
#include "listen/core/OutputSwitch.h"
#include "tests/support/WaitFor.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;

// Counts what the switch does with the device.
class CountingOutput final : public AudioOutput {
 public:
  bool Open(int, int, RenderFn) override { return true; }
  bool Start() override {
    ++starts;
    running = true;
    return true;
  }
  void Stop() override {
    ++stops;
    running = false;
  }
  void Close() override {}
  std::atomic<int> starts{0}, stops{0};
  std::atomic<bool> running{false};
};

struct Fixture {
  CountingOutput output;
  std::atomic<bool> playing{false};
  std::atomic<int> asked{0};
  OutputSwitch outputSwitch{output,
                            [this] {
                              ++asked;
                              return playing.load();
                            },
                            5ms};
};

TEST(OutputSwitch, RunsTheOutputOnlyWhileSomethingPlays) {
  Fixture f;
  // Nothing asked for it: the output rests, and nobody polls.
  EXPECT_FALSE(f.outputSwitch.Running());
  EXPECT_EQ(f.output.starts, 0);
  EXPECT_EQ(f.asked, 0);

  f.playing = true;
  f.outputSwitch.Wake();
  ASSERT_TRUE(test::WaitFor([&] { return f.outputSwitch.Running(); }));
  EXPECT_EQ(f.output.starts, 1);
  // While it plays, the checks leave it running; a second wake starts nothing.
  f.outputSwitch.Wake();
  const int before = f.asked;
  ASSERT_TRUE(test::WaitFor([&] { return f.asked >= before + 3; }));
  EXPECT_EQ(f.output.starts, 1);
  EXPECT_EQ(f.output.stops, 0);

  // Paused or ended: the next check stops it, and no check follows.
  f.playing = false;
  ASSERT_TRUE(test::WaitFor([&] { return !f.outputSwitch.Running(); }));
  EXPECT_EQ(f.output.stops, 1);
  EXPECT_FALSE(f.output.running);

  // Playing again: it starts again.
  f.playing = true;
  f.outputSwitch.Wake();
  ASSERT_TRUE(test::WaitFor([&] { return f.outputSwitch.Running(); }));
  EXPECT_EQ(f.output.starts, 2);
  EXPECT_TRUE(f.output.running);
}

TEST(OutputSwitch, ADeviceThatWillNotStartCountsAsResting) {
  class Refusing final : public AudioOutput {
   public:
    bool Open(int, int, RenderFn) override { return true; }
    bool Start() override {
      ++tries;
      return false;
    }
    void Stop() override { ++stops; }
    void Close() override {}
    std::atomic<int> tries{0}, stops{0};
  } output;
  OutputSwitch outputSwitch(
      output, [] { return true; }, 5ms);
  outputSwitch.Wake();
  ASSERT_TRUE(test::WaitFor([&] { return output.tries == 1; }));
  EXPECT_FALSE(outputSwitch.Running());
  // A later start of playing tries again.
  outputSwitch.Wake();
  ASSERT_TRUE(test::WaitFor([&] { return output.tries == 2; }));
  EXPECT_EQ(output.stops, 0);
}

}  // namespace
}  // namespace kalvora
