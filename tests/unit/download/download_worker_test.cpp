// The download worker against the demo service, with the window side played
// by a plain fake and the user-interface thread by the test's own thread.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "base/UiDispatcher.h"
#include "download/core/DownloadSink.h"
#include "download/core/DownloadThread.h"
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
  std::string caption;
  std::string status;
};

// The download list and the rest of the window side. Touched only from the
// test's thread, which plays the user-interface thread.
class FakeWindow final : public DownloadSink {
 public:
  std::vector<Row> rows;
  std::vector<std::string> events;  // "show-hide", "delete <caption>"
  std::vector<std::pair<Clock::time_point, std::string>> statuses;
  bool openAfter = false;
  std::vector<std::string> asked;
  std::function<void(bool)> pendingAnswer;
  std::vector<std::string> opened;

  int RowCount() const override { return static_cast<int>(rows.size()); }
  std::string RowCaption(int row) const override {
    return rows.at(static_cast<size_t>(row)).caption;
  }
  void SetRowStatus(int row, const std::string& text) override {
    rows.at(static_cast<size_t>(row)).status = text;
    statuses.emplace_back(Clock::now(), text);
  }
  void DeleteRow(int row) override {
    events.push_back("delete " + rows.at(static_cast<size_t>(row)).caption);
    rows.erase(rows.begin() + row);
  }
  void ShowHide() override { events.emplace_back("show-hide"); }
  bool OpenAfter() const override { return openAfter; }
  void AskOpen(const std::string& name, std::function<void(bool)> answer) override {
    asked.push_back(name);
    pendingAnswer = std::move(answer);
  }
  void OpenFile(const std::string& path) override { opened.push_back(path); }

  const Row* FindRow(const std::string& caption) const {
    for (const Row& row : rows) {
      if (row.caption == caption) return &row;
    }
    return nullptr;
  }
};

class DownloadWorker : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { service_ = new test::DemoService(); }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }
  void SetUp() override { service_->setFaults({}); }

  std::string BlobUrl(int64_t bytes) const {
    return service_->url("/blob/" + std::to_string(bytes));
  }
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
  bool RunUntilEnded(const DownloadHandle& worker, int timeoutMs = 20000) {
    return ui_.RunUntil([&] { return !worker.Running(); }, timeoutMs);
  }

  static test::DemoService* service_;
  test::TempDir music_{"kalvora-music"};
  QueueUiDispatcher ui_;
  CookieStore cookies_;
  FakeWindow window_;
  std::shared_ptr<DownloadHost> host_ = std::make_shared<DownloadHost>(ui_, &window_, &cookies_);
};

test::DemoService* DownloadWorker::service_ = nullptr;

TEST_F(DownloadWorker, CompletedDownloadReplacesTheFileAndRemovesTheRow) {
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
  const std::string served = test::httpGet(url).body;
  service_->setFaults({"tagged-files"});
  const std::string uploaded = test::httpGet(url).body;
  service_->setFaults({});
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
    const std::string name = "Rock & Roll Union - " + std::string(c.stem);
    const fs::path target = Target(c.stem);
    window_.rows.push_back({name, "Подготовка..."});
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
    window_ = FakeWindow();
    const fs::path target = Target(announced ? "with length" : "without length");
    DownloadHandle worker = Start("track", BlobUrl(size), target);
    ASSERT_TRUE(RunUntilEnded(worker));
    EXPECT_EQ(test::ReadFile(target), Expected(size)) << announced;

    const std::regex shape(announced ? R"((\d+)% 0\.67 MB (\d+) Kb/s)"
                                     : R"(--% (\d+\.\d\d) MB (\d+) Kb/s)");
    ASSERT_GE(window_.statuses.size(), 2u) << announced;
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
    EXPECT_TRUE(first.ends_with(" MB 0 Kb/s")) << first;
    EXPECT_EQ(window_.FindRow("track"), nullptr);
  }
}

TEST_F(DownloadWorker, FailedDownloadKeepsTheEarlierFileAndShowsWhy) {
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
      fs::remove(part);
      fs::remove(note);
    } else {
      EXPECT_FALSE(fs::exists(part)) << c.what;
      EXPECT_FALSE(fs::exists(note)) << c.what;
    }
    const Row* row = window_.FindRow("Track");
    ASSERT_NE(row, nullptr) << c.what;
    EXPECT_EQ(row->status, c.status) << c.what;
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
    if (std::string(fault) == "slow") {
      ASSERT_TRUE(ui_.RunUntil([&] { return !window_.statuses.empty(); }, 10000));
    } else {
      ASSERT_TRUE(ui_.RunUntil([&] { return fs::exists(part); }, 10000));
      ui_.RunUntil([] { return false; }, 500);  // the head is in, the body never comes
    }
    worker.Stop();
    ASSERT_TRUE(RunUntilEnded(worker, 5000)) << fault;
    EXPECT_FALSE(fs::exists(target)) << fault;
    EXPECT_FALSE(fs::exists(part)) << fault;
    EXPECT_EQ(window_.FindRow("Track"), nullptr) << fault;
    EXPECT_TRUE(window_.asked.empty()) << fault;
  }
}

