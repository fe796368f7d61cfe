#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "listen/core/AudioEngine.h"
#include "listen/core/AudioOutput.h"
#include "listen/core/StreamDownload.h"
#include "tests/support/CannedHttpServer.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/listen/DownloadLog.h"
#include "tests/unit/listen/Mp3Fixtures.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;
using test::CannedHttpServer;
using test::DownloadLog;
using test::MakeMp3;
using test::Route;
using test::ToneFile;
using test::WaitFor;

constexpr int64_t kBytesPerSecond = 44100 * 4;
// How far the paced null output may be ahead of the clock: it renders its
// first block (512 frames) at once, and each later one when its time has
// come; a few blocks of room.
constexpr int64_t kNullOutputBlockBytes = 4 * 512 * 4;
constexpr double kBinHz = 44100.0 / 2048.0;

// An output the test drives itself: each Pull renders frames right away, as
// already heard, so positions and samples are exact and nothing depends on
// timing.
class ManualOutput final : public AudioOutput {
 public:
  bool Open(int, int, RenderFn render) override {
    render_ = std::move(render);
    return true;
  }
  bool Start() override { return true; }
  void Stop() override {}
  void Close() override {}
  std::vector<int16_t> Pull(size_t frames) {
    std::vector<int16_t> samples(frames * 2);
    const auto heardAt = std::chrono::steady_clock::now() -
                         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(static_cast<double>(frames) / 44100.0));
    render_(samples.data(), frames, heardAt);
    return samples;
  }

 private:
  RenderFn render_;
};

// An output that is not there, as on a machine without a sound device.
class MissingOutput final : public AudioOutput {
 public:
  bool Open(int, int, RenderFn) override { return false; }
  bool Start() override { return false; }
  void Stop() override {}
  void Close() override {}
};

// An output whose opening lasts until the test lets it end, as with a sound
// server slow to answer.
class HeldOutput final : public AudioOutput {
 public:
  explicit HeldOutput(std::shared_future<void> release) : release_(std::move(release)) {}
  bool Open(int, int, RenderFn) override {
    opening_ = true;
    release_.wait();
    return true;
  }
  bool Start() override { return true; }
  void Stop() override {}
  void Close() override {}
  bool Opening() const { return opening_; }

 private:
  std::shared_future<void> release_;
  std::atomic<bool> opening_{false};
};

std::string RandomBytes(size_t size) {
  std::mt19937 generator(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator());
  return bytes;
}

// An ID3v2.3 tag of `size` bytes in all (header and padding); none for 0.
std::string Id3v2Tag(size_t size) {
  if (size == 0) return {};
  const size_t body = size - 10;
  std::string tag = "ID3";
  tag += {'\x03', '\x00', '\x00'};
  for (const int shift : {21, 14, 7, 0}) tag += static_cast<char>((body >> shift) & 0x7F);
  return tag + std::string(body, '\0');
}

