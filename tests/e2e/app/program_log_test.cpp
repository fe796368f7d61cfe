// The log file in the data folder: what it keeps of failures the user sees
// only in short or not at all (one line each, with the reason), that it
// never holds a secret, and that the last three runs' files are kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTimer>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "base/Log.h"
#include "base/ui/Log.h"
#include "download/ui/DownloadManager.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/e2e/support/Controls.h"
#include "tests/e2e/upkeep/UpkeepWatch.h"
#include "tests/support/DemoService.h"
#include "tests/support/EventWait.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestKeys.h"
#include "upkeep/ui/AutoUpdateForm.h"

namespace kalvora {
namespace {

namespace fs = std::filesystem;
using test::AppHarness;

// The lines of the run's log file that `area` wrote at warning level.
std::vector<std::string> Warnings(const fs::path& dataFolder, LogArea area) {
  // The marker ends at the text itself, so a line that ends in " warning kalvora.app: run 4" comes
  // back as "run 4"; whatever stands before the marker is dropped.
  const std::string marker = " warning " + std::string(LogAreaName(area)) + ": ";
  // The tests call this while their ProgramLog is still open, so they count on each line having
  // reached the file by the time it is read.
  std::istringstream file(test::ReadFile(ProgramLog::FilePath(dataFolder)));
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    if (line.find(marker) != std::string::npos)
      lines.push_back(line.substr(line.find(marker) + marker.size()));
  }
  return lines;
}

// Order and repeats are kept, so a result of size one shows that a failure was logged exactly
// once.
std::vector<std::string> Containing(const std::vector<std::string>& lines,
                                    const std::string& part) {
  std::vector<std::string> found;
  for (const auto& line : lines) {
    if (line.find(part) != std::string::npos) found.push_back(line);
  }
  return found;
}

TEST(ProgramLog, FailedDownloadLogsItsRealCauseWhileTheListShowsItsReason) {
  test::DemoService service;
  test::HarnessOptions options;
  options.hostPort = service.hostPort();
  options.settings = {{"quest", "0"}, {"open", "0"}};
  AppHarness app(options);
  ProgramLog log;
  ASSERT_TRUE(log.OpenFile(app.dataFolder()));
  app.Start();
  ASSERT_FALSE(app.mainClosed());

  struct Case {
    const char* fault;
    std::string url;
    const char* shown;   // the row's status
    std::string logged;  // what the log line says
  };
  const Case cases[] = {
      {"error-status", service.url("/blob/4000000"), "Ошибка: HTTP 404", "failed: HTTP 404"},
      {"drop-mid-body", service.url("/blob/4000000"), "Ошибка: связь прервана",
       "failed: связь прервана (2000000 of 4000000 bytes arrived"},
      {"", "http://127.0.0.1:9/cs1/u1/audio/closed.mp3", "Ошибка: нет соединения",
       "failed: нет соединения (Couldn't connect to server)"},
  };
  TMainForm& form = app.main();
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    service.setFaults(*c.fault ? std::vector<std::string>{c.fault} : std::vector<std::string>{});
    const std::string name = "Failing " + std::to_string(i);
    form.State.MusicTable[static_cast<size_t>(i)].Url = c.url;
    form.State.MusicTable[static_cast<size_t>(i)].Name = name;
    form.State.MusicCount = i + 1;
    test::DownloadRoom(form).Downloads().DownloadAdd(i);
    const QString caption = QString::fromStdString(name);
    ASSERT_TRUE(test::PumpUntil(
        [&] { return !test::DownloadRoom(form).Downloads().isDownloading(caption); },
        std::chrono::seconds(20)));
    const QList<QTreeWidgetItem*> rows =
        test::Control<QTreeWidget>(form, "DownloadView")->findItems(caption, Qt::MatchExactly, 0);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()->text(1), QString::fromUtf8(c.shown));

    const auto lines =
        Containing(Warnings(app.dataFolder(), LogArea::Download), "\"" + name + "\"");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
    // The file's address, never a query.
    EXPECT_NE(lines[0].find(" from " + c.url.substr(0, c.url.find('?'))), std::string::npos)
        << lines[0];
    ++i;
  }
  // The log-in cookie that the page fetches carried stays out of the log.
  EXPECT_EQ(test::ReadFile(ProgramLog::FilePath(app.dataFolder())).find("remixsid"),
            std::string::npos);
}

TEST(ProgramLog, FailedUpdateCheckIsLoggedThoughStartUpGoesOn) {
  test::DemoService service({"--fault", "version-500"});
  test::HarnessOptions options;
  options.hostPort = service.hostPort();
  // The harness's own file leaves the update check off, so it has to be asked for here.
  options.settings = {{"update", "1"}};
  AppHarness app(options);
  ProgramLog log;
  ASSERT_TRUE(log.OpenFile(app.dataFolder()));
  app.Start();

  // The failure is kept from the user, and the loaded history shows that the start-up went on past
  // the check.
  EXPECT_TRUE(app.messages.empty());
  EXPECT_TRUE(app.main().HistoryLoaded);
  const auto lines =
      Containing(Warnings(app.dataFolder(), LogArea::Upkeep), "update check failed: ");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("500 Internal Server Error"), std::string::npos) << lines[0];
}

