// The download worker against the demo service, with the window side played
// by a plain fake and the user-interface thread by the test's own thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "base/UiDispatcher.h"
#include "base/WorkerRegistry.h"
#include "download/core/DownloadSink.h"
#include "download/core/DownloadThread.h"
#include "download/core/LeftDownloads.h"
#include "download/core/ResumeNote.h"
#include "download/core/StatusText.h"
#include "net/CookieStore.h"
#include "tests/support/CannedHttpServer.h"
#include "tests/support/DemoService.h"
#include "tests/support/DemoTracks.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PlainHttp.h"
#include "tests/support/TempDir.h"
#include "tests/support/TrackTagRead.h"

namespace kalvora {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Row {
  // The name the download was started with. DownloadEnded and FindRow look a row up by it, so a
  // test that runs two downloads at once gives them different captions.
  std::string caption;
  std::string status;
};

// The download list and the rest of the window side. Touched only from the
// test's thread, which plays the user-interface thread.
class FakeWindow final : public DownloadSink {
 public:
  std::vector<Row> rows;
  std::vector<std::string> events;  // "show-hide", "delete <caption>"
  // Each status text with the moment SetRowStatus got it, so the tests can check the spacing of
  // the updates as well as their wording. The failure text written by DownloadEnded goes through
  // SetRowStatus too and ends up here as the last entry.
  std::vector<std::pair<Clock::time_point, std::string>> statuses;
  bool openAfter = false;
  std::vector<std::string> asked;
  // The reply to an open question, kept until a test calls it. Non-null means a question is
  // waiting; a test that asks again must empty it first, or its wait for the next question would
  // end at once on the old one.
  std::function<void(bool)> pendingAnswer;
  std::vector<std::string> opened;
  std::vector<DownloadOutcome> outcomes;

  int RowCount() const override { return static_cast<int>(rows.size()); }
  std::string RowCaption(int row) const override {
    return rows.at(static_cast<size_t>(row)).caption;
  }
  void SetRowStatus(int row, const std::string& text) override {
    rows.at(static_cast<size_t>(row)).status = text;
    statuses.emplace_back(Clock::now(), text);
  }
  // As a list without kept rows: a completed or stopped download's row
  // goes, a failed one shows why.
  void DownloadEnded(const std::string& name, const DownloadOutcome& outcome) override {
    outcomes.push_back(outcome);
    // The row is looked up by name at the moment the download ends, not remembered from its start,
    // because rows erased meanwhile shift the numbers. A negative result means the row is already
    // gone, and there is nothing left to update.
    const int row = TDownloadThread::SearchByName(*this, name);
    if (row < 0) return;
    if (outcome.end == DownloadOutcome::End::Failed) {
      SetRowStatus(row, FailureStatusText(outcome.failure));
    } else {
      // The event takes its caption from the row, so it has to be recorded before the erase below.
      events.push_back("delete " + rows.at(static_cast<size_t>(row)).caption);
      rows.erase(rows.begin() + row);
    }
  }
  void ShowHide() override { events.emplace_back("show-hide"); }
  bool OpenAfter() const override { return openAfter; }
  void AskOpen(const std::string& name, std::function<void(bool)> answer) override {
    asked.push_back(name);
    pendingAnswer = std::move(answer);
  }
  void OpenFile(const std::string& path) override { opened.push_back(path); }

  // Returns the first row with exactly this caption, or nullptr once the row is gone, which the
  // tests read as "completed or stopped". The pointer goes into `rows`, so adding or erasing a
  // row, or resetting the window, makes it invalid.
  const Row* FindRow(const std::string& caption) const {
    for (const Row& row : rows) {
      if (row.caption == caption) return &row;
    }
    return nullptr;
  }
};

class DownloadWorker : public ::testing::Test {
 protected:
  // One service is started for the whole suite and shared by its tests, so faults set by one test
  // would still be on in the next. SetUp clears them for that reason.
  static void SetUpTestSuite() { service_ = new test::DemoService(); }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }
  void SetUp() override { service_->setFaults({}); }

  std::string BlobUrl(int64_t bytes) const {
    return service_->url("/blob/" + std::to_string(bytes));
  }
  // The reference bytes come from the same service by a plain request. That request must not be
  // slowed or cut, so the faults are switched off first and stay off afterwards: a test that still
  // needs a fault has to set it again, as the loops do at the top of each round.
  std::string Expected(int64_t bytes) const {
    service_->setFaults({});
    return test::httpGet(BlobUrl(bytes)).body;
  }
  fs::path Target(const std::string& stem) const { return music_ / (stem + ".mp3"); }

  // Adds the row the manager would add, starts a worker and returns its handle.
  DownloadHandle Start(const std::string& name, const std::string& url, const fs::path& path) {
    window_.rows.push_back({name, "Подготовка..."});
    return StartDownload(host_, {url, name, path.string()});
  }
  // Waits while the dispatcher runs the worker's window calls on this thread, which is how the
  // rows and statuses get filled in. The result is false when the worker still runs after the
  // timeout, so callers assert it before they look at files or rows.
  bool RunUntilEnded(const DownloadHandle& worker, int timeoutMs = 20000) {
    return ui_.RunUntil([&] { return !worker.Running(); }, timeoutMs);
  }

  static test::DemoService* service_;
  test::TempDir music_{"kalvora-music"};
  QueueUiDispatcher ui_;
  CookieStore cookies_;
  FakeWindow window_;
  // Declared after the dispatcher, the window and the cookies because its initializer refers to
  // them, and members are built in declaration order. The host keeps the address of window_, which
  // is why tests reset the window by assigning a new FakeWindow to it: the address stays the same.
  std::shared_ptr<DownloadHost> host_ = std::make_shared<DownloadHost>(ui_, &window_, &cookies_);
};

test::DemoService* DownloadWorker::service_ = nullptr;

TEST_F(DownloadWorker, CompletedDownloadReplacesTheFileAndRemovesTheRow) {
  // Three whole MiB and 17 odd bytes, 3145745 in all, so the body does not end on a round block
  // boundary and a lost last piece would show in the comparison.
  const int64_t size = 3 * 1024 * 1024 + 17;
  const fs::path target = Target("Artist - Song");
  test::WriteFile(target, "an earlier download");
  DownloadHandle worker = Start("Artist - Song", BlobUrl(size), target);
  ASSERT_TRUE(RunUntilEnded(worker));

  EXPECT_EQ(test::ReadFile(target), Expected(size));
  EXPECT_FALSE(fs::exists(target.string() + ".part"));
  EXPECT_EQ(window_.events,
            (std::vector<std::string>{"show-hide", "delete Artist - Song", "show-hide"}));
  EXPECT_TRUE(window_.asked.empty());
}

