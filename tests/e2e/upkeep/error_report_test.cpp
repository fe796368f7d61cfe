// The error report window: opened by an uncaught error when error reports
// were on at start, its ways out, and the report the maker receives.
#include <gtest/gtest.h>

#include <QSlider>
#include <QTest>
#include <QTreeWidget>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "base/WorkerRegistry.h"
#include "download/ui/DownloadManager.h"
#include "download/ui/DownloadPanel.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/e2e/support/Controls.h"
#include "tests/e2e/upkeep/UpkeepWatch.h"
#include "tests/support/DemoService.h"
#include "tests/support/EventWait.h"
#include "tests/support/FileBytes.h"
#include "upkeep/ui/ErrorForm.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;

using test::AppHarness;
using test::DemoService;
using test::HarnessOptions;

// Expected in three places: the stored error text, the report's body and the standard message box.
const char* const kForcedMessage = "Ошибка вызвана намеренно командой kalvora:forceerror";

// A started program against `service`, its report window ending nothing
// but recording the end and closing itself, as the process would go.
struct ReportScene {
  explicit ReportScene(const DemoService& service,
                       std::map<std::string, std::string> settings = {}) {
    HarnessOptions options;
    options.hostPort = service.hostPort();
    options.settings = std::move(settings);
    app = std::make_unique<AppHarness>(options);
    app->onReportWindow = nullptr;  // each test works the window itself
    app->Start();
    test::Windows().error->EndProgram = [this] {
      ended.store(true);
      QMetaObject::invokeMethod(
          test::Windows().error, [] { test::Windows().error->done(0); }, Qt::QueuedConnection);
    };
  }
  std::unique_ptr<AppHarness> app;
  std::atomic<bool> ended{false};
};

void Fill(const QString& name, const QString& mail, const QString& description) {
  test::Windows().error->NameEdit->setText(name);
  test::Windows().error->MailEdit->setText(mail);
  test::Windows().error->DescriptionMemo->setPlainText(description);
}

TEST(ErrorReport, ForcedErrorOpensTheWindowAndASendIsRecordedThenTheProgramEnds) {
  DemoService service;
  ReportScene scene(service);
  QString label;
  test::WhenVisible(test::Windows().error, [&] {
    label = test::Windows().error->ErrorLabel->text();
    Fill(QStringLiteral("Тестер"), QString(), QStringLiteral("Ввёл слово\nи всё сломалось"));
    QTest::mouseClick(test::Windows().error->SendBtn, Qt::LeftButton);
  });
  scene.app->Search(QStringLiteral("kalvora:forceerror"));
  ASSERT_TRUE(test::PumpUntil([&] { return scene.ended.load(); }));

  EXPECT_TRUE(label.contains(QStringLiteral("По этой причине программа будет закрыта.")));
  EXPECT_EQ(test::Windows().error->ErrorText, kForcedMessage);
  EXPECT_EQ(test::Windows().error->ErrorClass, "kalvora::EForcedError");

  const auto posts = service.requests("/mail/");
  ASSERT_EQ(posts.size(), 1u);
  const auto& post = posts[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.header("content-type").value_or(""), "application/x-www-form-urlencoded");
  // A client of its own: the log-in cookie of the main client stays home.
  EXPECT_EQ(post.cookie, "");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"jkd498", "1"},
      {"jkd428", "1"},
      {"f1", "reports@kalvora.local"},
      {"f2", "kalvora::EForcedError"},
      {"f3",
       "Имя пользователя - Тестер\r\n"
       "Почта пользователя - \r\n"
       "Комментарии пользователя:\r\n"
       "Ввёл слово\r\nи всё сломалось\r\n"
       "-----------------------------\r\n"
       "Текст Ошибки - Ошибка вызвана намеренно командой kalvora:forceerror\r\n"
       "Клас ошибки - kalvora::EForcedError\r\n"
       "Поисковый запрос - kalvora:forceerror\r\n"
       "Версия программы - 2"},
      {"id", "1"},
      {"a", "1"},
      {"o", "1"},
      {"_wi", "1"},
  };
  EXPECT_EQ(post.fields, expected);
  EXPECT_NE(post.body.find("%0D%0A"), std::string::npos);
}

