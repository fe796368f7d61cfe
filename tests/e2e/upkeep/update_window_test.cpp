// The update check at start-up and the update window: when it opens, what
// it downloads, what it refuses to install, and how it ends the program.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "app/ui/SettingsForm.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/e2e/support/Controls.h"
#include "tests/e2e/upkeep/UpkeepWatch.h"
#include "tests/support/DemoService.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestKeys.h"
#include "upkeep/core/FileDigest.h"
#include "upkeep/core/UpdatePlace.h"
#include "upkeep/core/UpdateScript.h"
#include "upkeep/ui/AutoUpdateForm.h"

namespace kalvora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::AppHarness;
using test::DemoService;
using test::HarnessOptions;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return text;
}

// More than one block of the transfer, so the progress moves in steps.
std::string NewProgramBytes() {
  std::string bytes(300000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) % 256);
  return "#!/bin/sh\n# new build\n" + bytes;
}

// A folder with the files of one update: the offered program file, the
// maker's signing key, the file the update would replace, and the current
// folder, which holds the user's own files of the update's names.
struct UpdateFolder {
  test::TempDir root{"kalvora-update"};
  fs::path offered = root / "offered";
  fs::path signKey = root / "maker.pem";
  fs::path installed = root / "app folder" / "kalvora";
  fs::path work = root / "work";
  std::string offeredBytes = NewProgramBytes();
  test::Ed25519KeyPair maker = test::makeEd25519KeyPair();

  UpdateFolder() {
    test::writeFile(offered, offeredBytes);
    test::writeFile(signKey, maker.privatePem);
    fs::create_directories(installed.parent_path());
    test::writeFile(installed, "#!/bin/sh\n# old build\n");
    fs::create_directories(work);
    test::writeFile(work / "Data.tmp", "the user's data\n");
    test::writeFile(work / "update.sh", "the user's script\n");
  }
  // The maker's site offering the update, signed by the maker.
  std::vector<std::string> SignedOffer() const {
    return {"--program", offered.string(), "--sign-key", signKey.string()};
  }
  // The user's files in the current folder are as they were.
  void ExpectUsersFilesKept() const {
    EXPECT_EQ(test::readFile(work / "Data.tmp"), "the user's data\n");
    EXPECT_EQ(test::readFile(work / "update.sh"), "the user's script\n");
  }
};

fs::path UpdateWork(const AppHarness& app) { return app.dataFolder() / "update"; }

// A start that checks for updates against `service`, with `updateKey`.
HarnessOptions CheckingStart(const DemoService& service, const std::string& updateKey) {
  HarnessOptions options;
  options.hostPort = service.hostPort();
  options.updateKey = updateKey;
  options.settings = {{"update", "1"}};
  return options;
}

// Should the window stay open after a failure, it is closed as a user
// would, so the test ends (and fails) instead of waiting for ever.
void CloseIfStillOpenLater() {
  TAutoUpdateForm* form = test::Windows().update;
  QTimer::singleShot(20000, form, [form] {
    if (form->isVisible()) form->close();
  });
}

// After an update that failed: its window is closed without ending the
// program, start-up went on (logged in, history loaded), and the settings
// window opens from the main window.
void ExpectStartUpWentOnWithSettingsReachable(AppHarness& app, const test::UpdateEffects& seen) {
  EXPECT_FALSE(test::Windows().update->isVisible());
  EXPECT_FALSE(seen.ended);
  EXPECT_FALSE(app.mainClosed());
  EXPECT_TRUE(app.main().HistoryLoaded);
  bool settingsShown = false;
  test::WhenVisible(test::Windows().settings, [&] {
    settingsShown = true;
    test::Windows().settings->reject();
  });
  test::Control<QPushButton>(app.main(), "SettingBtn")->click();
  EXPECT_TRUE(settingsShown);
  EXPECT_FALSE(seen.ended);
}