TEST_F(DownloadWorker, ACompleteTrackIsTaggedBeforeItTakesItsName) {
  const std::string url = test::demoTracks(*service_, "n:1", 1).at(0).url;
  // Both forms of the track are fetched beforehand by plain requests, without and with the
  // uploader's tag. They are what the landed files are compared with, so the faults must match the
  // form being fetched.
  const std::string served = test::httpGet(url).body;
  service_->setFaults({"tagged-files"});
  const std::string uploaded = test::httpGet(url).body;
  service_->setFaults({});
  // Three combinations: tagging on with a bare track adds a tag, tagging off leaves the bytes as
  // served, and tagging on with a track that already has its uploader's tag leaves that one alone.
  struct Case {
    const char* stem;
    bool tags;
    bool tagged;  // the service sends its uploader's tag
  };
  for (const Case& c :
       {Case{"tagged", true, false}, Case{"off", false, false}, Case{"uploaded", true, true}}) {
    SCOPED_TRACE(c.stem);
    service_->setFaults(c.tagged ? std::vector<std::string>{"tagged-files"}
                                 : std::vector<std::string>{});
    // The tag's fields come out of this name: "Rock & Roll Union - tagged" has to read back as the
    // artist "Rock & Roll Union" and the title "tagged". The ampersand shows that the text reaches
    // the tag unaltered.
    const std::string name = "Rock & Roll Union - " + std::string(c.stem);
    const fs::path target = Target(c.stem);
    window_.rows.push_back({name, "Подготовка..."});
    // The item is built by hand rather than through Start, which has no way to set Tags.
    TDownloadItem item{url, name, target.string()};
    item.Tags = c.tags;
    ASSERT_TRUE(RunUntilEnded(StartDownload(host_, std::move(item))));
    const std::string landed = test::ReadFile(target);
    if (c.tagged) {
      EXPECT_EQ(landed, uploaded);
    } else if (!c.tags) {
      EXPECT_EQ(landed, served);
    } else {
      const test::TrackTagRead read = test::ReadTrackTag(target);
      EXPECT_EQ(read.version, 3u);
      EXPECT_EQ(read.artist, "Rock & Roll Union");
      EXPECT_EQ(read.title, c.stem);
      // The new tag stands in front of the audio. Past its length the file must equal the served
      // bytes, so tagging has neither cut nor changed the track itself.
      EXPECT_EQ(landed.substr(test::Id3v2TagSize(landed)), served);
    }
  }
}

TEST_F(DownloadWorker, StatusRefreshesWhileDataFlows) {
  // 256 KiB/s: a 700 000-byte body takes about 2.7 s.
  const int64_t size = 700000;
  for (const bool announced : {true, false}) {
    service_->setFaults(announced ? std::vector<std::string>{"slow"}
                                  : std::vector<std::string>{"slow", "no-content-length"});
    // A fresh window drops the texts of the previous round, which have the other shape and would
    // fail the match below.
    window_ = FakeWindow();
    const fs::path target = Target(announced ? "with length" : "without length");
    DownloadHandle worker = Start("track", BlobUrl(size), target);
    ASSERT_TRUE(RunUntilEnded(worker));
    EXPECT_EQ(test::ReadFile(target), Expected(size)) << announced;

    // With no total announced, no time left can be told.
    const std::regex shape(announced ? R"((\d+)% 0\.67 MB (\d+) Kb/s(, \d+:\d\d)?)"
                                     : R"(--% (\d+\.\d\d) MB (\d+) Kb/s)");
    ASSERT_GE(window_.statuses.size(), 2u) << announced;
    // Starts below zero so that a first text of 0% counts as a rise. Each later text must show a
    // higher percentage than the one before: at 256 KiB/s a quarter of a second brings 64 KiB,
    // about 9% of 700000 bytes, so two texts have no reason to show the same figure.
    int lastPercent = -1;
    for (size_t i = 0; i < window_.statuses.size(); ++i) {
      const std::string& text = window_.statuses[i].second;
      std::smatch parts;
      ASSERT_TRUE(std::regex_match(text, parts, shape)) << text;
      if (announced) {
        const int percent = std::stoi(parts[1]);
        EXPECT_GT(percent, lastPercent) << text;
        EXPECT_LE(percent, 100) << text;
        lastPercent = percent;
      }
      // The service sends 256 KiB/s; whole KiB over whole (truncated) seconds
      // puts the average between about 128 and 512.
      const int speed = std::stoi(parts[2]);
      EXPECT_TRUE(speed == 0 || (speed > 100 && speed < 600)) << text;
      // At least 250 ms apart (the tick clock counts whole milliseconds).
      if (i > 0) {
        EXPECT_GE(window_.statuses[i].first - window_.statuses[i - 1].first,
                  std::chrono::milliseconds(249));
      }
    }
    // The first second shows no rate.
    const std::string& first = window_.statuses.front().second;
    // Matching the end of the text also rules out a time left, which would follow the speed.
    EXPECT_TRUE(first.ends_with(" MB 0 Kb/s")) << first;
    EXPECT_EQ(window_.FindRow("track"), nullptr);
  }
}

TEST_F(DownloadWorker, FailedDownloadKeepsTheEarlierFileAndShowsWhy) {
  // Only the body cut off midway leaves something worth resuming: half of the 2 MiB blob, 1 MiB.
  // In the other cases no usable byte arrived, so neither a part file nor a note may stay behind.
  const struct {
    const char* what;
    std::vector<std::string> faults;
    std::string url;  // empty: a blob of the service
    bool folderMissing;
    const char* status;
    int64_t keptBytes;  // what stays in the ".part" for a later attempt
  } cases[] = {
      {"body cut off", {"drop-mid-body"}, "", false, "Ошибка: связь прервана", 1024 * 1024},
      {"error status", {"error-status"}, "", false, "Ошибка: HTTP 404", 0},
      {"nobody listening", {}, "http://127.0.0.1:1/blob/10", false, "Ошибка: нет соединения", 0},
      {"no music folder", {}, "", true, "Ошибка: не удалось создать файл", 0},
      {"empty body", {}, service_->url("/blob/0"), false, "Ошибка: пустой файл", 0},
  };
  for (const auto& c : cases) {
    service_->setFaults(c.faults);
    window_ = FakeWindow();
    const fs::path folder = c.folderMissing ? music_ / "missing" : music_.path();
    const fs::path target = folder / "Track.mp3";
    // With the folder missing there is nowhere to put an earlier file. Writing one would call for
    // creating the folder, and the case is about the worker not creating it.
    if (!c.folderMissing) test::WriteFile(target, "an earlier download");
    DownloadHandle worker =
        Start("Track", c.url.empty() ? BlobUrl(2 * 1024 * 1024) : c.url, target);
    ASSERT_TRUE(RunUntilEnded(worker)) << c.what;

    if (c.folderMissing) {
      EXPECT_FALSE(fs::exists(folder)) << c.what;
    } else {
      EXPECT_EQ(test::ReadFile(target), "an earlier download") << c.what;
    }
    const fs::path part = target.string() + ".part";
    const fs::path note = target.string() + ".info";
    if (c.keptBytes > 0) {
      EXPECT_EQ(test::ReadFile(part), Expected(2 * 1024 * 1024).substr(0, c.keptBytes)) << c.what;
      EXPECT_TRUE(fs::exists(note)) << c.what;
      // The cases share the name Track.mp3, so what this one kept is removed by hand. Otherwise
      // the next case would find a part with a matching note and try to go on from it.
      fs::remove(part);
      fs::remove(note);
    } else {
      EXPECT_FALSE(fs::exists(part)) << c.what;
      EXPECT_FALSE(fs::exists(note)) << c.what;
    }
    const Row* row = window_.FindRow("Track");
    ASSERT_NE(row, nullptr) << c.what;
    EXPECT_EQ(row->status, c.status) << c.what;
    // The busy display is switched on and off again, and no "delete" stands between the two: a
    // failed row stays to show its reason.
    EXPECT_EQ(window_.events, (std::vector<std::string>{"show-hide", "show-hide"})) << c.what;
  }
}

