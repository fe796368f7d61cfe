// Choosing the output: the desktop's sound server first, PortAudio when
// there is none.
#include <algorithm>
#include <string>
#include <vector>

#include "listen/core/AudioOutput.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/listen/SoundServerFixture.h"

namespace kalvora {
namespace {

using test::kSinkChannels;
using test::kSinkRate;

// A candidate that writes down what is done with it.
class WitnessOutput final : public AudioOutput {
 public:
  // The log is held by reference and shared by every candidate of a test, so the order of entries
  // across candidates shows too. It must outlive the output, because the destructor still writes
  // to it.
  WitnessOutput(std::string name, bool opens, std::vector<std::string>& log)
      : name_(std::move(name)), opens_(opens), log_(log) {
    Note("made");
  }
  ~WitnessOutput() override { Note("gone"); }

  // The render function is kept only on success, so a candidate that refused to open can never add
  // "rendered" to the log.
  bool Open(int, int, RenderFn render) override {
    Note("open");
    if (opens_) render_ = std::move(render);
    return opens_;
  }
  bool Start() override {
    Note("start");
    // Plays one block at once, so that the test sees whose render it got.
    int16_t block[2] = {};
    // One stereo frame, rendered on the caller's thread before Start returns, so "rendered" comes
    // right after "start" without any waiting.
    if (render_) render_(block, 1, std::chrono::steady_clock::now());
    return true;
  }
  void Stop() override { Note("stop"); }
  void Close() override { Note("close"); }

 private:
  void Note(const char* what) { log_.push_back(name_ + " " + what); }

  std::string name_;
  bool opens_;
  std::vector<std::string>& log_;
  RenderFn render_;
};

TEST(FirstOpeningOutput, UsesTheFirstCandidateThatOpens) {
  struct Case {
    const char* name;
    bool serverOpens;
    bool deviceOpens;
    bool opened;
    // A candidate that fails to open is expected to go straight from "open" to "gone", with no
    // "close" between them.
    std::vector<std::string> log;  // in order, "rendered" when the render function ran
  };
  const Case cases[] = {
      {"the server answers: the device is never touched",
       true,
       true,
       true,
       {"server made", "server open", "server start", "rendered", "server stop", "server close",
        "server gone"}},
      {"no server: the device, once the server's output is gone",
       false,
       true,
       true,
       {"server made", "server open", "server gone", "device made", "device open", "device start",
        "rendered", "device stop", "device close", "device gone"}},
      {"neither",
       false,
       false,
       false,
       {"server made", "server open", "server gone", "device made", "device open", "device gone"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    // Factories rather than ready outputs: each candidate logs "made" when its factory runs, which
    // shows that the device is not even built until the server's output has been destroyed.
    auto output = MakeFirstOpeningOutput({
        [&] { return std::make_unique<WitnessOutput>("server", c.serverOpens, log); },
        [&] { return std::make_unique<WitnessOutput>("device", c.deviceOpens, log); },
    });
    const bool opened = output->Open(kSinkRate, kSinkChannels,
                                     [&](int16_t*, size_t, std::chrono::steady_clock::time_point) {
                                       log.emplace_back("rendered");
                                     });
    EXPECT_EQ(opened, c.opened);
    // With no candidate open, Start has to report failure, and the Stop and Close after it must
    // add nothing to the log.
    EXPECT_EQ(output->Start(), c.opened);
    output->Stop();
    output->Close();
    // A second close has nothing left to close.
    output->Close();
    // The output itself is still alive here, so the expected "gone" of an opened candidate has to
    // come from Close and not from the wrapper's destructor.
    EXPECT_EQ(log, c.log);
  }
}

TEST(FirstOpeningOutput, EachOpenChoosesAfresh) {
  std::vector<std::string> log;
  int made = 0;
  auto output = MakeFirstOpeningOutput({[&] {
    ++made;
    return std::make_unique<WitnessOutput>("server " + std::to_string(made), true, log);
  }});
  const auto render = [](int16_t*, size_t, std::chrono::steady_clock::time_point) {};
  ASSERT_TRUE(output->Open(kSinkRate, kSinkChannels, render));
  // Opened again without a Close: the first candidate must be closed and destroyed before the
  // second is made.
  ASSERT_TRUE(output->Open(kSinkRate, kSinkChannels, render));
  // Destroying the output while it is open must close its candidate first. No "stop" is expected,
  // as Start was never called.
  output.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"server 1 made", "server 1 open", "server 1 close",
                                           "server 1 gone", "server 2 made", "server 2 open",
                                           "server 2 close", "server 2 gone"}));
}

class SystemOutputTest : public test::SoundServerTest {};

TEST_F(SystemOutputTest, SpeaksToTheSoundServerItself) {
  test::ToneRenderer renderer;
  auto output = MakeSystemOutput();
  ASSERT_TRUE(output->Open(kSinkRate, kSinkChannels, renderer.Fn()));
  ASSERT_TRUE(output->Start());
  // A second call shows that the server keeps asking for sound after the first block.
  EXPECT_TRUE(test::WaitFor([&] { return renderer.Calls() >= 2; }));
  // Through PortAudio the server would see ALSA's plug-in playing instead.
  const std::vector<std::string> properties = test::SinkInputProperties();
  EXPECT_NE(std::find(properties.begin(), properties.end(), "application.name = Kalvora"),
            properties.end());
}

}  // namespace
}  // namespace kalvora