// Leaves the report window through "Отмена" or a sent report, with a
// search in the history, a changed setting and a download running: the end
// keeps what a close of the main window would, and what the download has.
// One way out a process: the end stops the program's workers for good.
void ExpectTheEndKeepsWhatACloseWouldAndTheRunningDownload(bool send) {
  const QString query = QStringLiteral("n:1/dur:300/kbps:320");
  {
    DemoService service;
    ReportScene scene(service, {{"quest", "0"}, {"open", "0"}});
    TMainForm& form = scene.app->main();
    scene.app->Search(query);
    ASSERT_TRUE(test::PumpUntil(
        [&] { return test::Control<QTreeWidget>(form, "MusicView")->topLevelItemCount() == 1; }));
    test::Control<QSlider>(form, "VolumeTrackBar")->setValue(40);
    // A download that trickles, still running when the window ends it all.
    service.setFaults({"slow"});
    test::DownloadRoom(form).Downloads().DownloadAdd(0);
    auto part = [&]() -> std::optional<std::filesystem::path> {
      for (const auto& entry : std::filesystem::directory_iterator(scene.app->musicFolder()))
        if (entry.path().extension() == ".part") return entry.path();
      return std::nullopt;
    };
    ASSERT_TRUE(test::PumpUntil([&] { return part() && std::filesystem::file_size(*part()) > 0; }));
    const std::filesystem::path partFile = *part();
    test::WhenVisible(test::Windows().error, [&] {
      if (send) Fill(QStringLiteral("Иван"), QString(), QStringLiteral("1234567890"));
      QTest::mouseClick(send ? test::Windows().error->SendBtn : test::Windows().error->CloseBtn,
                        Qt::LeftButton);
    });
    scene.app->Search(QStringLiteral("kalvora:forceerror"));
    ASSERT_TRUE(test::PumpUntil([&] { return scene.ended.load(); }));
    EXPECT_EQ(test::ReadFile(scene.app->historyFile()), query.toStdString() + "\r\n");
    EXPECT_EQ(test::ReadFile(scene.app->settingsFile()),
              scene.app->SettingsFileText({{"quest", "0"}, {"open", "0"}, {"volume", "40"}}));
    EXPECT_EQ(service.requests("/mail/").size(), send ? 1u : 0u);
    // The download stopped at the end and kept what it had, to go on with:
    // its note vouches for every byte of its part file, which grows no more.
    std::filesystem::path note = partFile;
    note.replace_extension(".info");
    const std::string kept = test::ReadFile(note);
    const uintmax_t size = std::filesystem::file_size(partFile);
    EXPECT_NE(kept.find("\nbytes " + std::to_string(size) + "\n"), std::string::npos) << kept;
    test::PumpFor(std::chrono::milliseconds(500));
    EXPECT_EQ(std::filesystem::file_size(partFile), size);
  }
}

TEST(ErrorReport, LeavingThroughCancelKeepsWhatACloseWouldAndTheRunningDownload) {
  ExpectTheEndKeepsWhatACloseWouldAndTheRunningDownload(false);
}

TEST(ErrorReport, ASentReportKeepsWhatACloseWouldAndTheRunningDownload) {
  ExpectTheEndKeepsWhatACloseWouldAndTheRunningDownload(true);
}