TEST_F(DownloadWorker, StopEndsTheTransferAndLeavesNoFile) {
  // Data flowing slowly, and a server that sends the head and then nothing:
  // either way the stop disconnects at once.
  for (const char* fault : {"slow", "stall"}) {
    service_->setFaults({fault});
    window_ = FakeWindow();
    const fs::path target = Target(fault);
    const fs::path part = target.string() + ".part";
    DownloadHandle worker = Start("Track", BlobUrl(20 * 1024 * 1024), target);
    // The two servers need different signs that the transfer is under way. Slow data soon brings a
    // status text; a stalled body brings none, so there the part file's appearance is awaited
    // instead.
    if (std::string(fault) == "slow") {
      ASSERT_TRUE(ui_.RunUntil([&] { return !window_.statuses.empty(); }, 10000));
    } else {
      ASSERT_TRUE(ui_.RunUntil([&] { return fs::exists(part); }, 10000));
      ui_.RunUntil([] { return false; }, 500);  // the head is in, the body never comes
    }
    worker.Stop();
    // At 256 KiB/s the 20 MiB would take 80 s, and a stalled body would never finish. Ending
    // within 5 s therefore shows that the stop broke the connection instead of waiting for data.
    ASSERT_TRUE(RunUntilEnded(worker, 5000)) << fault;
    EXPECT_FALSE(fs::exists(target)) << fault;
    // A stop throws the partial data away, unlike a pause, which keeps the part and its note for
    // the next start.
    EXPECT_FALSE(fs::exists(part)) << fault;
    EXPECT_EQ(window_.FindRow("Track"), nullptr) << fault;
    EXPECT_TRUE(window_.asked.empty()) << fault;
  }
}

TEST_F(DownloadWorker, APauseKeepsWhatArrivedAndTheNextStartGoesOnWithARange) {
  // 256 KiB/s: a million bytes take about 4 s.
  const int64_t size = 1000000;
  service_->setFaults({"slow"});
  const fs::path target = Target("Paused");
  const fs::path part = target.string() + ".part";
  DownloadHandle worker = Start("Paused", BlobUrl(size), target);
  // Pausing only after 300000 bytes, a little over a second in, makes sure there is something to
  // keep, while about 700000 bytes are still to come, so the download can't finish before the
  // pause takes hold.
  ASSERT_TRUE(
      ui_.RunUntil([&] { return fs::exists(part) && fs::file_size(part) > 300000; }, 10000));
  worker.Pause();
  ASSERT_TRUE(RunUntilEnded(worker, 5000));
  const auto kept = static_cast<int64_t>(fs::file_size(part));
  EXPECT_LT(kept, size);
  EXPECT_TRUE(fs::exists(target.string() + ".info"));
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(window_.asked.empty());

  service_->setFaults({});
  // The request log keeps growing, so the number of earlier requests is the index of the next one.
  // The later check is "greater than" and not "one more" because Expected fetches a blob too.
  const size_t before = service_->requests("/blob/").size();
  window_.rows.push_back({"Paused", "Подготовка..."});
  DownloadHandle again = StartDownload(host_, {BlobUrl(size), "Paused", target.string()});
  ASSERT_TRUE(RunUntilEnded(again));
  EXPECT_EQ(test::ReadFile(target), Expected(size));
  EXPECT_FALSE(fs::exists(part));
  const auto requests = service_->requests("/blob/");
  ASSERT_GT(requests.size(), before);
  // The next start asks from the first missing byte, which is the size of the part: with 327680
  // bytes kept the header is "bytes=327680-". The open end asks for the rest of the file.
  EXPECT_EQ(requests[before].header("range"), "bytes=" + std::to_string(kept) + "-");
}

TEST_F(DownloadWorker, TheStatusTellsTheTimeLeftAfterTwoSeconds) {
  // About 3 s at 256 KiB/s.
  service_->setFaults({"slow"});
  DownloadHandle worker = Start("Timed", BlobUrl(800000), Target("Timed"));
  ASSERT_TRUE(RunUntilEnded(worker));
  ASSERT_FALSE(window_.statuses.empty());
  // The MB figure is the whole file, 800000 / 1048576 = 0.76. After two seconds about 524000 bytes
  // are in and some 276000 are left, about one second at this rate, so the time told must lie
  // between 0:00 and 0:02.
  const std::regex withTime(R"(\d+% 0\.76 MB \d+ Kb/s, 0:0[0-2])");
  const auto start = window_.statuses.front().first;
  bool told = false;
  for (const auto& [at, text] : window_.statuses) {
    // Times are counted from the first status text, which comes after the transfer's own start, so
    // the limit is set well under the two seconds after which a time left may appear.
    if (at - start < std::chrono::milliseconds(1500)) {
      EXPECT_EQ(text.find(','), std::string::npos) << text;  // too early to tell
    }
    told = told || std::regex_match(text, withTime);
  }
  EXPECT_TRUE(told);
}