class AudioEngineTest : public ::testing::Test {
 protected:
  // An engine on the output the test pulls by hand.
  AudioEngine& ManualEngine() {
    auto output = std::make_unique<ManualOutput>();
    manual_ = output.get();
    engine_ = std::make_unique<AudioEngine>(nullptr, std::move(output));
    EXPECT_TRUE(engine_->Init(44100));
    return *engine_;
  }
  // An engine on the null output, which plays at real time.
  AudioEngine& RealTimeEngine() {
    engine_ = std::make_unique<AudioEngine>(nullptr, MakeNullOutput());
    EXPECT_TRUE(engine_->Init(44100));
    return *engine_;
  }
  std::string Serve(const std::string& path, Route route) {
    server_.Set(path, std::move(route));
    return server_.Url(path);
  }
  std::string ServeMp3(const std::string& path, const std::string& body) {
    Route route;
    route.body = body;
    return Serve(path, route);
  }
  // Pulls a decode-only stream to its end; the bytes it gave.
  int64_t DecodeToEnd(HSTREAM stream) {
    std::vector<char> buffer(64 * 1024);
    int64_t total = 0;
    for (;;) {
      const int64_t got =
          engine_->ChannelGetData(stream, buffer.data(), static_cast<int64_t>(buffer.size()));
      EXPECT_GE(got, 0);
      if (got <= 0) return total;
      total += got;
    }
  }
  // Pulls the output until the stream stops; false if it never does.
  bool PullUntilStopped(HSTREAM stream, size_t maxFrames = 44100 * 30) {
    for (size_t pulled = 0; pulled < maxFrames; pulled += 1024) {
      if (engine_->ChannelIsActive(stream) == ChannelActive::Stopped) return true;
      manual_->Pull(1024);
      if (engine_->ChannelIsActive(stream) == ChannelActive::Stalled)
        std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  CannedHttpServer server_;
  ManualOutput* manual_ = nullptr;
  std::unique_ptr<AudioEngine> engine_;
};

TEST_F(AudioEngineTest, LengthMatchesTheFileAndWhatIsDecoded) {
  struct Case {
    const char* name;
    ToneFile tone;
    bool exact;
    size_t id3Bytes = 0;  // an ID3v2 tag of this size in front, as a cover picture makes
  };
  const Case cases[] = {
      {"44100 Hz stereo with a LAME tag", {.seconds = 2.0}, true},
      {"22050 Hz mono, resampled",
       {.seconds = 2.0, .sampleRate = 22050, .channels = 1, .kbps = 64},
       true},
      {"320 kbit/s", {.seconds = 1.5, .kbps = 320}, true},
      {"no tag: the length is estimated", {.seconds = 2.0, .lameTag = false}, false},
      {"behind a 200 KiB ID3v2 tag", {.seconds = 2.0}, true, 200 * 1024},
  };
  AudioEngine& engine = ManualEngine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string body = Id3v2Tag(c.id3Bytes) + MakeMp3(c.tone);
    const HSTREAM stream =
        engine.StreamCreateURL(ServeMp3("/t.mp3", body), nullptr, StreamMode::DecodeOnly);
    ASSERT_NE(stream, 0u);
    const int64_t expected = std::llround(c.tone.seconds * 44100) * 4;
    const int64_t announced = engine.ChannelGetLength(stream);
    EXPECT_NEAR(engine.ChannelBytes2Seconds(stream, announced), c.tone.seconds, 0.06);
    if (c.exact) {
      EXPECT_EQ(announced, expected);
    }
    EXPECT_EQ(engine.StreamGetFilePosition(stream, FilePosition::End),
              static_cast<int64_t>(body.size()));
    const int64_t decoded = DecodeToEnd(stream);
    if (c.exact) {
      EXPECT_EQ(decoded, expected);
    }
    EXPECT_EQ(engine.ChannelGetLength(stream), decoded);
    EXPECT_EQ(engine.ChannelGetPosition(stream), decoded);
    EXPECT_TRUE(engine.StreamFree(stream));
  }
}

TEST_F(AudioEngineTest, FollowsRedirectsToTheFile) {
  AudioEngine& engine = ManualEngine();
  const std::string file = ServeMp3("/file.mp3", MakeMp3({.seconds = 1.0}));
  Route moved;
  moved.status = 302;
  moved.contentType = "text/html";
  moved.body = "<html>moved</html>";
  moved.location = file;
  const HSTREAM stream = engine.StreamCreateURL(Serve("/moved", moved), nullptr);
  ASSERT_NE(stream, 0u);
  EXPECT_EQ(engine.ChannelGetLength(stream), kBytesPerSecond);
}

TEST_F(AudioEngineTest, PlaysAtRealTimeAndEndsWithThePositionAtTheLength) {
  AudioEngine& engine = RealTimeEngine();
  const HSTREAM stream =
      engine.StreamCreateURL(ServeMp3("/t.mp3", MakeMp3({.seconds = 2.0})), nullptr);
  ASSERT_NE(stream, 0u);
  const int64_t length = engine.ChannelGetLength(stream);
  ASSERT_EQ(length, 2 * kBytesPerSecond);
  // The null output is paced by the clock: however busy the machine, what
  // has been played never runs ahead of the time since the start (but for
  // the block the output renders at once), and the track passes through its
  // middle on the way to its end.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(engine.ChannelPlay(stream, false));
  int64_t mostAhead = std::numeric_limits<int64_t>::min();
  bool sawMiddle = false;
  ASSERT_TRUE(WaitFor([&] {
    const int64_t position = engine.ChannelGetPosition(stream);
    const auto since = std::chrono::steady_clock::now() - started;
    const int64_t allowed = static_cast<int64_t>(std::chrono::duration<double>(since).count() *
                                                 static_cast<double>(kBytesPerSecond));
    mostAhead = std::max(mostAhead, position - allowed);
    sawMiddle = sawMiddle || (position > 0 && position < length);
    return engine.ChannelIsActive(stream) == ChannelActive::Stopped;
  }));
  EXPECT_LE(mostAhead, kNullOutputBlockBytes);
  EXPECT_TRUE(sawMiddle);
  EXPECT_EQ(engine.ChannelGetLength(stream), length);
  EXPECT_EQ(engine.ChannelGetPosition(stream), length);
}

TEST_F(AudioEngineTest, PauseKeepsThePositionAndPlayResumesFromIt) {
  AudioEngine& engine = ManualEngine();
  const HSTREAM stream =
      engine.StreamCreateURL(ServeMp3("/t.mp3", MakeMp3({.seconds = 3.0})), nullptr);
  ASSERT_NE(stream, 0u);
  EXPECT_FALSE(engine.ChannelPause(stream));  // not playing yet
  ASSERT_TRUE(engine.ChannelPlay(stream, false));
  ASSERT_TRUE(WaitFor([&] {
    manual_->Pull(1024);
    return engine.ChannelGetPosition(stream) > kBytesPerSecond / 4;
  }));
  ASSERT_TRUE(engine.ChannelPause(stream));
  const int64_t paused = engine.ChannelGetPosition(stream);
  // A second's worth of pulls while paused: silence, and the position holds.
  int peak = 0;
  for (int i = 0; i < 44; ++i) {
    for (const int16_t sample : manual_->Pull(1024)) peak = std::max(peak, std::abs(int{sample}));
  }
  EXPECT_EQ(peak, 0);
  EXPECT_EQ(engine.ChannelGetPosition(stream), paused);
  EXPECT_EQ(engine.ChannelIsActive(stream), ChannelActive::Paused);
  ASSERT_TRUE(engine.ChannelPlay(stream, false));
  ASSERT_TRUE(WaitFor([&] {
    manual_->Pull(256);
    return engine.ChannelGetPosition(stream) > paused;
  }));
  // On from where it stood: one pull's worth at most.
  EXPECT_LE(engine.ChannelGetPosition(stream), paused + 256 * 4);
  EXPECT_EQ(engine.ChannelIsActive(stream), ChannelActive::Playing);
}

TEST_F(AudioEngineTest, SeekLandsOnTheByteAskedFor) {
  AudioEngine& engine = ManualEngine();
  const std::string body = MakeMp3({.seconds = 3.0});
  Route slow;
  slow.body = body;
  slow.bytesPerSecond = body.size() / 2;  // the end arrives about 2 s after the start
  struct Case {
    const char* name;
    double fraction;
    bool whileDownloading;
  };
  const Case cases[] = {
      {"half, in 10000-byte steps", 0.5, false},
      {"start", 0.0, false},
      {"last step", 1.0, false},
      {"past what has arrived", 0.9, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string url =
        c.whileDownloading ? Serve("/slow.mp3", slow) : ServeMp3("/t.mp3", body);
    const HSTREAM stream = engine.StreamCreateURL(url, nullptr, StreamMode::DecodeOnly);
    ASSERT_NE(stream, 0u);
    const int64_t length = engine.ChannelGetLength(stream);
    const int64_t target =
        static_cast<int64_t>(c.fraction * static_cast<double>(length / 10000)) * 10000;
    if (c.whileDownloading) {
      EXPECT_LT(engine.StreamGetFilePosition(stream, FilePosition::Buffer),
                static_cast<int64_t>(body.size()) / 2);
    }
    ASSERT_TRUE(engine.ChannelSetPosition(stream, target));
    EXPECT_EQ(engine.ChannelGetPosition(stream), target);
    EXPECT_EQ(DecodeToEnd(stream), length - target);
    EXPECT_EQ(engine.ChannelGetPosition(stream), length);
    engine.StreamFree(stream);
  }
}

TEST_F(AudioEngineTest, PlaybackGoesOnFromASeekAndEndsAtTheLength) {
  AudioEngine& engine = ManualEngine();
  const HSTREAM stream =
      engine.StreamCreateURL(ServeMp3("/t.mp3", MakeMp3({.seconds = 3.0})), nullptr);
  ASSERT_NE(stream, 0u);
  const int64_t length = engine.ChannelGetLength(stream);
  ASSERT_TRUE(engine.ChannelPlay(stream, false));
  manual_->Pull(4096);
  const int64_t half = length / 10000 / 2 * 10000;
  ASSERT_TRUE(engine.ChannelSetPosition(stream, half));
  EXPECT_EQ(engine.ChannelGetPosition(stream), half);
  EXPECT_FALSE(engine.ChannelSetPosition(stream, length + 4));
  ASSERT_TRUE(WaitFor([&] {
    manual_->Pull(256);
    return engine.ChannelGetPosition(stream) > half;
  }));
  EXPECT_LE(engine.ChannelGetPosition(stream), half + 256 * 4);
  ASSERT_TRUE(PullUntilStopped(stream));
  EXPECT_EQ(engine.ChannelGetPosition(stream), length);
  // Played to the end, it starts again from the beginning.
  ASSERT_TRUE(engine.ChannelPlay(stream, false));
  ASSERT_TRUE(WaitFor([&] {
    manual_->Pull(256);
    return engine.ChannelGetPosition(stream) > 0 && engine.ChannelGetPosition(stream) < length;
  }));
}

TEST_F(AudioEngineTest, ASeekAfterTheEndIsWherePlayGoesOnFrom) {
  AudioEngine& engine = ManualEngine();
  const HSTREAM stream =
      engine.StreamCreateURL(ServeMp3("/t.mp3", MakeMp3({.seconds = 2.0})), nullptr);
  ASSERT_NE(stream, 0u);
  const int64_t length = engine.ChannelGetLength(stream);
  ASSERT_TRUE(engine.ChannelPlay(stream, false));
  ASSERT_TRUE(PullUntilStopped(stream));
  ASSERT_EQ(engine.ChannelGetPosition(stream), length);
  // Nothing pulls between the seek and the play, as when the output has
  // come to rest after the end.
  const int64_t half = length / 10000 / 2 * 10000;
  ASSERT_TRUE(engine.ChannelSetPosition(stream, half));
  EXPECT_EQ(engine.ChannelGetPosition(stream), half);
  ASSERT_TRUE(engine.ChannelPlay(stream, false));
  ASSERT_TRUE(WaitFor([&] {
    manual_->Pull(256);
    return engine.ChannelGetPosition(stream) != half;
  }));
  EXPECT_GT(engine.ChannelGetPosition(stream), half);
  EXPECT_LE(engine.ChannelGetPosition(stream), half + 256 * 4);
}

TEST_F(AudioEngineTest, SpectrumOfAToneHasItsPeakAtTheTonesBin) {
  struct Case {
    size_t bin;
    double amplitude;
  };
  const Case cases[] = {{93, 0.5}, {300, 0.9}, {20, 0.25}};
  AudioEngine& engine = ManualEngine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bin);
    const std::string body = MakeMp3({.frequency = static_cast<double>(c.bin) * kBinHz,
                                      .amplitude = c.amplitude,
                                      .seconds = 1.0,
                                      .kbps = 192});
    const HSTREAM stream = engine.StreamCreateURL(ServeMp3("/tone.mp3", body), nullptr);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(engine.ChannelPlay(stream, false));
    // The volume applies to what is heard, not to what is analysed.
    engine.ChannelSetVolume(stream, 0.1f);
    ASSERT_TRUE(WaitFor([&] {
      manual_->Pull(512);
      return engine.ChannelGetPosition(stream) >= 8192 * 4;
    }));
    std::vector<float> magnitudes(1024, -1.0f);
    ASSERT_TRUE(engine.ChannelGetFFT2048(stream, magnitudes.data()));
    const auto peak = std::max_element(magnitudes.begin(), magnitudes.end());
    EXPECT_EQ(static_cast<size_t>(peak - magnitudes.begin()), c.bin);
    EXPECT_NEAR(*peak, c.amplitude, c.amplitude * 0.2);
    EXPECT_LT(magnitudes[c.bin + 10], 0.01);
    engine.StreamFree(stream);
  }
  float untouched = -1.0f;
  EXPECT_FALSE(engine.ChannelGetFFT2048(12345, &untouched));
  EXPECT_EQ(untouched, -1.0f);
}

