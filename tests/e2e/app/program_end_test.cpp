// The program's end with work still under way: downloads stalled in the
// middle of their bodies, and an error report whose post the maker's site
// takes but never answers. When the event loop ends, every worker thread is
// stopped and joined before the loop's caller goes on; the workers that
// then wait for the user-interface thread hold nothing up.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <string>

#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "base/WorkerRegistry.h"
#include "base/ui/WorkerShutdown.h"
#include "download/ui/DownloadManager.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/e2e/support/Controls.h"
#include "tests/e2e/upkeep/UpkeepWatch.h"
#include "tests/support/CannedHttpServer.h"
#include "tests/support/DemoService.h"
#include "tests/support/EventWait.h"
#include "upkeep/ui/ErrorForm.h"

namespace kalvora {
namespace {

namespace fs = std::filesystem;
using test::AppHarness;

TEST(ProgramEnd, QuitJoinsStalledDownloadsAndAReportBeingSent) {
  test::DemoService service({"--fault", "stall"});
  test::CannedHttpServer makerSite({}, {"/mail/"});
  test::HarnessOptions options;
  options.hostPort = service.hostPort();
  options.settings = {{"quest", "0"}, {"open", "1"}};
  AppHarness app(options);
  app.onReportWindow = nullptr;  // the report window is worked below
  app.Start();
  ASSERT_FALSE(app.mainClosed());
  JoinWorkersAtQuit(*QCoreApplication::instance());
  WorkerRegistry& workers = WorkerRegistry::Program();

  TMainForm& form = app.main();
  constexpr int kDownloads = 3;
  for (int i = 0; i < kDownloads; ++i) {
    TMusic& track = form.State.MusicTable[static_cast<size_t>(i)];
    track.Url = service.url("/blob/" + std::to_string(4000000 + i));
    track.Name = "Stalled " + std::to_string(i);
    form.State.MusicCount = i + 1;
    test::DownloadRoom(form).Downloads().DownloadAdd(i);
  }
  ASSERT_TRUE(test::PumpUntil([&] { return service.requests("/blob/").size() == kDownloads; }));

  form.Connection.MakerSite = makerSite.Url("");
  std::atomic<bool> ended{false};
  test::Windows().error->EndProgram = [&ended] { ended.store(true); };
  size_t runningAtQuit = 0;
  test::WhenVisible(test::Windows().error, [&] {
    test::Windows().error->NameEdit->setText(QStringLiteral("Тестер"));
    test::Windows().error->DescriptionMemo->setPlainText(
        QStringLiteral("Закрыл программу во время отправки"));
    QTest::mouseClick(test::Windows().error->SendBtn, Qt::LeftButton);
    // The loop is ended directly: a quit would first try to close the
    // windows, and the report window refuses that.
    test::When([&] { return makerSite.Waiting() == 1; },
               [&] {
                 runningAtQuit = workers.Running();
                 QCoreApplication::exit(0);
               });
  });
  QTimer::singleShot(0, [&] { app.Search(QStringLiteral("kalvora:forceerror")); });
  // The program's message loop; it ends through the exit above.
  QCoreApplication::exec();

  EXPECT_GE(runningAtQuit, static_cast<size_t>(kDownloads + 1));
  EXPECT_EQ(workers.Live(), 0u);
  EXPECT_EQ(workers.Running(), 0u);
  // The stopped report ended nothing; the downloads left no file behind.
  EXPECT_FALSE(ended.load());
  EXPECT_EQ(makerSite.Requests().size(), 1u);
  for (int i = 0; i < kDownloads; ++i) {
    const std::string name = "Stalled " + std::to_string(i);
    EXPECT_FALSE(test::DownloadRoom(form).Downloads().isDownloading(QString::fromStdString(name)));
    EXPECT_FALSE(fs::exists(app.musicFolder() / (name + ".mp3")));
    EXPECT_FALSE(fs::exists(app.musicFolder() / (name + ".mp3.part")));
  }
}

TEST(ProgramEnd, ClosingDuringASilentLogInEndsTheProgramWithTheUsualSaves) {
  test::DemoService service({"--fault", "silent-login"});
  test::HarnessOptions options;
  options.hostPort = service.hostPort();
  options.historyBytes = std::string("first\r\n");
  AppHarness app(options);
  JoinWorkersAtQuit(*QCoreApplication::instance());
  // As the program starts: the windows, the end of the loop when the main
  // window closes, and the loop itself (Start would wait for the start-up).
  test::Windows().CreateAfterMain();
  TMainForm& form = app.main();
  QObject::connect(&form, &TMainForm::closed, QCoreApplication::instance(), &QCoreApplication::quit,
                   Qt::QueuedConnection);
  bool searchBoxEnabled = true;
  bool scanBtnEnabled = true;
  test::When([&] { return service.requests("/?act=login").size() == 1; },
             [&] {
               // Searching waits for the start-up to end.
               searchBoxEnabled = test::Control<QComboBox>(form, "SearchBox")->isEnabled();
               scanBtnEnabled = test::Control<QToolButton>(form, "ScanBtn")->isEnabled();
               // A change that only the save at the end keeps.
               test::Control<QSlider>(form, "VolumeTrackBar")->setValue(40);
               form.close();
             });
  form.show();
  QCoreApplication::exec();

  EXPECT_TRUE(app.mainClosed());
  EXPECT_FALSE(searchBoxEnabled);
  EXPECT_FALSE(scanBtnEnabled);
  EXPECT_TRUE(form.StartupDone());
  // Neither the history nor an error: the start-up steps stopped where they
  // waited.
  EXPECT_FALSE(form.HistoryLoaded);
  EXPECT_TRUE(app.messages.empty()) << app.messages.front().text.toStdString();
  EXPECT_EQ(test::ReadFile(app.historyFile()), "first\r\n");
  EXPECT_EQ(test::ReadFile(app.settingsFile()), app.SettingsFileText({{"volume", "40"}}));
  EXPECT_EQ(WorkerRegistry::Program().Live(), 0u);
}

}  // namespace
}  // namespace kalvora