// The program's end is no person's stop: what arrived stays with its note,
// and the next download of the track asks only for the rest.
TEST_F(DownloadWorker, TheProgramsEndKeepsWhatArrivedForTheNextDownload) {
  std::string body(100000, '\0');
  // The letters run a to z and repeat, so rest bytes joined at a wrong place would not match. The
  // byte at 40000 is 'm', since 40000 % 26 is 12.
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
  test::CannedHttpServer server;
  test::Route first;
  first.body = body;
  first.headers = "ETag: \"v1\"\r\n";
  first.sendOnly = 40000;
  // After 40000 bytes the connection is held open and silent. The worker thus sees neither an end
  // nor an error, and it is StopAll that ends it.
  first.holdAfterSend = true;
  server.Set("/f", first);
  const fs::path target = Target("Track");
  const fs::path part = target.string() + ".part";
  // A registry of the test's own, so that StopAll reaches this one worker. Start does not take a
  // registry, which is why the row is added by hand here.
  WorkerRegistry registry;
  window_.rows.push_back({"Track", "Подготовка..."});
  DownloadHandle worker =
      StartDownload(host_, {server.Url("/f"), "Track", target.string()}, registry);
  ASSERT_TRUE(ui_.RunUntil(
      [&] { return fs::exists(part) && fs::file_size(part) == first.sendOnly; }, 10000));
  registry.StopAll();
  // The worker's end is awaited with the dispatcher running, and only then joined. JoinAll would
  // otherwise hold the very thread that carries out the queued window calls.
  ASSERT_TRUE(RunUntilEnded(worker, 5000));
  registry.JoinAll();
  EXPECT_EQ(test::ReadFile(part), body.substr(0, 40000));
  EXPECT_TRUE(fs::exists(target.string() + ".info"));
  EXPECT_FALSE(fs::exists(target));

  test::Route rest;
  // The range is inclusive, so 40000-99999 is 60000 bytes, and the tag is the one of the first
  // answer. Both must agree with what was kept for the rest to be put behind it.
  rest.raw =
      "HTTP/1.1 206 Partial Content\r\nETag: \"v1\"\r\n"
      "Content-Range: bytes 40000-99999/100000\r\nContent-Length: 60000\r\n\r\n" +
      body.substr(40000);
  server.Set("/f", rest);
  window_ = FakeWindow();
  DownloadHandle next = Start("Track", server.Url("/f"), target);
  ASSERT_TRUE(RunUntilEnded(next));
  EXPECT_EQ(test::ReadFile(target), body);
  const std::vector<std::string> heads = server.Requests();
  ASSERT_EQ(heads.size(), 2u);
  // Going on takes both headers: Range names the first missing byte, and If-Range asks for the
  // partial answer only if the tag is still the same.
  EXPECT_NE(heads[1].find("\r\nRange: bytes=40000-\r\n"), std::string::npos) << heads[1];
  EXPECT_NE(heads[1].find("\r\nIf-Range: \"v1\"\r\n"), std::string::npos) << heads[1];
}

TEST_F(DownloadWorker, OneTargetIsDownloadedByOneWorkerAtATime) {
  const fs::path target = Target("Same");
  // A part file a crash left beside our note holds no lock and is taken over.
  test::WriteFile(target.string() + ".part", "left over");
  // The note marks the leftover part as ours. Without it the file would count as another
  // program's, and the download would go round it instead of taking it over.
  ResumeNote claim;
  claim.url = BlobUrl(400000);
  ASSERT_TRUE(SaveResumeNote(target.string(), claim));
  service_->setFaults({"slow"});
  // The two downloads have different captions but the same target path, so what collides is the
  // file and not the row, and the refusal can be read from the second row alone.
  DownloadHandle first = Start("Same?", BlobUrl(400000), target);
  // A status text shows that the first worker is already receiving and so holds the part file.
  // Starting the second one earlier would leave open which of them gets it.
  ASSERT_TRUE(ui_.RunUntil([&] { return !window_.statuses.empty(); }, 10000));
  DownloadHandle second = Start("Same", BlobUrl(1000), target);
  ASSERT_TRUE(RunUntilEnded(second));
  ASSERT_NE(window_.FindRow("Same"), nullptr);
  EXPECT_EQ(window_.FindRow("Same")->status, "Ошибка: не удалось создать файл");
  EXPECT_TRUE(first.Running());

  ASSERT_TRUE(RunUntilEnded(first));
  // The file has the first download's 400000 bytes: neither "left over" nor the second request's
  // 1000 bytes got into it.
  EXPECT_EQ(test::ReadFile(target), Expected(400000));
  EXPECT_FALSE(fs::exists(target.string() + ".part"));
}

TEST_F(DownloadWorker, OpenQuestionWaitsForItsAnswer) {
  window_.openAfter = true;
  for (const bool yes : {false, true}) {
    window_.asked.clear();
    window_.opened.clear();
    const fs::path target = Target(yes ? "open me" : "keep me");
    DownloadHandle worker = Start("Song", BlobUrl(5000), target);
    // The question is the sign to wait for here, not the worker's end: the worker keeps running
    // until it has its answer.
    ASSERT_TRUE(ui_.RunUntil([&] { return window_.pendingAnswer != nullptr; }, 10000));
    EXPECT_EQ(window_.asked, std::vector<std::string>{"Song"});
    // Asked only once the file is complete, and the worker still runs: the
    // same track cannot be requested meanwhile.
    EXPECT_EQ(test::ReadFile(target), Expected(5000));
    // Runs the queue for 100 ms with the question left open, so a worker that did not wait for the
    // answer would have time to end and fail the next check.
    ui_.RunUntil([] { return false; }, 100);
    EXPECT_TRUE(worker.Running());

    // The stored answer is taken out before it is called. The second round waits for a non-null
    // answer and would otherwise go on with the first round's.
    std::exchange(window_.pendingAnswer, nullptr)(yes);
    ASSERT_TRUE(RunUntilEnded(worker));
    EXPECT_EQ(window_.opened,
              yes ? std::vector<std::string>{target.string()} : std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(target));
  }
}

TEST_F(DownloadWorker, NoQuestionAfterAFailure) {
  window_.openAfter = true;
  service_->setFaults({"error-status"});
  DownloadHandle worker = Start("Song", BlobUrl(5000), Target("Song"));
  ASSERT_TRUE(RunUntilEnded(worker));
  EXPECT_TRUE(window_.asked.empty());
}

TEST_F(DownloadWorker, StopsAtAnyMomentNeverTouchAReleasedClient) {
  // Many short downloads, each stopped at a different moment of its life:
  // before, during and after its transfer. Whatever the moment, the worker
  // ends, and its target is either absent or whole.
  const int64_t size = 64 * 1024;
  const std::string expected = Expected(size);
  std::vector<DownloadHandle> workers;
  std::vector<fs::path> targets;
  for (int i = 0; i < 24; ++i) {
    targets.push_back(Target("t" + std::to_string(i)));
    workers.push_back(Start("t" + std::to_string(i), BlobUrl(size), targets.back()));
    // The wait cycles through 0 to 5 ms, which spreads the stops over different stages of the
    // transfers.
    ui_.RunUntil([] { return false; }, i % 6);
    // Round i stops worker i / 2: worker 0 right after its own start, worker 11 in round 22, when
    // eleven others have started since. Each of the first twelve is told to stop twice here, so a
    // repeated stop, even of a worker that has ended, is covered as well. The later twelve get
    // theirs in the loop below.
    workers[static_cast<size_t>(i) / 2].Stop();
  }
  for (DownloadHandle& worker : workers) {
    worker.Stop();
    ASSERT_TRUE(RunUntilEnded(worker));
  }
  for (const fs::path& target : targets) {
    // Both results are allowed, since a stop may come too late to matter. A shorter or mixed file
    // is not, and neither is a part file left behind.
    if (fs::exists(target)) {
      EXPECT_EQ(test::ReadFile(target), expected) << target;
    }
    EXPECT_FALSE(fs::exists(target.string() + ".part")) << target;
  }
}

TEST_F(DownloadWorker, WindowSideGoneMidDownload) {
  service_->setFaults({"slow"});
  DownloadHandle worker = Start("Track", BlobUrl(300000), Target("Track"));
  ASSERT_TRUE(ui_.RunUntil([&] { return !window_.statuses.empty(); }, 10000));
  // From here on the window gets no more calls, though the worker still runs to its end. No status
  // is added, and since DownloadEnded does not arrive either, the row stays with its last text
  // instead of being removed.
  host_->Detach();
  const size_t seen = window_.statuses.size();
  ASSERT_TRUE(RunUntilEnded(worker));
  EXPECT_EQ(window_.statuses.size(), seen);
  ASSERT_NE(window_.FindRow("Track"), nullptr);
  EXPECT_EQ(window_.FindRow("Track")->status, window_.statuses.back().second);
}