TEST(ErrorReport, CancelAndTooShortTextsEndWithoutAPost) {
  struct Case {
    const char* what;
    QString name;
    QString description;
    bool cancel;
  };
  const Case cases[] = {
      {"description of 9", QStringLiteral("Иван Иванов"), QStringLiteral("123456789"), false},
      {"name of 3", QStringLiteral("Иван").left(3), QStringLiteral("1234567890"), false},
      {"cancel with valid texts", QStringLiteral("Иван"), QStringLiteral("1234567890"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DemoService service;
    ReportScene scene(service);
    test::WhenVisible(test::Windows().error, [&] {
      Fill(c.name, QStringLiteral("ivan@example.org"), c.description);
      QTest::mouseClick(c.cancel ? test::Control<QPushButton>(*test::Windows().error, "CloseBtn")
                                 : test::Windows().error->SendBtn,
                        Qt::LeftButton);
    });
    scene.app->Search(QStringLiteral("kalvora:forceerror"));
    EXPECT_TRUE(scene.ended.load());
    EXPECT_FALSE(test::Windows().error->isVisible());
    test::PumpFor(200ms);
    EXPECT_TRUE(service.requests("/mail/").empty());
  }
}

// Fills the shortest texts that are sent and clicks "Отправить" three
// times: one report goes out. One case a process: the end stops the
// program's workers for good.
void ExpectOneReportHoweverOftenSendIsClicked(const QString& description) {
  DemoService service;
  ReportScene scene(service);
  bool disabledWhileSending = false;
  test::WhenVisible(test::Windows().error, [&] {
    Fill(QStringLiteral("Иван"), QString(), description);
    for (int click = 0; click < 3; ++click)
      QTest::mouseClick(test::Windows().error->SendBtn, Qt::LeftButton);
    disabledWhileSending = !test::Windows().error->SendBtn->isEnabled();
  });
  scene.app->Search(QStringLiteral("kalvora:forceerror"));
  ASSERT_TRUE(test::PumpUntil([&] { return scene.ended.load(); }));
  ASSERT_TRUE(test::PumpUntil([&] { return WorkerRegistry::Program().Running() == 0; }));
  EXPECT_TRUE(disabledWhileSending);
  EXPECT_EQ(service.requests("/mail/").size(), 1u);
}

TEST(ErrorReport, ShortestValidTextsAreSentOnceHoweverOftenSendIsClicked) {
  ExpectOneReportHoweverOftenSendIsClicked(QStringLiteral("1234567890"));
}

TEST(ErrorReport, ALineBreakCountsAsTheCrLfItIsInThePostedReport) {
  ExpectOneReportHoweverOftenSendIsClicked(QStringLiteral("1234\n1234"));
}

TEST(ErrorReport, FailedSendKeepsTheWindowOpenUntilTheUserLeaves) {
  DemoService service({"--fault", "mail-500"});
  ReportScene scene(service);
  bool openAfterFailure = false;
  bool endedAfterFailure = true;
  bool sendOfferedAgain = false;
  test::WhenVisible(test::Windows().error, [&] {
    Fill(QStringLiteral("Иван"), QString(), QStringLiteral("1234567890"));
    QTest::mouseClick(test::Windows().error->SendBtn, Qt::LeftButton);
    // Once the post has been answered with its error and the sender is
    // gone, the window is still there; then the user leaves.
    test::When([&] { return !service.requests("/mail/").empty(); },
               [&] {
                 QTimer::singleShot(500, test::Windows().error, [&] {
                   openAfterFailure = test::Windows().error->isVisible();
                   endedAfterFailure = scene.ended.load();
                   // The send may be tried again.
                   sendOfferedAgain = test::Windows().error->SendBtn->isEnabled();
                   QTest::mouseClick(test::Windows().error->CloseBtn, Qt::LeftButton);
                 });
               });
  });
  scene.app->Search(QStringLiteral("kalvora:forceerror"));
  EXPECT_TRUE(openAfterFailure);
  EXPECT_FALSE(endedAfterFailure);
  EXPECT_TRUE(sendOfferedAgain);
  EXPECT_TRUE(scene.ended.load());
}

TEST(ErrorReport, RedirectedReportIsAFailedSendAndGoesNowhereElse) {
  DemoService service({"--fault", "report-redirect"});
  ReportScene scene(service);
  bool openAfterSend = false;
  bool endedAfterSend = true;
  test::WhenVisible(test::Windows().error, [&] {
    Fill(QStringLiteral("Иван"), QString(), QStringLiteral("1234567890"));
    QTest::mouseClick(test::Windows().error->SendBtn, Qt::LeftButton);
    // The post answered and its sender gone: the window still stands.
    test::When(
        [&] {
          return !service.requests("/mail/").empty() && WorkerRegistry::Program().Running() == 0;
        },
        [&] {
          openAfterSend = test::Windows().error->isVisible();
          endedAfterSend = scene.ended.load();
          QTest::mouseClick(test::Control<QPushButton>(*test::Windows().error, "CloseBtn"),
                            Qt::LeftButton);
        });
  });
  scene.app->Search(QStringLiteral("kalvora:forceerror"));
  EXPECT_TRUE(openAfterSend);
  EXPECT_FALSE(endedAfterSend);
  // One post, and no request that follows the redirect.
  EXPECT_EQ(service.requests("/mail/").size(), 1u);
  EXPECT_TRUE(service.requests("/mail/sent").empty());
}

TEST(ErrorReport, WithReportsOffTheStandardBoxShowsAndTheProgramGoesOn) {
  DemoService service;
  ReportScene scene(service, {{"errormessages", "0"}});
  test::ShowCounter reportWindows(test::Windows().error);
  scene.app->Search(QStringLiteral("kalvora:forceerror"));

  ASSERT_EQ(scene.app->messages.size(), 1u);
  EXPECT_EQ(scene.app->messages[0].text, QString::fromUtf8(kForcedMessage));
  EXPECT_EQ(scene.app->messages[0].caption, QStringLiteral("Kalvora"));
  EXPECT_EQ(scene.app->messages[0].icon, MsgIcon::Error);
  EXPECT_EQ(reportWindows.shown, 0);
  EXPECT_FALSE(scene.ended.load());
  // The error left the word in the box; the program still answers.
  EXPECT_EQ(test::Control<QComboBox>(scene.app->main(), "SearchBox")->currentText(),
            QStringLiteral("kalvora:forceerror"));
  scene.app->Search(QStringLiteral("kalvora:canupdate"));
  ASSERT_EQ(scene.app->messages.size(), 2u);
  EXPECT_FALSE(scene.app->mainClosed());
}

}  // namespace
}  // namespace kalvora