TEST(UpdateCheck, NoWindowWhenTheVersionFileOffersNothingNew) {
  const std::string self = SelfDigest();
  struct Case {
    const char* what;
    std::string versionFile;  // empty: the service's version file answers 500
  };
  const Case cases[] = {
      {"same digest in lower case",
       Lower(self) + "\r\n2.1\r\nhttp://127.0.0.1:9/files/kalvora-new\r\n"},
      {"same digest, LF breaks", self + "\n2.1\n"},
      {"one line that differs", "00000000000000000000000000000000\r\n"},
      {"empty body", ""},
      {"error status", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir root("kalvora-version");
    test::writeFile(root / "version_2", c.versionFile);
    std::vector<std::string> args = {"--version-file", (root / "version_2").string()};
    if (std::string(c.what) == "error status") args = {"--fault", "version-500"};
    DemoService service(args);
    HarnessOptions options;
    options.hostPort = service.hostPort();
    options.settings = {{"update", "1"}};
    AppHarness app(options);
    std::unique_ptr<test::ShowCounter> windows;
    app.onWindowsCreated = [&] {
      windows = std::make_unique<test::ShowCounter>(test::Windows().update);
      windows->onShow = [] { test::Windows().update->reject(); };
    };
    app.Start();

    EXPECT_EQ(windows->shown, 0);
    EXPECT_EQ(service.requests("/version_2").size(), 1u);
    EXPECT_TRUE(service.requests("/files/").empty());
    // Start-up went on: logged in and the history loaded.
    EXPECT_TRUE(app.main().HistoryLoaded);
    EXPECT_FALSE(app.mainClosed());
    EXPECT_TRUE(app.messages.empty());
  }
}

TEST(UpdateCheck, ASilentMakersSiteHoldsTheStartOnlyForTheCheckLimit) {
  DemoService service({"--fault", "silent-site"});
  HarnessOptions options;
  options.hostPort = service.hostPort();
  options.settings = {{"update", "1"}};
  AppHarness app(options);
  app.main().UpdateCheckLimits = {1s, 1s, 1s};
  std::unique_ptr<test::ShowCounter> windows;
  app.onWindowsCreated = [&] {
    windows = std::make_unique<test::ShowCounter>(test::Windows().update);
  };
  app.Start();
  EXPECT_EQ(service.requests("/version_2").size(), 1u);
  EXPECT_EQ(windows->shown, 0);
  EXPECT_TRUE(app.messages.empty());
  // The start went on: logged in, history loaded, the search box takes input.
  EXPECT_TRUE(app.main().HistoryLoaded);
  EXPECT_TRUE(test::Control<QComboBox>(app.main(), "SearchBox")->isEnabled());
}

TEST(UpdateCheck, DifferingDigestDownloadsTestsAndInstalls) {
  UpdateFolder folder;
  test::CurrentFolder current(folder.work);
  DemoService service({"--program", folder.offered.string(), "--sign-key", folder.signKey.string(),
                       "--version-name", "2.1 бета"});
  AppHarness app(CheckingStart(service, folder.maker.publicBase64));
  test::UpdateEffects seen;
  QString caption;
  app.onWindowsCreated = [&] {
    test::Watch(*test::Windows().update, seen, folder.installed, [&] { return app.mainClosed(); });
    test::WhenVisible(test::Windows().update,
                      [&] { caption = test::Windows().update->windowTitle(); });
  };
  app.Start();

  EXPECT_EQ(caption, QStringLiteral("Обновление до версии 2.1 бета"));
  EXPECT_EQ(service.requests("/files/kalvora-new").size(), 1u);
  EXPECT_TRUE(test::readFile(UpdateWork(app) / "Data.tmp") == folder.offeredBytes);
  EXPECT_EQ(test::Windows().update->ProgressBar->maximum(),
            static_cast<int>(folder.offeredBytes.size()));
  folder.ExpectUsersFilesKept();

  // The script is written for this program and started; the main window
  // closed (its saves ran) before the update window ended the program.
  const fs::path script = UpdateWork(app) / "update.sh";
  ASSERT_EQ(seen.scriptsStarted, std::vector<fs::path>{script});
  const std::string text = test::readFile(script);
  EXPECT_NE(text.find("program=" + ShellQuote(folder.installed.string())), std::string::npos)
      << text;
  EXPECT_NE(text.find("new=" + ShellQuote((UpdateWork(app) / "Data.tmp").string())),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\npid=4242424\n"), std::string::npos) << text;
  EXPECT_TRUE(seen.ended);
  EXPECT_TRUE(seen.mainClosedAtEnd);
  EXPECT_TRUE(app.messages.empty());
  // The file the update replaces is left to the script.
  EXPECT_EQ(test::readFile(folder.installed), "#!/bin/sh\n# old build\n");
}

TEST(UpdateCheck, DownloadGoesToANewDataFileNotThroughALinkPlantedThere) {
  UpdateFolder folder;
  test::CurrentFolder current(folder.work);
  const fs::path elsewhere = folder.root / "elsewhere";
  test::writeFile(elsewhere, "someone's file\n");
  DemoService service(folder.SignedOffer());
  AppHarness app(CheckingStart(service, folder.maker.publicBase64));
  fs::create_directories(UpdateWork(app));
  fs::create_symlink(elsewhere, UpdateWork(app) / "Data.tmp");
  test::UpdateEffects seen;
  app.onWindowsCreated = [&] {
    test::Watch(*test::Windows().update, seen, folder.installed, [&] { return app.mainClosed(); });
    CloseIfStillOpenLater();
  };
  app.Start();

  // Compared whole, not printed: a failure would show the program's bytes.
  EXPECT_TRUE(test::readFile(elsewhere) == "someone's file\n");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(UpdateWork(app) / "Data.tmp")));
  EXPECT_TRUE(test::readFile(UpdateWork(app) / "Data.tmp") == folder.offeredBytes);
  EXPECT_EQ(seen.scriptsStarted.size(), 1u);
}