// The percentage and speed of a status text "p% m MB k Kb/s".
std::pair<int, int> PercentAndSpeed(const std::string& text) {
  static const std::regex shape(R"((\d+)% \d+\.\d\d MB (\d+) Kb/s(, \d+:\d\d)?)");
  std::smatch parts;
  if (!std::regex_match(text, parts, shape)) return {-1, -1};
  return {std::stoi(parts[1]), std::stoi(parts[2])};
}

TEST_F(DownloadWorker, FailedDownloadGoesOnWhereItBrokeOff) {
  // The connection drops at 60 %; the second attempt runs slowly, so that
  // its row shows how far the whole file is.
  test::DemoService service({"--drop-at", "60"});
  // The rest takes about 1.5 s at 256 KiB/s: the row shows a speed.
  const int64_t size = 1000000;
  const int64_t kept = size * 60 / 100;
  const std::string url = service.url("/blob/" + std::to_string(size));
  const struct {
    const char* what;
    std::vector<std::string> retryFaults;
    bool continued;  // the server sends only the rest
  } cases[] = {
      {"ranges honoured", {"slow"}, true},
      {"ranges ignored", {"slow", "ignore-ranges"}, false},
      {"file changed", {"slow", "changed-file"}, false},
  };
  for (const auto& c : cases) {
    window_ = FakeWindow();
    const fs::path target = Target(c.what);
    test::WriteFile(target, "an earlier download");
    service.setFaults({"drop-mid-body"});
    DownloadHandle first = Start("Track", url, target);
    ASSERT_TRUE(RunUntilEnded(first)) << c.what;
    ASSERT_EQ(window_.FindRow("Track")->status, "Ошибка: связь прервана") << c.what;
    EXPECT_EQ(fs::file_size(target.string() + ".part"), static_cast<uintmax_t>(kept)) << c.what;

    std::vector<std::string> quickly = c.retryFaults;
    // The reference body is fetched under the same faults as the retry, so that a changed file is
    // compared with its new content, but without "slow", which would add about four seconds.
    std::erase(quickly, "slow");
    service.setFaults(quickly);
    const std::string served = test::httpGet(url).body;
    service.setFaults(c.retryFaults);
    ASSERT_EQ(served.size(), static_cast<size_t>(size));
    // Counted after the reference fetch above, which is logged too. That lets the check below
    // demand exactly one request more.
    const size_t before = service.requests("/blob/").size();
    window_.rows.front().status = "Подготовка...";
    // The first attempt left its failure text here, which PercentAndSpeed can't read, so the list
    // has to be emptied before the retry's texts are checked.
    window_.statuses.clear();
    DownloadHandle second = StartDownload(host_, {url, "Track", target.string()});
    ASSERT_TRUE(RunUntilEnded(second)) << c.what;

    EXPECT_EQ(test::ReadFile(target), served) << c.what;
    EXPECT_FALSE(fs::exists(target.string() + ".part")) << c.what;
    EXPECT_FALSE(fs::exists(target.string() + ".info")) << c.what;
    EXPECT_EQ(window_.FindRow("Track"), nullptr) << c.what;
    const auto requests = service.requests("/blob/");
    // One request is enough even when the server does not continue: its full answer to the ranged
    // request is used from the start, and no second one is sent.
    ASSERT_EQ(requests.size(), before + 1) << c.what;
    EXPECT_EQ(requests.back().header("range"), "bytes=" + std::to_string(kept) + "-") << c.what;
    EXPECT_EQ(requests.back().header("if-range"), "\"blob-1000000-1\"") << c.what;

    // The row counts the whole file; the speed counts this attempt alone
    // (the service sends 256 KiB/s).
    ASSERT_FALSE(window_.statuses.empty()) << c.what;
    bool speedShown = false;
    for (const auto& [when, text] : window_.statuses) {
      const auto [percent, speed] = PercentAndSpeed(text);
      ASSERT_GE(percent, 0) << text;
      speedShown = speedShown || speed > 0;
      if (c.continued) {
        EXPECT_GE(percent, 60) << text;
      }
      // The upper bound would catch a speed that counts the kept bytes as well: 600000 bytes are
      // about 585 KiB, which with the first second's 256 would show as 841.
      EXPECT_TRUE(speed == 0 || (speed > 100 && speed < 600)) << text;
    }
    EXPECT_TRUE(speedShown) << c.what;
    // When the server sends the whole file again, the count begins at zero, so the first text is
    // below the 60% that the first attempt had reached.
    if (!c.continued) {
      EXPECT_LT(PercentAndSpeed(window_.statuses.front().second).first, 60);
    }
  }
}