TEST_F(AudioEngineTest, VolumeScalesWhatTheOutputGets) {
  const double amplitude = 0.5;
  const std::string body =
      MakeMp3({.frequency = 93 * kBinHz, .amplitude = amplitude, .seconds = 1.0});
  AudioEngine& engine = ManualEngine();
  for (const float volume : {1.0f, 0.5f, 0.0f}) {
    SCOPED_TRACE(volume);
    const HSTREAM stream = engine.StreamCreateURL(ServeMp3("/t.mp3", body), nullptr);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(engine.ChannelSetVolume(stream, volume));
    ASSERT_TRUE(engine.ChannelPlay(stream, false));
    int peak = 0;
    ASSERT_TRUE(WaitFor([&] {
      for (const int16_t sample : manual_->Pull(512)) peak = std::max(peak, std::abs(int{sample}));
      return engine.ChannelGetPosition(stream) >= kBytesPerSecond / 4;
    }));
    EXPECT_NEAR(peak, volume * amplitude * 32767, 0.1 * amplitude * 32767);
    engine.StreamFree(stream);
  }
}

TEST_F(AudioEngineTest, DownloadCallbackSeesEveryBlockThenANullBuffer) {
  AudioEngine& engine = ManualEngine();
  const std::string body = MakeMp3({.seconds = 2.0});
  DownloadLog log;
  const HSTREAM stream = engine.StreamCreateURL(ServeMp3("/t.mp3", body), log.Proc());
  ASSERT_NE(stream, 0u);
  ASSERT_TRUE(WaitFor([&] { return log.Ended(); }));
  const auto calls = log.Calls();
  int64_t received = 0;
  for (size_t i = 0; i + 1 < calls.size(); ++i) {
    EXPECT_GT(calls[i], 0) << "call " << i;
    received += calls[i];
  }
  EXPECT_EQ(received, static_cast<int64_t>(body.size()));
  EXPECT_EQ(engine.StreamGetFilePosition(stream, FilePosition::Buffer),
            static_cast<int64_t>(body.size()));
}