TEST_F(DownloadWorker, OneTargetIsDownloadedByOneWorkerAtATime) {
  const fs::path target = Target("Same");
  // A part file left by a crash holds no lock and is taken over.
  test::WriteFile(target.string() + ".part", "left over");
  service_->setFaults({"slow"});
  DownloadHandle first = Start("Same?", BlobUrl(400000), target);
  ASSERT_TRUE(ui_.RunUntil([&] { return !window_.statuses.empty(); }, 10000));
  DownloadHandle second = Start("Same", BlobUrl(1000), target);
  ASSERT_TRUE(RunUntilEnded(second));
  ASSERT_NE(window_.FindRow("Same"), nullptr);
  EXPECT_EQ(window_.FindRow("Same")->status, "Ошибка: не удалось создать файл");
  EXPECT_TRUE(first.Running());

  ASSERT_TRUE(RunUntilEnded(first));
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
    ASSERT_TRUE(ui_.RunUntil([&] { return window_.pendingAnswer != nullptr; }, 10000));
    EXPECT_EQ(window_.asked, std::vector<std::string>{"Song"});
    // Asked only once the file is complete, and the worker still runs: the
    // same track cannot be requested meanwhile.
    EXPECT_EQ(test::ReadFile(target), Expected(5000));
    ui_.RunUntil([] { return false; }, 100);
    EXPECT_TRUE(worker.Running());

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
    ui_.RunUntil([] { return false; }, i % 6);
    workers[static_cast<size_t>(i) / 2].Stop();
  }
  for (DownloadHandle& worker : workers) {
    worker.Stop();
    ASSERT_TRUE(RunUntilEnded(worker));
  }
  for (const fs::path& target : targets) {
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
  host_->Detach();
  const size_t seen = window_.statuses.size();
  ASSERT_TRUE(RunUntilEnded(worker));
  EXPECT_EQ(window_.statuses.size(), seen);
  ASSERT_NE(window_.FindRow("Track"), nullptr);
  EXPECT_EQ(window_.FindRow("Track")->status, window_.statuses.back().second);
}

// The percentage and speed of a status text "p% m MB k Kb/s".
std::pair<int, int> PercentAndSpeed(const std::string& text) {
  static const std::regex shape(R"((\d+)% \d+\.\d\d MB (\d+) Kb/s)");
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
    std::erase(quickly, "slow");
    service.setFaults(quickly);
    const std::string served = test::httpGet(url).body;
    service.setFaults(c.retryFaults);
    ASSERT_EQ(served.size(), static_cast<size_t>(size));
    const size_t before = service.requests("/blob/").size();
    window_.rows.front().status = "Подготовка...";
    window_.statuses.clear();
    DownloadHandle second = StartDownload(host_, {url, "Track", target.string()});
    ASSERT_TRUE(RunUntilEnded(second)) << c.what;

    EXPECT_EQ(test::ReadFile(target), served) << c.what;
    EXPECT_FALSE(fs::exists(target.string() + ".part")) << c.what;
    EXPECT_FALSE(fs::exists(target.string() + ".info")) << c.what;
    EXPECT_EQ(window_.FindRow("Track"), nullptr) << c.what;
    const auto requests = service.requests("/blob/");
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
      EXPECT_TRUE(speed == 0 || (speed > 100 && speed < 600)) << text;
    }
    EXPECT_TRUE(speedShown) << c.what;
    if (!c.continued) {
      EXPECT_LT(PercentAndSpeed(window_.statuses.front().second).first, 60);
    }
  }
}

TEST_F(DownloadWorker, OnlyTheExactRestContinuesTheFile) {
  std::string body(1000, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
  const std::string validators = "ETag: \"v1\"\r\nLast-Modified: Wed, 01 Jan 2025 12:00:00 GMT\r\n";
  const auto partial = [&](const std::string& range, const std::string& bytes) {
    return "HTTP/1.1 206 Partial Content\r\n" + validators + range +
           "Content-Length: " + std::to_string(bytes.size()) + "\r\n\r\n" + bytes;
  };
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
  fs::create_symlink(victim, target.string() + ".part");
  DownloadHandle worker = Start("Track", BlobUrl(5000), target);
  ASSERT_TRUE(RunUntilEnded(worker));
  EXPECT_EQ(window_.FindRow("Track")->status, "Ошибка: не удалось создать файл");
  EXPECT_EQ(test::ReadFile(victim), "not yours");
  EXPECT_TRUE(fs::is_symlink(target.string() + ".part"));
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(DownloadWorker, ABrokenOrForeignNoteStartsFromZero) {
  // Each of these leaves 300 bytes and a note that does not fit them: the
  // next download asks for the whole file.
  const std::string url = BlobUrl(5000);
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
    test::WriteFile(target.string() + ".part", std::string(300, 'x'));
    if (!c.note.empty()) test::WriteFile(target.string() + ".info", c.note);
    const size_t before = service_->requests("/blob/").size();
    DownloadHandle worker = Start("Track", url, target);
    ASSERT_TRUE(RunUntilEnded(worker)) << c.what;
    EXPECT_EQ(test::ReadFile(target), Expected(5000)) << c.what;
    const auto requests = service_->requests("/blob/");
    ASSERT_GT(requests.size(), before) << c.what;
    EXPECT_FALSE(requests[before].header("range")) << c.what;
  }
}

}  // namespace
}  // namespace kalvora
