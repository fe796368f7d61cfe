#pragma once
// A sound server with a null sink for every test of a program (started
// once, with the first test), what it sees of the streams playing into it,
// and a render function that remembers what it was asked for.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "listen/core/AudioOutput.h"
#include "tests/support/BackgroundProcess.h"
#include "tests/support/FileBytes.h"
#include "tests/support/NullSinkSound.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace kalvora::test {

constexpr int kSinkRate = 44100;
constexpr int kSinkChannels = 2;

class SoundServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!sound_) sound_ = std::make_unique<NullSinkSound>();
  }
  void SetUp() override {
    ASSERT_TRUE(sound_->running())
        << "no PulseAudio server started (scripts/install-deps installs pulseaudio)";
  }
  static const NullSinkSound& sound() { return *sound_; }

 private:
  // Lives until the program ends: one server for all its tests.
  static inline std::unique_ptr<NullSinkSound> sound_;
};

// The properties of every stream playing into the server, as
// "key = value" with the quotes taken off the value.
inline std::vector<std::string> SinkInputProperties() {
  const ProgramResult listed = runProgram({"pactl", "list", "sink-inputs"});
  EXPECT_EQ(listed.exitCode, 0) << listed.output;
  std::vector<std::string> properties;
  size_t at = 0;
  while (at < listed.output.size()) {
    size_t end = listed.output.find('\n', at);
    if (end == std::string::npos) end = listed.output.size();
    std::string line = listed.output.substr(at, end - at);
    at = end + 1;
    line.erase(0, line.find_first_not_of(" \t"));
    const size_t equals = line.find(" = \"");
    if (equals == std::string::npos || line.back() != '"') continue;
    properties.push_back(line.substr(0, equals) + " = " +
                         line.substr(equals + 4, line.size() - equals - 5));
  }
  return properties;
}

// What comes out of the null sink from its making on, recorded off its
// monitor by parec, in another process: what has been recorded also tells
// how far the sink has played.
class SinkRecorder {
 public:
  SinkRecorder()
      : folder_("kalvora-record"),
        file_(folder_ / "heard.raw"),
        parec_({"parec", "--raw", "--format=s16ne", "--rate=" + std::to_string(kSinkRate),
                "--channels=" + std::to_string(kSinkChannels), "-d", NullSinkSound::kMonitorName,
                file_.string()}) {}

  // Frames recorded so far.
  size_t Frames() const {
    std::error_code missing;
    const auto size = std::filesystem::file_size(file_, missing);
    return missing ? 0 : static_cast<size_t>(size) / kFrameBytes;
  }
  // The samples of the frames recorded after the first `from`.
  std::vector<int16_t> Samples(size_t from) const {
    const std::string raw = ReadFile(file_);
    const size_t frames = raw.size() / kFrameBytes;
    if (from >= frames) return {};
    std::vector<int16_t> samples((frames - from) * kSinkChannels);
    std::memcpy(samples.data(), raw.data() + from * kFrameBytes, samples.size() * sizeof(int16_t));
    return samples;
  }

 private:
  static constexpr size_t kFrameBytes = sizeof(int16_t) * kSinkChannels;

  TempDir folder_;
  std::filesystem::path file_;
  BackgroundProcess parec_;
};

// One call of a render function.
struct RenderedBlock {
  std::chrono::steady_clock::time_point calledAt;
  std::chrono::steady_clock::time_point heardAt;
  size_t frames = 0;
};

// Renders a 440 Hz tone at `amplitude` of full scale (0: silence) and
// remembers every call. Safe to read from the test's thread while the
// output calls it from its own.
class ToneRenderer {
 public:
  explicit ToneRenderer(double amplitude = 0.0) : amplitude_(amplitude) {}

  AudioOutput::RenderFn Fn() {
    return [this](int16_t* samples, size_t frames, std::chrono::steady_clock::time_point heardAt) {
      Render(samples, frames, heardAt);
    };
  }

  size_t Calls() const {
    std::lock_guard lock(mutex_);
    return blocks_.size();
  }
  size_t Frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
  }
  std::vector<RenderedBlock> Blocks() const {
    std::lock_guard lock(mutex_);
    return blocks_;
  }
  void Forget() {
    std::lock_guard lock(mutex_);
    blocks_.clear();
  }
  // Whether the first block since the start (or the last Forget) is due to
  // be heard by now, by the output's own account.
  bool FirstBlockHeard() const {
    std::lock_guard lock(mutex_);
    return !blocks_.empty() && std::chrono::steady_clock::now() >= blocks_.front().heardAt;
  }

 private:
  void Render(int16_t* samples, size_t frames, std::chrono::steady_clock::time_point heardAt) {
    std::lock_guard lock(mutex_);
    blocks_.push_back({std::chrono::steady_clock::now(), heardAt, frames});
    for (size_t i = 0; i < frames; ++i, ++phase_) {
      const double value =
          amplitude_ * 32767.0 *
          std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(phase_) / kSinkRate);
      for (int channel = 0; channel < kSinkChannels; ++channel)
        *samples++ = static_cast<int16_t>(std::lround(value));
    }
    frames_ += frames;
  }

  const double amplitude_;
  mutable std::mutex mutex_;
  std::vector<RenderedBlock> blocks_;
  size_t frames_ = 0;
  uint64_t phase_ = 0;
};

}  // namespace kalvora::test