TEST(ProgramLog, RefusedUpdateIsLoggedWithItsReason) {
  test::TempDir root("kalvora-update");
  test::writeFile(root / "offered", "#!/bin/sh\n# new build\n");
  fs::create_directories(root / "work");
  test::CurrentFolder current(root / "work");
  test::writeFile(root / "installed", "#!/bin/sh\n# old build\n");
  test::DemoService service({"--program", (root / "offered").string()});
  test::HarnessOptions options;
  options.hostPort = service.hostPort();
  // A key, and an offered file that carries no signature: nothing may be
  // installed.
  options.updateKey = test::makeEd25519KeyPair().publicBase64;
  options.settings = {{"update", "1"}};
  AppHarness app(options);
  ProgramLog log;
  ASSERT_TRUE(log.OpenFile(app.dataFolder()));
  test::UpdateEffects seen;
  app.onWindowsCreated = [&] {
    test::Watch(*test::Windows().update, seen, root / "installed",
                [&] { return app.mainClosed(); });
  };
  app.answer = [](const MessageRequest&) {
    QTimer::singleShot(0, test::Windows().update, [] { test::Windows().update->close(); });
    return MsgAnswer::Ok;
  };
  app.Start();

  const QString refusal = QStringLiteral("Файл обновления не подписан. Обновление не установлено.");
  ASSERT_EQ(app.messages.size(), 1u);
  EXPECT_EQ(app.messages[0].text, refusal);
  EXPECT_TRUE(seen.scriptsStarted.empty());
  const auto lines = Containing(Warnings(app.dataFolder(), LogArea::Upkeep), "update refused: ");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(refusal.toStdString()), std::string::npos) << lines[0];
}

TEST(ProgramLog, FailedLogInLeavesTheHostButNoSecret) {
  // No service behind the hosts: the log-in fails at the connection, and
  // its address carries the account in its query.
  test::HarnessOptions options;
  options.email = "listener@example.org";
  options.password = "s3cret-Pa55";
  AppHarness app(options);
  ProgramLog log;
  ASSERT_TRUE(log.OpenFile(app.dataFolder()));
  app.Start();

  EXPECT_FALSE(app.messages.empty());  // the failed log-in was shown
  // The colon right after "/ failed" pins down that the address was cut at its query.
  const auto lines =
      Containing(Warnings(app.dataFolder(), LogArea::Net), "GET http://127.0.0.1:9/ failed: ");
  EXPECT_EQ(lines.size(), 1u);
  // The whole file is searched, not just the warnings, so a secret in a line of another area or
  // level would show as well.
  const std::string everything = test::ReadFile(ProgramLog::FilePath(app.dataFolder()));
  // The account is looked for in pieces, because an address with its "@" percent-encoded would
  // slip past a search for the whole of it.
  for (const char* secret : {"s3cret", "listener", "example.org", "pass=", "email="}) {
    EXPECT_EQ(everything.find(secret), std::string::npos) << secret;
  }
}

TEST(ProgramLog, TheLastThreeRunsAreKept) {
  test::TempDir data("kalvora-log");
  // Each pass is one run: the log object ends with the pass, and the next OpenFile moves the older
  // files on by one. Four runs are one more than is kept.
  for (int run = 1; run <= 4; ++run) {
    ProgramLog log;
    ASSERT_TRUE(log.OpenFile(data.path()));
    LogWarning(LogArea::App, "run " + std::to_string(run));
  }
  // Age 0 is the newest file. After run 4 the ages 0, 1 and 2 hold runs 4, 3 and 2, and run 1 has
  // dropped out.
  const std::pair<int, const char*> kept[] = {{0, "run 4"}, {1, "run 3"}, {2, "run 2"}};
  for (const auto& [age, text] : kept) {
    const std::string file = test::ReadFile(ProgramLog::FilePath(data.path(), age));
    EXPECT_NE(file.find(std::string("warning kalvora.app: ") + text + "\n"), std::string::npos)
        << age;
    EXPECT_EQ(file.find("run 1"), std::string::npos) << age;
  }
  // The oldest file is gone, not just renamed to a higher age.
  EXPECT_FALSE(fs::exists(ProgramLog::FilePath(data.path(), 3)));
}

// The earlier runs' files cannot move aside (folders hold their names), so
// what stands at the log's own name is still there when the run starts.
TEST(ProgramLog, StartsAFileOfItsOwnWhateverStandsAtItsName) {
  for (const char* planted : {"link", "pipe"}) {
    SCOPED_TRACE(planted);
    const test::TempDir data("kalvora-log");
    const fs::path file = ProgramLog::FilePath(data.path());
    for (int run = 1; run < ProgramLog::kKeptRuns; ++run)
      fs::create_directories(ProgramLog::FilePath(data.path(), run) / "inside");
    test::WriteFile(data / "other", "someone else's\n");
    // A reader on the pipe, so that opening it to write cannot hang the test.
    int reader = -1;
    if (std::strcmp(planted, "link") == 0) {
      fs::create_symlink(data / "other", file);
    } else {
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
      reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    {
      ProgramLog log;
      EXPECT_TRUE(log.OpenFile(data.path()));
      LogWarning(LogArea::App, "this run");
    }
    if (reader >= 0) ::close(reader);
    EXPECT_EQ(test::ReadFile(data / "other"), "someone else's\n");
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    EXPECT_NE(test::ReadFile(file).find("warning kalvora.app: this run\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace kalvora