TEST_F(AudioEngineTest, FreeingAStreamEndsItsDownloadAtOnce) {
  AudioEngine& engine = ManualEngine();
  Route slow;
  slow.body = MakeMp3({.seconds = 3.0});
  slow.bytesPerSecond = 4000;
  DownloadLog log;
  const HSTREAM stream = engine.StreamCreateURL(Serve("/slow.mp3", slow), log.Proc());
  ASSERT_NE(stream, 0u);
  ASSERT_TRUE(engine.ChannelPlay(stream, false));
  ASSERT_TRUE(engine.StreamFree(stream));
  // It did not wait for the file: when StreamFree returns, the download has
  // ended with only part of the body in.
  EXPECT_TRUE(log.Ended());
  int64_t received = 0;
  for (const int64_t block : log.Calls()) received += std::max<int64_t>(block, 0);
  EXPECT_LT(received, static_cast<int64_t>(slow.body.size()));
  const size_t calls = log.Calls().size();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(log.Calls().size(), calls);
  EXPECT_EQ(engine.ChannelGetPosition(stream), -1);
  EXPECT_EQ(engine.ChannelGetLength(stream), -1);
  EXPECT_FALSE(engine.StreamFree(stream));
}

TEST_F(AudioEngineTest, StallsWhileTheDataIsShort) {
  AudioEngine& engine = ManualEngine();
  Route slow;
  slow.body = MakeMp3({.seconds = 3.0});
  slow.bytesPerSecond = 8000;  // half of what 128 kbit/s needs
  const HSTREAM stream = engine.StreamCreateURL(Serve("/slow.mp3", slow), nullptr);
  ASSERT_NE(stream, 0u);
  ASSERT_TRUE(engine.ChannelPlay(stream, false));
  ASSERT_TRUE(WaitFor([&] {
    manual_->Pull(4096);
    return engine.ChannelIsActive(stream) == ChannelActive::Stalled;
  }));
  const int64_t stalledAt = engine.ChannelGetPosition(stream);
  EXPECT_LT(stalledAt, engine.ChannelGetLength(stream));
  ASSERT_TRUE(WaitFor([&] {
    manual_->Pull(1024);
    return engine.ChannelGetPosition(stream) > stalledAt;
  }));
}