TEST_F(DownloadWorker, OnlyTheExactRestContinuesTheFile) {
  std::string body(1000, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
  const std::string validators = "ETag: \"v1\"\r\nLast-Modified: Wed, 01 Jan 2025 12:00:00 GMT\r\n";
  // The Content-Length is taken from the bytes really sent, so a refused case is refused for its
  // Content-Range alone and not for a body of the wrong length.
  const auto partial = [&](const std::string& range, const std::string& bytes) {
    return "HTTP/1.1 206 Partial Content\r\n" + validators + range +
           "Content-Length: " + std::to_string(bytes.size()) + "\r\n\r\n" + bytes;
  };
  // With 600 bytes held of 1000, only "600-999/1000" continues the file. Another start, another
  // total, a range that stops early or none at all is refused, and what was kept is dropped with
  // it. A 503 says nothing about the file, so there the 600 bytes stay for a later attempt; a
  // plain 200 replaces them.
  const struct {
    const char* what;
    std::string answer;
    const char* status;  // nullptr: the download completes
    int64_t keptBytes;
  } cases[] = {
      {"the rest", partial("Content-Range: bytes 600-999/1000\r\n", body.substr(600)), nullptr, 0},
      {"other start", partial("Content-Range: bytes 500-999/1000\r\n", body.substr(500)),
       "Ошибка: неверный ответ сервера", 0},
      {"other size", partial("Content-Range: bytes 600-999/2000\r\n", body.substr(600)),
       "Ошибка: неверный ответ сервера", 0},
      {"short of the end", partial("Content-Range: bytes 600-899/1000\r\n", body.substr(600, 300)),
       "Ошибка: неверный ответ сервера", 0},
      {"no range", partial("", body.substr(600)), "Ошибка: неверный ответ сервера", 0},
      {"past the end", "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\n\r\n",
       "Ошибка: HTTP 416", 0},
      {"busy", "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n", "Ошибка: HTTP 503",
       600},
      {"whole file again", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + body, nullptr, 0},
  };
  for (const auto& c : cases) {
    window_ = FakeWindow();
    test::CannedHttpServer server;
    // The first attempt: 600 bytes, then the connection closes.
    test::Route cut;
    // The head promises 1000 bytes and the body ends after 600, which makes it a broken connection
    // with a part worth keeping. The validators go into the note for the second attempt.
    cut.raw =
        "HTTP/1.1 200 OK\r\n" + validators + "Content-Length: 1000\r\n\r\n" + body.substr(0, 600);
    server.Set("/f", cut);
    const fs::path target = Target(c.what);
    test::WriteFile(target, "an earlier download");
    DownloadHandle first = Start("Track", server.Url("/f"), target);
    ASSERT_TRUE(RunUntilEnded(first)) << c.what;
    ASSERT_EQ(window_.FindRow("Track")->status, "Ошибка: связь прервана") << c.what;

    test::Route answer;
    answer.raw = c.answer;
    server.Set("/f", answer);
    DownloadHandle second = StartDownload(host_, {server.Url("/f"), "Track", target.string()});
    ASSERT_TRUE(RunUntilEnded(second)) << c.what;
    const std::vector<std::string> heads = server.Requests();
    // Each case has its own server, so the log holds just the two attempts and the second entry is
    // the one that goes on.
    ASSERT_EQ(heads.size(), 2u) << c.what;
    EXPECT_NE(heads[1].find("\r\nRange: bytes=600-\r\n"), std::string::npos) << heads[1];
    EXPECT_NE(heads[1].find("\r\nIf-Range: \"v1\"\r\n"), std::string::npos) << heads[1];

    const fs::path part = target.string() + ".part";
    if (!c.status) {
      EXPECT_EQ(test::ReadFile(target), body) << c.what;
      EXPECT_EQ(window_.FindRow("Track"), nullptr) << c.what;
    } else {
      EXPECT_EQ(test::ReadFile(target), "an earlier download") << c.what;
      ASSERT_NE(window_.FindRow("Track"), nullptr) << c.what;
      EXPECT_EQ(window_.FindRow("Track")->status, c.status) << c.what;
    }
    if (c.keptBytes > 0) {
      EXPECT_EQ(test::ReadFile(part), body.substr(0, static_cast<size_t>(c.keptBytes))) << c.what;
    } else {
      EXPECT_FALSE(fs::exists(part)) << c.what;
      EXPECT_FALSE(fs::exists(target.string() + ".info")) << c.what;
    }
  }
}

TEST_F(DownloadWorker, APlantedPartLinkIsNotWrittenThrough) {
  test::TempDir elsewhere("kalvora-elsewhere");
  const fs::path victim = elsewhere / "victim";
  test::WriteFile(victim, "not yours");
  const fs::path target = Target("Track");
  // The link has the part file's name but no note beside it, so it is handled like any file that
  // is not ours: neither followed nor removed.
  fs::create_symlink(victim, target.string() + ".part");
  DownloadHandle worker = Start("Track", BlobUrl(5000), target);
  ASSERT_TRUE(RunUntilEnded(worker));
  // The link is no part file of ours: the download goes round it.
  EXPECT_EQ(test::ReadFile(target), Expected(5000));
  EXPECT_EQ(test::ReadFile(victim), "not yours");
  EXPECT_TRUE(fs::is_symlink(target.string() + ".part"));
}

// Another program's "<name>.mp3.part" (a browser's paused download, say)
// has no note of ours beside it: a download of that name writes elsewhere,
// and removing the download's failed row leaves it too.
TEST_F(DownloadWorker, AnotherProgramsPartFileIsNeverTakenOver) {
  const fs::path target = Target("Track");
  const std::string foreign = target.string() + ".part";
  test::WriteFile(foreign, "half a song");
  DownloadHandle whole = Start("Track", BlobUrl(5000), target);
  ASSERT_TRUE(RunUntilEnded(whole));
  EXPECT_EQ(test::ReadFile(target), Expected(5000));
  EXPECT_EQ(test::ReadFile(foreign), "half a song");
  EXPECT_FALSE(fs::exists(target.string() + ".info"));

  // A failed download keeps its own part under another name, and the row's
  // "Удалить" removes that one alone.
  service_->setFaults({"drop-mid-body"});
  window_ = FakeWindow();
  // The finished track of the first half is removed so that the folder listing below shows part
  // files and notes alone.
  fs::remove(target);
  DownloadHandle cut = Start("Track", BlobUrl(200000), target);
  ASSERT_TRUE(RunUntilEnded(cut));
  ASSERT_NE(window_.FindRow("Track"), nullptr);
  EXPECT_EQ(window_.FindRow("Track")->status, "Ошибка: связь прервана");
  EXPECT_EQ(test::ReadFile(foreign), "half a song");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(music_.path()))
    left.push_back(entry.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted before they are compared
  // with the list.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left,
            (std::vector<std::string>{"Track.mp3.1.info", "Track.mp3.1.part", "Track.mp3.part"}));
  // It is given the target's path, not the part's, and finds the numbered pair that belongs to it.
  // The plain "Track.mp3.part" has no note and must survive.
  RemoveLeftDownload(target.string());
  left.clear();
  for (const auto& entry : fs::directory_iterator(music_.path()))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, (std::vector<std::string>{"Track.mp3.part"}));
  EXPECT_EQ(test::ReadFile(foreign), "half a song");
}

TEST_F(DownloadWorker, ABrokenOrForeignNoteStartsFromZero) {
  // Each of these leaves 300 bytes and a note that does not fit them: the
  // next download asks for the whole file.
  const std::string url = BlobUrl(5000);
  // In "other url" the byte count fits the 300 bytes but the address does not; in "other size" the
  // address fits but the count is one short. Both must agree before a part is continued.
  const struct {
    const char* what;
    std::string note;
  } cases[] = {
      {"garbage", "\x01\x02 not a note\n"},
      {"other url", "kalvora-part 1\nurl http://127.0.0.1:1/other\nbytes 300\n"},
      {"other size", "kalvora-part 1\nurl " + url + "\nbytes 299\n"},
      {"no note", ""},
  };
  for (const auto& c : cases) {
    window_ = FakeWindow();
    const fs::path target = Target(c.what);
    // The filler is 'x' bytes that are not the service's data, so a download that went on from
    // them would also fail the comparison with the expected body.
    test::WriteFile(target.string() + ".part", std::string(300, 'x'));
    if (!c.note.empty()) test::WriteFile(target.string() + ".info", c.note);
    const size_t before = service_->requests("/blob/").size();
    DownloadHandle worker = Start("Track", url, target);
    ASSERT_TRUE(RunUntilEnded(worker)) << c.what;
    EXPECT_EQ(test::ReadFile(target), Expected(5000)) << c.what;
    // Expected has just fetched the blob as well, but after the worker, so the worker's first
    // request still stands at index `before`.
    const auto requests = service_->requests("/blob/");
    ASSERT_GT(requests.size(), before) << c.what;
    EXPECT_FALSE(requests[before].header("range")) << c.what;
  }
}

