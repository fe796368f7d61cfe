// The engine against the track files of the demo music service, with its
// fault switches.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <limits>
#include <regex>
#include <vector>

#include "listen/core/AudioEngine.h"
#include "listen/core/AudioOutput.h"
#include "listen/core/StreamDownload.h"
#include "tests/support/DemoService.h"
#include "tests/support/PlainHttp.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/listen/DownloadLog.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;
using test::DemoService;
using test::DownloadLog;
using test::WaitFor;

// The file URL of the first track a search for `query` shows.
std::string FirstTrackUrl(const DemoService& service, const std::string& query) {
  const test::HttpReply page =
      test::httpGet(service.url("/gsearch.php?section=audio&q=" + query), service.logInCookie());
  std::smatch match;
  const std::regex operate(R"(operate\(\d+,(\d+),(\d+),'([^']+)',\d+\))");
  if (!std::regex_search(page.body, match, operate)) return {};
  return service.url("/cs" + match[1].str() + "/u" + match[2].str() + "/audio/" + match[3].str() +
                     ".mp3");
}

// This process's resident memory in bytes.
int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0;
  int64_t resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

int64_t DecodeToEnd(AudioEngine& engine, HSTREAM stream) {
  std::vector<char> buffer(64 * 1024);
  int64_t total = 0;
  for (int64_t got; (got = engine.ChannelGetData(stream, buffer.data(), 64 * 1024)) > 0;) {
    total += got;
  }
  return total;
}

TEST(DemoTrackTest, TracksPlayThroughTheirDurationAndEndAtTheirLength) {
  DemoService service;
  struct Case {
    const char* name;
    std::string url;
    double seconds;
  };
  const Case cases[] = {
      {"a 2-second catalogue track at 128 kbit/s", FirstTrackUrl(service, "short:1"), 2.0},
      {"a 3-second file at 320 kbit/s", service.url("/long/3.mp3"), 3.0},
  };
  AudioEngine engine(nullptr, MakeNullOutput());
  ASSERT_TRUE(engine.Init(44100));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto size = test::httpGet(c.url).body.size();
    ASSERT_GT(size, 0u);
    DownloadLog log;
    const HSTREAM stream = engine.StreamCreateURL(c.url, log.Proc());
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(engine.StreamGetFilePosition(stream, FilePosition::End), static_cast<int64_t>(size));
    const int64_t length = engine.ChannelGetLength(stream);
    // The service's files play their duration and less than 40 ms more.
    EXPECT_GE(engine.ChannelBytes2Seconds(stream, length), c.seconds);
    EXPECT_LT(engine.ChannelBytes2Seconds(stream, length), c.seconds + 0.04);
    ASSERT_TRUE(engine.ChannelPlay(stream, false));
    // Played through, not skipped to the end: the position only moves on,
    // and passes through the track's middle.
    int64_t last = 0;
    bool wentBack = false;
    bool sawMiddle = false;
    ASSERT_TRUE(WaitFor(
        [&] {
          const int64_t position = engine.ChannelGetPosition(stream);
          wentBack = wentBack || position < last;
          sawMiddle = sawMiddle || (position > 0 && position < length);
          last = position;
          return engine.ChannelIsActive(stream) == ChannelActive::Stopped;
        },
        15s));
    EXPECT_FALSE(wentBack);
    EXPECT_TRUE(sawMiddle);
    EXPECT_EQ(engine.ChannelGetLength(stream), length);
    EXPECT_EQ(engine.ChannelGetPosition(stream), length);
    EXPECT_TRUE(log.Ended());
    EXPECT_EQ(engine.StreamGetFilePosition(stream, FilePosition::Buffer),
              static_cast<int64_t>(size));
    engine.StreamFree(stream);
  }
}