TEST_F(AudioEngineTest, BodiesThatAreNotPlayableFailCleanly) {
  AudioEngine& engine = ManualEngine();
  engine.SetNetTimeout(500ms);
  const std::string mp3 = MakeMp3({.seconds = 1.0});
  struct Case {
    const char* name;
    Route route;
  };
  Route stalled;
  stalled.body = mp3;
  stalled.sendOnly = 0;
  stalled.holdAfterSend = true;
  const Case cases[] = {
      {"an error status with an MP3 body", {.status = 404, .body = mp3}},
      {"a server error", {.status = 500, .contentType = "text/html", .body = "<html>error</html>"}},
      {"an HTML page",
       {.contentType = "text/html",
        .body = "<html><body>" + std::string(100000, 'x') + "</body></html>"}},
      {"random bytes", {.contentType = "application/octet-stream", .body = RandomBytes(200000)}},
      {"an empty body", {.body = ""}},
      {"a head and then nothing", stalled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadLog log;
    EXPECT_EQ(engine.StreamCreateURL(Serve("/bad", c.route), log.Proc()), 0u);
    const auto calls = log.Calls();
    if (!calls.empty()) {
      EXPECT_EQ(calls.back(), -1);
    }
  }
  EXPECT_EQ(engine.StreamCreateURL(CannedHttpServer::ClosedPortUrl(), nullptr), 0u);
  EXPECT_EQ(engine.StreamCreateURL("not a url", nullptr), 0u);
}

TEST_F(AudioEngineTest, CutShortBodiesEndWhereTheDataEnds) {
  AudioEngine& engine = ManualEngine();
  const std::string mp3 = MakeMp3({.seconds = 2.0});
  struct Case {
    const char* name;
    Route route;
    bool complete;
  };
  const Case cases[] = {
      {"dropped mid-body", {.body = mp3, .sendOnly = mp3.size() / 2}, false},
      {"no Content-Length", {.body = mp3, .announceLength = false}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadLog log;
    const HSTREAM stream = engine.StreamCreateURL(Serve("/cut.mp3", c.route), log.Proc());
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(engine.ChannelPlay(stream, false));
    ASSERT_TRUE(PullUntilStopped(stream));
    const int64_t length = engine.ChannelGetLength(stream);
    EXPECT_EQ(engine.ChannelGetPosition(stream), length);
    if (c.complete) {
      EXPECT_EQ(length, 2 * kBytesPerSecond);
    } else {
      EXPECT_GT(length, kBytesPerSecond / 2);
      EXPECT_LT(length, 3 * kBytesPerSecond / 2);
    }
    EXPECT_TRUE(WaitFor([&] { return log.Ended(); }));
    engine.StreamFree(stream);
  }
}

TEST_F(AudioEngineTest, AStartFedTooSlowlyFailsAtItsLimitThoughBytesKeepComing) {
  AudioEngine& engine = ManualEngine();
  // Every byte comes well within the idle limit, but the first frame, behind
  // an 8 KiB tag, would take 16 s to arrive.
  engine.SetStartLimit(600ms);
  Route crawling;
  crawling.body = Id3v2Tag(8192) + MakeMp3({.seconds = 1.0});
  crawling.bytesPerSecond = 500;
  DownloadLog log;
  EXPECT_EQ(engine.StreamCreateURL(Serve("/crawl.mp3", crawling), log.Proc()), 0u);
  EXPECT_TRUE(log.Ended());
  EXPECT_FALSE(log.Calls().empty());
  EXPECT_LT(log.Calls().size(), 100u);  // a few of its bytes came, far from all

  // The same file, fast enough, starts under the same limit.
  EXPECT_NE(engine.StreamCreateURL(ServeMp3("/fast.mp3", crawling.body), nullptr), 0u);
}

TEST_F(AudioEngineTest, AbortingStartsEndsTheOneUnderWayAndRefusesLaterOnes) {
  AudioEngine& engine = ManualEngine();
  engine.SetNetTimeout(10min);
  engine.SetStartLimit(10min);
  Route held;
  held.held = true;
  const std::string url = Serve("/held.mp3", held);
  std::atomic<bool> returned{false};
  HSTREAM started = 1;
  std::thread starter([&] {
    started = engine.StreamCreateURL(url, nullptr);
    returned = true;
  });
  ASSERT_TRUE(WaitFor([&] { return server_.Waiting() == 1; }));
  EXPECT_FALSE(returned);
  engine.AbortStarts();
  // The start's own limits are far off: only the abort can end it now.
  EXPECT_TRUE(WaitFor([&] { return returned.load(); }));
  server_.Release();  // lets a start the abort missed end, so the join cannot hang
  starter.join();
  EXPECT_EQ(started, 0u);
  EXPECT_EQ(engine.StreamCreateURL(ServeMp3("/t.mp3", MakeMp3({.seconds = 1.0})), nullptr), 0u);
}

TEST_F(AudioEngineTest, ALengthTheFileCannotHoldIsNotTrusted) {
  // The decoder walks every frame of the length it is told while it works
  // out the length of a resampled file: the length it reports is the
  // measure of that work.
  const ToneFile tone{.seconds = 1.0, .sampleRate = 22050, .channels = 1, .kbps = 64};
  const std::string honest = MakeMp3(tone);
  std::string crafted = honest;
  size_t tag = crafted.find("Info");
  if (tag > 64) tag = crafted.find("Xing");  // npos is past 64 too
  ASSERT_LT(tag, 64u);
  ASSERT_EQ(crafted[tag + 7] & 1, 1);  // the frame count is there
  crafted.replace(tag + 8, 4, std::string("\x2D\x00\x00\x06", 4));
  // "ID3" with a version or revision no tag has: the decoder does not skip
  // what its size claims, and looks for frames right behind it.
  const std::string badVersion = std::string("ID3\xFF\x00\x00\x00\x00\x04\x00", 10) + crafted;
  const std::string badRevision = std::string("ID3\x03\xFF\x00\x00\x00\x04\x00", 10) + crafted;
  ToneFile untagged = tone;
  untagged.lameTag = false;
  const std::string estimated = MakeMp3(untagged);
  Route hugeLength;
  hugeLength.raw =
      "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: 100000000000\r\n\r\n" +
      estimated;

  // One 22050 Hz frame, resampled, in bytes of PCM.
  constexpr int64_t kFrame = 576 * 2 * 4;
  // About the most a 64 kbit/s stream can hold, what a stream may keep (the
  // decoder's estimate is within a few percent); 100 GB would be 400 times it.
  const double mostSeconds = static_cast<double>(kMaxStreamBytes) * 8 / 64000 * 1.1;
  struct Case {
    const char* name;
    Route route;
    // The length it may report, and the PCM it holds, within one frame's
    // rounding: the header frame and the encoder's delay and padding of a
    // file whose header is not taken count as sound, a few frames more.
    int64_t decodedAtLeast;
    int64_t decodedAtMost;
  };
  const Case cases[] = {
      {"an honest file keeps its exact length", {.body = honest}, kBytesPerSecond, kBytesPerSecond},
      {"an Info header claiming 0x2D000006 frames in 8 KiB",
       {.body = crafted},
       kBytesPerSecond,
       kBytesPerSecond + 8 * kFrame},
      {"that header behind a tag header of version 255",
       {.body = badVersion},
       kBytesPerSecond,
       kBytesPerSecond + 8 * kFrame},
      {"that header behind a tag header of revision 255",
       {.body = badRevision},
       kBytesPerSecond,
       kBytesPerSecond + 8 * kFrame},
      {"a Content-Length of 100 GB before a file without a header", hugeLength,
       kBytesPerSecond - kFrame, kBytesPerSecond + 8 * kFrame},
  };
  AudioEngine& engine = ManualEngine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HSTREAM stream =
        engine.StreamCreateURL(Serve("/f.mp3", c.route), nullptr, StreamMode::DecodeOnly);
    ASSERT_NE(stream, 0u);
    const int64_t length = engine.ChannelGetLength(stream);
    EXPECT_LT(engine.ChannelBytes2Seconds(stream, length), mostSeconds);
    if (c.route.raw) {
      EXPECT_EQ(engine.StreamGetFilePosition(stream, FilePosition::End), 100000000000);
    } else {
      EXPECT_GE(length, c.decodedAtLeast);
      EXPECT_LE(length, c.decodedAtMost);
    }
    const int64_t decoded = DecodeToEnd(stream);
    EXPECT_GE(decoded, c.decodedAtLeast);
    EXPECT_LE(decoded, c.decodedAtMost);
    engine.StreamFree(stream);
  }
}

TEST_F(AudioEngineTest, WithoutAnOutputEveryStreamFails) {
  const std::string url = ServeMp3("/t.mp3", MakeMp3({.seconds = 1.0}));
  AudioEngine missing(nullptr, std::make_unique<MissingOutput>());
  EXPECT_FALSE(missing.Init(44100));
  EXPECT_EQ(missing.StreamCreateURL(url, nullptr), 0u);
  AudioEngine unopened(nullptr, MakeNullOutput());
  EXPECT_EQ(unopened.StreamCreateURL(url, nullptr), 0u);
  EXPECT_EQ(unopened.ChannelIsActive(0), ChannelActive::Stopped);
  EXPECT_EQ(unopened.ChannelBytes2Seconds(0, 176400), -1);
}

TEST_F(AudioEngineTest, WhatTheWindowAsksIsAnsweredWhileTheOutputOpens) {
  std::promise<void> release;
  auto output = std::make_unique<HeldOutput>(release.get_future().share());
  HeldOutput* held = output.get();
  AudioEngine engine(nullptr, std::move(output));
  std::thread opener([&] { EXPECT_TRUE(engine.Init(44100)); });
  ASSERT_TRUE(WaitFor([&] { return held->Opening(); }));
  // The play button's picture, the download gauge and the volume bar ask
  // the engine at any time, the opening's too.
  std::atomic<bool> answered{false};
  std::thread window([&] {
    EXPECT_EQ(engine.ChannelIsActive(0), ChannelActive::Stopped);
    EXPECT_EQ(engine.StreamGetFilePosition(0, FilePosition::Buffer), -1);
    EXPECT_FALSE(engine.ChannelSetVolume(0, 0.5f));
    answered = true;
  });
  EXPECT_TRUE(WaitFor([&] { return answered.load(); }));
  release.set_value();
  window.join();
  opener.join();
}

}  // namespace
}  // namespace kalvora
