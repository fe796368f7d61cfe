// The Qt-free trace: what a line may show of a URL, where lines go with and
// without a sink, and the line a worker's escaped error leaves.
#include "base/Log.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/WorkerRegistry.h"
#include "base/WorkerThread.h"

namespace kalvora {
namespace {

TEST(Log, UrlShowsNoQueryFragmentOrUserPart) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://127.0.0.1:9/?act=login&email=demo%40kalvora.local&pass=s3cret",
       "http://127.0.0.1:9/"},
      {"http://user:s3cret@host:8080/cs8/u1/audio/a.mp3?x=1#top",
       "http://host:8080/cs8/u1/audio/a.mp3"},
      {"http://host/path#pass=s3cret", "http://host/path"},
      {"http://host?next=http://u:s3cret@elsewhere/", "http://host"},
      {"https://a@b@host/p", "https://host/p"},
      {"host/path?q=s3cret", "host/path"},
      {"http://host/plain/path.mp3", "http://host/plain/path.mp3"},
      {"", ""},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(UrlForLog(url), shown) << url;
}

struct Line {
  LogArea area;
  LogLevel level;
  std::string text;
  bool operator==(const Line&) const = default;
};

// A sink is a plain function; it records here.
std::mutex recordedMutex;
std::vector<Line> recorded;

void Record(LogArea area, LogLevel level, std::string_view text) {
  std::lock_guard lock(recordedMutex);
  recorded.push_back({area, level, std::string(text)});
}

class LogLines : public ::testing::Test {
 protected:
  void SetUp() override {
    recorded.clear();
    previous_ = SetLogSink(Record);
  }
  void TearDown() override { SetLogSink(previous_); }
  static std::vector<Line> Recorded() {
    std::lock_guard lock(recordedMutex);
    return recorded;
  }

 private:
  LogSink previous_ = nullptr;
};

TEST_F(LogLines, SinkGetsAreaLevelAndOneLineOfText) {
  LogWarning(LogArea::Download, "download of \"A\nB\" failed:\tHTTP 404\r");
  LogInfo(LogArea::Net, "plain");
  EXPECT_EQ(Recorded(), (std::vector<Line>{{LogArea::Download, LogLevel::Warning,
                                            "download of \"A B\" failed: HTTP 404 "},
                                           {LogArea::Net, LogLevel::Info, "plain"}}));
}

TEST_F(LogLines, WithoutASinkLinesGoToStandardError) {
  SetLogSink(nullptr);
  ::testing::internal::CaptureStderr();
  LogWarning(LogArea::Upkeep, "update check failed: HTTP/1.1 500 Internal Server Error");
  LogInfo(LogArea::App, "started");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "kalvora.upkeep: warning: update check failed: HTTP/1.1 500 Internal Server Error\n"
            "kalvora.app: started\n");
  EXPECT_TRUE(Recorded().empty());
}

class Failing final : public WorkerThread {
 public:
  Failing() : WorkerThread(LogArea::Listen) {}

 protected:
  void Execute() override { throw std::runtime_error("'12x' is not a valid integer value"); }
};

TEST_F(LogLines, ErrorEscapingAWorkerIsLoggedInItsArea) {
  WorkerRegistry registry;
  (new Failing())->Start(registry);
  registry.JoinAll();
  EXPECT_EQ(Recorded(),
            (std::vector<Line>{
                {LogArea::Listen, LogLevel::Warning,
                 "a worker thread ended by an error: '12x' is not a valid integer value"}}));
}

TEST(LogAreas, EachAreaHasItsCategory) {
  const std::pair<LogArea, const char*> cases[] = {
      {LogArea::Base, "kalvora.base"},         {LogArea::Net, "kalvora.net"},
      {LogArea::Search, "kalvora.search"},     {LogArea::Listen, "kalvora.listen"},
      {LogArea::Download, "kalvora.download"}, {LogArea::Upkeep, "kalvora.upkeep"},
      {LogArea::App, "kalvora.app"},
  };
  for (const auto& [area, name] : cases) EXPECT_EQ(LogAreaName(area), name);
}

}  // namespace
}  // namespace kalvora