TEST(DemoTrackTest, FaultyAnswersFailCleanlyOrEndWhereTheDataEnds) {
  DemoService service;
  const std::string url = service.url("/long/4.mp3");
  AudioEngine engine(nullptr, MakeNullOutput());
  ASSERT_TRUE(engine.Init(44100));
  engine.SetNetTimeout(1s);
  const HSTREAM whole = engine.StreamCreateURL(url, nullptr, StreamMode::DecodeOnly);
  ASSERT_NE(whole, 0u);
  const int64_t wholeLength = DecodeToEnd(engine, whole);
  engine.StreamFree(whole);

  enum class Expect { Fails, EndsEarly, Complete };
  struct Case {
    const char* fault;
    Expect expect;
  };
  const Case cases[] = {
      {"error-status", Expect::Fails},      {"stall", Expect::Fails},
      {"drop-mid-body", Expect::EndsEarly}, {"no-content-length", Expect::Complete},
      {"slow", Expect::Complete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    service.setFaults({c.fault});
    DownloadLog log;
    const HSTREAM stream = engine.StreamCreateURL(url, log.Proc(), StreamMode::DecodeOnly);
    if (c.expect == Expect::Fails) {
      EXPECT_EQ(stream, 0u);
      continue;
    }
    ASSERT_NE(stream, 0u);
    const int64_t decoded = DecodeToEnd(engine, stream);
    EXPECT_EQ(engine.ChannelGetLength(stream), decoded);
    EXPECT_EQ(engine.ChannelGetPosition(stream), decoded);
    if (c.expect == Expect::Complete) {
      EXPECT_EQ(decoded, wholeLength);
    } else {
      EXPECT_GT(decoded, wholeLength / 3);
      EXPECT_LT(decoded, 2 * wholeLength / 3);
    }
    EXPECT_TRUE(WaitFor([&] { return log.Ended(); }, 15s));
    engine.StreamFree(stream);
  }
}

TEST(DemoTrackTest, AnEndlessBodyIsKeptUpToTheCapAndWhatArrivedPlays) {
  constexpr int64_t kMiB = 1024 * 1024;
  DemoService service;
  const std::string url = service.url("/long/600.mp3");
  AudioEngine engine(nullptr, MakeNullOutput());
  ASSERT_TRUE(engine.Init(44100));
  const int64_t idle = ResidentBytes();
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer's shadow is several times the memory it watches, so the
  // resident figure says nothing there; the cap itself is still checked.
  constexpr bool kResidentTells = false;
  constexpr int64_t kToolAllowance = 0;
#elif defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer's shadow (a byte for every eight written) and its
  // quarantine of freed blocks count as resident too.
  constexpr bool kResidentTells = true;
  constexpr int64_t kToolAllowance = 128 * kMiB;
#else
  constexpr bool kResidentTells = true;
  constexpr int64_t kToolAllowance = 0;
#endif
  const int64_t bound =
      kResidentTells ? idle + 300 * kMiB + kToolAllowance : std::numeric_limits<int64_t>::max();

  service.setFaults({"endless-body"});
  DownloadLog log;
  const HSTREAM stream = engine.StreamCreateURL(url, log.Proc());
  ASSERT_NE(stream, 0u);
  ASSERT_TRUE(engine.ChannelPlay(stream, false));
  // Stops early, rather than eat the machine, where there is no cap.
  int64_t peak = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        peak = std::max(peak, ResidentBytes());
        return log.Ended() || peak > bound;
      },
      60s));
  EXPECT_LT(peak, bound);
  EXPECT_TRUE(log.Ended());
  EXPECT_EQ(engine.StreamGetFilePosition(stream, FilePosition::Buffer), kMaxStreamBytes);
  EXPECT_LT(ResidentBytes(), bound);

  // The track goes on playing from what arrived.
  const int64_t at = engine.ChannelGetPosition(stream);
  EXPECT_TRUE(WaitFor([&] { return engine.ChannelGetPosition(stream) > at + 44100; }));
  EXPECT_EQ(engine.ChannelIsActive(stream), ChannelActive::Playing);

  // Freed, its memory goes back (on the engine's own worker).
  engine.StreamFree(stream);
  if (kResidentTells) {
    EXPECT_TRUE(WaitFor([&] { return ResidentBytes() < idle + 64 * kMiB + kToolAllowance; }));
  }
}

}  // namespace
}  // namespace kalvora