// A body in the zlib format of "deflate", its data in stored blocks: what a
// server that codes its transfer would send.
std::string ZlibStored(const std::string& data) {
  // A two-byte zlib head, then the stored blocks, then the checksum. For 5000 bytes that makes 2 +
  // 5 + 5000 + 4 = 5011.
  std::string out = "\x78\x01";
  size_t at = 0;
  do {
    // A stored block has a 16-bit length and so holds at most 65535 bytes; longer data is split.
    // The loop checks its condition at the end, so empty data still gets the one final block that
    // the format requires.
    const size_t block = std::min<size_t>(data.size() - at, 65535);
    const bool last = at + block == data.size();
    out += static_cast<char>(last ? 1 : 0);
    const auto len = static_cast<uint16_t>(block);
    // The length is followed by its complement as a check, both with the low byte first: 5000 is
    // 0x1388, written 88 13, and its complement 0xEC77, written 77 EC.
    const auto nlen = static_cast<uint16_t>(~len);
    out += static_cast<char>(len & 0xFF);
    out += static_cast<char>(len >> 8);
    out += static_cast<char>(nlen & 0xFF);
    out += static_cast<char>(nlen >> 8);
    out.append(data, at, block);
    at += block;
  } while (at < data.size());
  // Adler-32 over the uncompressed data: `a` sums the bytes starting from 1, `b` sums the values
  // of `a`, both modulo 65521. Unlike the block lengths it is written with the high byte first.
  uint32_t a = 1;
  uint32_t b = 0;
  for (const char c : data) {
    a = (a + static_cast<unsigned char>(c)) % 65521;
    b = (b + a) % 65521;
  }
  const uint32_t adler = (b << 16) | a;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((adler >> shift) & 0xFF);
  return out;
}

// One download of `target` against `answer`, the row's status after it
// (nullptr when the row is gone).
class EdgeDownload {
 public:
  EdgeDownload(FakeWindow& window, QueueUiDispatcher& ui, std::shared_ptr<DownloadHost> host)
      : window_(window), ui_(ui), host_(std::move(host)) {}
  std::optional<std::string> Run(const std::string& url, const fs::path& target) {
    window_ = FakeWindow();
    window_.rows.push_back({"Track", "Подготовка..."});
    DownloadHandle worker = StartDownload(host_, {url, "Track", target.string()});
    // An EXPECT and not an ASSERT, because GoogleTest's ASSERT macros return without a value and
    // can't be used in a function that returns one.
    EXPECT_TRUE(ui_.RunUntil([&] { return !worker.Running(); }, 20000));
    const Row* row = window_.FindRow("Track");
    return row ? std::optional<std::string>(row->status) : std::nullopt;
  }
  // The same against a server that answers with `answer`, over a target
  // with an earlier file, which must stay.
  std::optional<std::string> RunOverEarlier(const std::string& answer, const fs::path& target) {
    // The server lives only for this call. That is enough, since Run waits for the worker's end
    // before it returns.
    test::CannedHttpServer server;
    test::Route route;
    route.raw = answer;
    server.Set("/f", route);
    test::WriteFile(target, "an earlier download");
    std::optional<std::string> status = Run(server.Url("/f"), target);
    EXPECT_EQ(test::ReadFile(target), "an earlier download");
    return status;
  }

 private:
  FakeWindow& window_;
  QueueUiDispatcher& ui_;
  std::shared_ptr<DownloadHost> host_;
};

test::Route Raw(std::string answer) {
  test::Route route;
  route.raw = std::move(answer);
  return route;
}

// A header line that merely looks like a status line changes nothing: an
// error page stays an error, not a finished track.
TEST_F(DownloadWorker, AStatusLikeHeaderNeverMakesAnErrorPageATrack) {
  test::CannedHttpServer server;
  // The body is exactly the nine bytes announced, so the transfer itself is whole and only the
  // status can make it a failure. The second line has a colon and is therefore a header, whatever
  // it looks like.
  server.Set("/f", Raw("HTTP/1.1 404 Not Found\r\nHTTP/1.1 200 OK: x\r\nContent-Length: 9\r\n"
                       "\r\nnot found"));
  const fs::path target = Target("Track");
  test::WriteFile(target, "an earlier download");
  EdgeDownload download(window_, ui_, host_);
  EXPECT_EQ(download.Run(server.Url("/f"), target), "Ошибка: HTTP 404");
  EXPECT_EQ(test::ReadFile(target), "an earlier download");
}

// A server that honours Range but not If-Range answers with the bytes of
// another version: they are never put behind the old ones, the download
// starts over from zero.
TEST_F(DownloadWorker, APartialAnswerOfAnotherVersionStartsOver) {
  // Each version is one digit repeated, so a file put together from both would show at once.
  const std::string v1(1000, '1');
  const std::string v2(1000, '2');
  const std::string lm1 = "Last-Modified: Wed, 01 Jan 2025 12:00:00 GMT\r\n";
  const std::string lm2 = "Last-Modified: Thu, 02 Jan 2025 12:00:00 GMT\r\n";
  const auto partial = [](const std::string& validators, const std::string& bytes) {
    return "HTTP/1.1 206 Partial Content\r\n" + validators +
           "Content-Range: bytes 600-999/1000\r\nContent-Length: 400\r\n\r\n" + bytes.substr(600);
  };
  // A strong tag decides by itself: if the first answer had one, the 206 must repeat it, and an
  // equal date does not make up for a missing tag. A weak tag does not vouch for equal bytes, so
  // there the date decides.
  const struct {
    const char* what;
    std::string first;    // the first answer's validators
    std::string partial;  // the 206's
    bool continued;
  } cases[] = {
      {"same tag", "ETag: \"v1\"\r\n", "ETag: \"v1\"\r\n", true},
      {"other tag", "ETag: \"v1\"\r\n", "ETag: \"v2\"\r\n", false},
      {"no tag", "ETag: \"v1\"\r\n" + lm1, lm1, false},
      {"same date", lm1, lm1, true},
      {"other date", lm1, lm2, false},
      {"weak tag, same date", "ETag: W/\"v1\"\r\n" + lm1, "ETag: W/\"v1\"\r\n" + lm1, true},
      {"weak tag, other date", "ETag: W/\"v1\"\r\n" + lm1, "ETag: W/\"v1\"\r\n" + lm2, false},
  };
  for (const auto& c : cases) {
    test::CannedHttpServer server;
    const fs::path target = Target(c.what);
    // Three answers in order: 600 bytes of the first version and a cut, the 206, and the whole
    // second version. The third is requested only when the 206 was turned down.
    server.SetSequence(
        "/f",
        {Raw("HTTP/1.1 200 OK\r\n" + c.first + "Content-Length: 1000\r\n\r\n" + v1.substr(0, 600)),
         Raw(partial(c.partial, c.continued ? v1 : v2)),
         Raw("HTTP/1.1 200 OK\r\nETag: \"v2\"\r\n" + lm2 + "Content-Length: 1000\r\n\r\n" + v2)});
    EdgeDownload download(window_, ui_, host_);
    ASSERT_EQ(download.Run(server.Url("/f"), target), "Ошибка: связь прервана") << c.what;
    EXPECT_EQ(download.Run(server.Url("/f"), target), std::nullopt) << c.what;
    EXPECT_EQ(test::ReadFile(target), c.continued ? v1 : v2) << c.what;
    const std::vector<std::string> heads = server.Requests();
    // Two requests when the rest was taken, three when it was not. The third must come without a
    // Range, since nothing is held any more that it could go on from.
    ASSERT_EQ(heads.size(), c.continued ? 2u : 3u) << c.what;
    if (!c.continued) {
      EXPECT_EQ(heads[2].find("\r\nRange:"), std::string::npos) << heads[2];
    }
  }
}