TEST(UpdateCheck, RefusedDownloadInstallsNothingAndSaysWhy) {
  enum class Fault { ForeignSigner, WrongDigest, Unsigned };
  struct Case {
    const char* what;
    Fault fault;
    QString message;
  };
  const Case cases[] = {
      {"signed by someone else", Fault::ForeignSigner,
       QStringLiteral("Подпись файла обновления неверна. Обновление не установлено.")},
      {"digest of another file", Fault::WrongDigest,
       QStringLiteral(
           "Загруженный файл повреждён: его контрольная сумма не совпадает с указанной на сайте. "
           "Обновление не установлено.")},
      {"no signature line", Fault::Unsigned,
       QStringLiteral("Файл обновления не подписан. Обновление не установлено.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateFolder folder;
    test::CurrentFolder current(folder.work);
    const test::Ed25519KeyPair stranger = test::makeEd25519KeyPair();
    std::vector<std::string> args = {"--program", folder.offered.string()};
    if (c.fault != Fault::Unsigned) {
      args.insert(args.end(), {"--sign-key", folder.signKey.string()});
    }
    if (c.fault == Fault::WrongDigest)
      args.insert(args.end(), {"--version-file", (folder.root / "v2").string()});
    DemoService service(args);
    // Line 1 is the digest of something else; the rest is as the service
    // would write it, signature included.
    test::writeFile(folder.root / "v2", "0123456789ABCDEF0123456789ABCDEF\r\n2.1\r\n" +
                                            service.url("/files/kalvora-new") + "\r\n");
    HarnessOptions options;
    options.hostPort = service.hostPort();
    options.updateKey =
        c.fault == Fault::ForeignSigner ? stranger.publicBase64 : folder.maker.publicBase64;
    options.settings = {{"update", "1"}};
    AppHarness app(options);
    test::UpdateEffects seen;
    bool dataLeftAtMessage = true;
    bool windowOpenAtMessage = false;
    app.onWindowsCreated = [&] {
      test::Watch(*test::Windows().update, seen, folder.installed,
                  [&] { return app.mainClosed(); });
      CloseIfStillOpenLater();
    };
    app.answer = [&](const MessageRequest& request) {
      if (request.caption == QStringLiteral("Ошибка")) {
        dataLeftAtMessage = fs::exists(UpdateWork(app) / "Data.tmp");
        windowOpenAtMessage = test::Windows().update->isVisible();
      }
      return MsgAnswer::Ok;
    };
    app.Start();

    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_EQ(app.messages[0].text, c.message);
    EXPECT_EQ(app.messages[0].icon, MsgIcon::Error);
    EXPECT_EQ(service.requests("/files/kalvora-new").size(), 1u);
    EXPECT_FALSE(dataLeftAtMessage);
    EXPECT_FALSE(fs::exists(UpdateWork(app) / "update.sh"));
    folder.ExpectUsersFilesKept();
    EXPECT_TRUE(seen.scriptsStarted.empty());
    // The message is shown over the window, which then closes by itself;
    // the program goes on with its start-up.
    EXPECT_TRUE(windowOpenAtMessage);
    ExpectStartUpWentOnWithSettingsReachable(app, seen);
  }
}

TEST(UpdateCheck, WithoutAnUpdateKeyEachVersionIsToldOnceAndNeverDownloaded) {
  UpdateFolder folder;
  test::CurrentFolder current(folder.work);
  DemoService service({"--program", folder.offered.string(), "--sign-key", folder.signKey.string(),
                       "--version-name", "2.1"});
  HarnessOptions options;
  options.hostPort = service.hostPort();
  options.settings = {{"update", "1"}};
  fs::path told;
  {
    AppHarness app(options);
    test::UpdateEffects seen;
    std::unique_ptr<test::ShowCounter> windows;
    app.onWindowsCreated = [&] {
      test::Watch(*test::Windows().update, seen, folder.installed,
                  [&] { return app.mainClosed(); });
      windows = std::make_unique<test::ShowCounter>(test::Windows().update);
      CloseIfStillOpenLater();
    };
    app.Start();
    EXPECT_EQ(windows->shown, 0);
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_TRUE(app.messages[0].text.startsWith(
        QStringLiteral("Вышла новая версия программы: 2.1. В настройках подключения не задан "
                       "ключ проверки обновлений")))
        << app.messages[0].text.toStdString();
    EXPECT_TRUE(app.messages[0].text.endsWith(QString::fromStdString(service.baseUrl())));
    EXPECT_TRUE(service.requests("/files/").empty());
    EXPECT_FALSE(fs::exists(UpdateWork(app) / "Data.tmp"));
    ExpectStartUpWentOnWithSettingsReachable(app, seen);
    told = folder.root / "told";
    fs::copy_file(UpdateWork(app) / "told", told);
  }
  // The next start, with what the first one remembered: silence, no window.
  AppHarness next(options);
  fs::create_directories(UpdateWork(next));
  fs::copy_file(told, UpdateWork(next) / "told");
  std::unique_ptr<test::ShowCounter> windows;
  next.onWindowsCreated = [&] {
    windows = std::make_unique<test::ShowCounter>(test::Windows().update);
  };
  next.Start();
  EXPECT_EQ(windows->shown, 0);
  EXPECT_TRUE(next.messages.empty());
  EXPECT_EQ(service.requests("/version_2").size(), 2u);
  EXPECT_TRUE(service.requests("/files/").empty());
  folder.ExpectUsersFilesKept();
}

TEST(UpdateCheck, AFailedInstallationIsToldAtTheNextStartAndNotTriedAgain) {
  UpdateFolder folder;
  test::CurrentFolder current(folder.work);
  DemoService service(folder.SignedOffer());
  AppHarness app(CheckingStart(service, folder.maker.publicBase64));
  // What the script leaves when it could not put the file in place.
  fs::create_directories(UpdateWork(app));
  test::writeFile(UpdateWork(app) / kInstallNoteName, FileDigest(folder.offered) + "\nmove\n");
  std::unique_ptr<test::ShowCounter> windows;
  app.onWindowsCreated = [&] {
    windows = std::make_unique<test::ShowCounter>(test::Windows().update);
    windows->onShow = [] { test::Windows().update->reject(); };
  };
  app.Start();
  ASSERT_EQ(app.messages.size(), 1u);
  EXPECT_TRUE(app.messages[0].text.startsWith(
      QStringLiteral("Обновление не установлено: файл программы «")))
      << app.messages[0].text.toStdString();
  EXPECT_EQ(windows->shown, 0);
  EXPECT_TRUE(service.requests("/files/").empty());
  EXPECT_FALSE(fs::exists(UpdateWork(app) / kInstallNoteName));
  EXPECT_TRUE(app.main().HistoryLoaded);
}

TEST(UpdateCheck, FailedDownloadClosesItsWindowInstallsNothingAndStartUpGoesOn) {
  // With error reports on, the failure still goes to a plain error box,
  // since every way out of the report window would end the program.
  const QString cut = QStringLiteral(
      "Загрузка обновления прервана: связь с сайтом программы потеряна. Обновление не "
      "установлено.");
  struct Case {
    const char* what;
    std::string fault;
    const char* errorMessages;
    QString message;
  };
  const Case cases[] = {
      {"download cut off", "drop-mid-body", "0", cut},
      {"download cut off, reports on", "drop-mid-body", "1", cut},
      {"program file missing, reports on", "error-status", "1",
       QStringLiteral("Сайт программы ответил на запрос файла обновления ошибкой 404. Обновление "
                      "не установлено.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateFolder folder;
    test::CurrentFolder current(folder.work);
    DemoService service({"--program", folder.offered.string(), "--sign-key",
                         folder.signKey.string(), "--fault", c.fault});
    HarnessOptions options;
    options.hostPort = service.hostPort();
    options.updateKey = folder.maker.publicBase64;
    options.settings = {{"update", "1"}, {"errormessages", c.errorMessages}};
    AppHarness app(options);
    test::UpdateEffects seen;
    app.onWindowsCreated = [&] {
      test::Watch(*test::Windows().update, seen, folder.installed,
                  [&] { return app.mainClosed(); });
      CloseIfStillOpenLater();
    };
    app.Start();

    // The broken transfer reaches the error handling, and the window closes.
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_EQ(app.messages[0].icon, MsgIcon::Error);
    EXPECT_EQ(app.messages[0].caption, QStringLiteral("Kalvora"));
    EXPECT_FALSE(app.programEnded);
    // In Russian, as the window is; and nothing of the file stays behind.
    EXPECT_EQ(app.messages[0].text, c.message);
    EXPECT_FALSE(fs::exists(UpdateWork(app) / "Data.tmp"));
    EXPECT_TRUE(seen.scriptsStarted.empty());
    EXPECT_FALSE(fs::exists(UpdateWork(app) / "update.sh"));
    folder.ExpectUsersFilesKept();
    ExpectStartUpWentOnWithSettingsReachable(app, seen);
  }
}

TEST(UpdateCheck, ClosingTheWindowMidDownloadEndsAtOnceWithoutSaving) {
  UpdateFolder folder;
  test::CurrentFolder current(folder.work);
  DemoService service({"--program", folder.offered.string(), "--fault", "stall"});
  HarnessOptions options;
  options.hostPort = service.hostPort();
  options.updateKey = folder.maker.publicBase64;
  options.settings = {{"update", "1"}, {"volume", "40"}};
  AppHarness app(options);
  const std::string settingsBefore = test::readFile(app.settingsFile());
  test::UpdateEffects seen;
  app.onWindowsCreated = [&] {
    test::Watch(*test::Windows().update, seen, folder.installed, [&] { return app.mainClosed(); });
    test::Control<QSlider>(app.main(), "VolumeTrackBar")
        ->setValue(70);  // a change a save would write
    test::When(
        [&] {
          return test::Windows().update->isVisible() &&
                 !service.requests("/files/kalvora-new").empty();
        },
        [] { test::Windows().update->close(); });
  };
  app.Start();

  EXPECT_TRUE(seen.ended);
  EXPECT_FALSE(seen.mainClosedAtEnd);
  EXPECT_EQ(test::readFile(app.settingsFile()), settingsBefore);
  EXPECT_TRUE(seen.scriptsStarted.empty());
}

}  // namespace
}  // namespace kalvora