// A track is bounded as a stream is, and a transfer coding other than
// chunked is refused, not decoded into a file of a size nobody announced.
// Either way the earlier file stays and nothing is kept to go on with.
TEST_F(DownloadWorker, ATrackIsBoundedAndOnlyChunkedCodingIsTaken) {
  // The host belongs to this test's own fixture object, so the lowered bound does not reach other
  // tests. 100000 / 1048576 rounds to the 0.10 MB of the messages.
  host_->maxTrackBytes = 100000;
  const std::string big(300000, 'x');
  // The first case is one byte over the bound and can be refused by its length. The second
  // announces nothing, so the bytes have to be counted as they arrive. The deflate body is well
  // formed, so what refuses it is the coding and not damaged data.
  const struct {
    const char* what;
    std::string answer;
    const char* status;
  } cases[] = {
      {"announced too large",
       "HTTP/1.1 200 OK\r\nContent-Length: 100001\r\n\r\n" + big.substr(0, 100001),
       "Ошибка: файл больше 0.10 MB"},
      {"unannounced and endless", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big,
       "Ошибка: файл больше 0.10 MB"},
      {"deflate coding",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: deflate\r\n\r\n" + ZlibStored(big.substr(0, 5000)),
       "Ошибка: неверный ответ сервера"},
      {"gzip coding, chunked",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n4\r\nxxxx\r\n0\r\n\r\n",
       "Ошибка: неверный ответ сервера"},
  };
  for (const auto& c : cases) {
    const fs::path target = Target(c.what);
    EdgeDownload download(window_, ui_, host_);
    EXPECT_EQ(download.RunOverEarlier(c.answer, target), c.status) << c.what;
    EXPECT_FALSE(fs::exists(target.string() + ".part")) << c.what;
    EXPECT_FALSE(fs::exists(target.string() + ".info")) << c.what;
  }
  // Just the bound is a track.
  test::CannedHttpServer server;
  // Exactly 100000 bytes still pass: the bound is the largest size allowed, not the first one
  // refused.
  server.Set("/f", Raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big.substr(0, 100000)));
  EdgeDownload download(window_, ui_, host_);
  EXPECT_EQ(download.Run(server.Url("/f"), Target("fits")), std::nullopt);
  EXPECT_EQ(test::ReadFile(Target("fits")), big.substr(0, 100000));
}

// The whole body arrived but its chunked end did not: the retry's 416 for
// "bytes */N", N the bytes held, says the file is complete, and it is
// finished when the validators agree.
TEST_F(DownloadWorker, ACompleteBodyWithoutItsEndIsFinishedByTheRetry) {
  const std::string body(1000, 'b');
  // The chunk size 3e8 is 1000 in hexadecimal, so the data is complete, but the closing
  // zero-length chunk never comes. Without it the worker can't know that this was the end, and it
  // reports a broken connection.
  const std::string first =
      "HTTP/1.1 200 OK\r\nETag: \"v1\"\r\nTransfer-Encoding: chunked\r\n\r\n3e8\r\n" + body +
      "\r\n";
  const auto refused = [](const std::string& lines) {
    return "HTTP/1.1 416 Range Not Satisfiable\r\n" + lines + "Content-Length: 0\r\n\r\n";
  };
  // The file is finished only when the total equals the 1000 bytes held and the tag is the same. A
  // total of 1200 would mean 200 bytes are missing, another tag means another file, and no
  // Content-Range says nothing; those stay an HTTP 416 error.
  const struct {
    const char* what;
    std::string answer;
    const char* status;
  } cases[] = {
      {"complete", refused("ETag: \"v1\"\r\nContent-Range: bytes */1000\r\n"), nullptr},
      {"other tag", refused("ETag: \"v2\"\r\nContent-Range: bytes */1000\r\n"), "Ошибка: HTTP 416"},
      {"larger file", refused("ETag: \"v1\"\r\nContent-Range: bytes */1200\r\n"),
       "Ошибка: HTTP 416"},
      {"no range", refused("ETag: \"v1\"\r\n"), "Ошибка: HTTP 416"},
  };
  for (const auto& c : cases) {
    test::CannedHttpServer server;
    server.SetSequence("/f", {Raw(first), Raw(c.answer)});
    const fs::path target = Target(c.what);
    test::WriteFile(target, "an earlier download");
    EdgeDownload download(window_, ui_, host_);
    ASSERT_EQ(download.Run(server.Url("/f"), target), "Ошибка: связь прервана") << c.what;
    EXPECT_EQ(fs::file_size(target.string() + ".part"), 1000u) << c.what;
    const std::optional<std::string> status = download.Run(server.Url("/f"), target);
    EXPECT_EQ(status, c.status ? std::optional<std::string>(c.status) : std::nullopt) << c.what;
    EXPECT_EQ(test::ReadFile(target), c.status ? "an earlier download" : body) << c.what;
    const std::vector<std::string> heads = server.Requests();
    ASSERT_EQ(heads.size(), 2u) << c.what;
    // All 1000 bytes are held, so the retry asks from byte 1000, one past the last. That is what
    // makes a server with the complete file answer 416.
    EXPECT_NE(heads[1].find("\r\nRange: bytes=1000-\r\n"), std::string::npos) << heads[1];
  }
}

// A length that is no length (too large to read, two that disagree) is an
// error, not an answer whose body runs until the connection ends.
TEST_F(DownloadWorker, AnInvalidLengthIsNeverSavedAsWhole) {
  // 23 digits do not fit a 64-bit number. In "two lengths" the body is ten bytes long and matches
  // one of the two values, so accepting the first one would look like a whole file. The deflate
  // body stops after 3000 of its 5011 bytes.
  const struct {
    const char* what;
    std::string answer;
  } cases[] = {
      {"23 digits", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\nsome bytes"},
      {"two lengths",
       "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nContent-Length: 4\r\n\r\nsome bytes"},
      {"cut deflate", "HTTP/1.1 200 OK\r\nTransfer-Encoding: deflate\r\n\r\n" +
                          ZlibStored(std::string(5000, 'z')).substr(0, 3000)},
  };
  for (const auto& c : cases) {
    EdgeDownload download(window_, ui_, host_);
    EXPECT_EQ(download.RunOverEarlier(c.answer, Target(c.what)), "Ошибка: неверный ответ сервера")
        << c.what;
  }
}

}  // namespace
}  // namespace kalvora
