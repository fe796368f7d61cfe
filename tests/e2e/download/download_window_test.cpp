// The download list in the real main window against the demo service:
// requests, questions, files on disk, stopping, failures, column width.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <cmath>
#include <filesystem>
#include <set>

#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "app/ui/SettingsForm.h"
#include "download/ui/DownloadManager.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/e2e/support/Controls.h"
#include "tests/support/DemoService.h"
#include "tests/support/DemoTracks.h"
#include "tests/support/DesktopStandIns.h"
#include "tests/support/EventWait.h"
#include "tests/support/PlainHttp.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"
#include "tests/support/TrackTagRead.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;

namespace fs = std::filesystem;
using test::AppHarness;

// Catches what the program hands to the shell to open.
class ShellOpens : public QObject {
  Q_OBJECT
 public:
  // Qt keeps one handler per URL scheme and calls it by method name through the meta-object, which
  // is why open is Q_INVOKABLE and the class carries Q_OBJECT. While the object lives, file URLs
  // land in paths instead of reaching the desktop. The destructor unregisters it, since Qt would
  // otherwise keep a pointer to a dead object.
  ShellOpens() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
  ~ShellOpens() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  QStringList paths;
  Q_INVOKABLE void open(const QUrl& url) { paths.push_back(url.toLocalFile()); }
};

// Shared fixture for the tests below. A test calls Launch, puts tracks into the main form's table
// with Track, asks the manager for them by slot number, and then follows rows by the track's name.
// Slot, row and file are tied together only by that name, so two slots with the same name would be
// one download to these helpers.
class DownloadWindow : public ::testing::Test {
 protected:
  // Starts the program with the given settings. A test that plays a restart calls this a second
  // time after resetting app_. The assertion at the end leaves only this method when it fails, so
  // the calling test still goes on.
  void Launch(std::map<std::string, std::string> settings,
              const std::map<std::string, std::string>& dataFiles = {}) {
    test::HarnessOptions options;
    options.hostPort = service_.hostPort();
    options.settings = std::move(settings);
    // Files an earlier run left in the data folder.
    options.beforeMainWindow = [dataFiles](const std::filesystem::path& folder) {
      // Written from the hook that runs before the main window is built, so the program finds
      // these files as it starts. The lambda holds its own copy of the map, because the hook is
      // handed over inside the options.
      for (const auto& [name, bytes] : dataFiles) test::WriteFile(folder / name, bytes);
    };
    app_ = std::make_unique<AppHarness>(options);
    app_->Start();
    ASSERT_FALSE(app_->mainClosed());
  }
  void TearDown() override {
    // Nothing may still run when the window goes.
    // A stop that comes while a worker still connects lets the transfer run
    // on, so stop until every one has gone.
    if (app_) {
      test::PumpUntil(
          [&] {
            // Covers slots 0 to 7 under their standard names. A test that uses more slots or names
            // of its own has to see those downloads finished before it returns.
            for (int i = 0; i < 8; ++i) Stop(Name(i));
            return !AnyRunning();
          },
          20s);
    }
  }
  // The accessors look everything up through app_ on each call, so they stay right after a
  // relaunch. Between app_.reset() and the next Launch there is no window behind them, and they
  // must not be called.
  TMainForm& form() const { return app_->main(); }
  DownloadManager& downloads() const { return test::DownloadRoom(form()).Downloads(); }
  QTreeWidget& view() const { return *test::Control<QTreeWidget>(form(), "DownloadView"); }

  static std::string Name(int i) { return "Artist - Track " + std::to_string(i); }
  std::string BlobUrl(int64_t bytes) const {
    return service_.url("/blob/" + std::to_string(bytes));
  }
  // Fetches the expected bytes straight from the service. It switches the faults off first and
  // leaves them off, so a test that needs a fault afterwards has to set it again. The fetch is
  // also logged by the service and therefore counts in Ranges().
  std::string Served(int64_t bytes) const {
    service_.setFaults({});
    return test::httpGet(BlobUrl(bytes)).body;
  }
  // Points into the harness's own music folder. Tests that set another folder build their paths
  // themselves.
  fs::path Target(int i) const { return app_->musicFolder() / (Name(i) + ".mp3"); }

  // Puts a track into slot `i` of the track table, as a search would.
  void Track(int i, const std::string& url) {
    // The count is only ever raised here: filling slot 3 makes it at least 4, and refilling slot 0
    // later leaves it there, so slots filled earlier stay within the table.
    form().State.MusicTable[static_cast<size_t>(i)].Url = url;
    form().State.MusicTable[static_cast<size_t>(i)].Name = Name(i);
    form().State.MusicCount = std::max(form().State.MusicCount, i + 1);
  }
  // Looks for the exact text in the first column and gives nullptr when no row has it. The pointer
  // dies with its row, so tests ask again after anything that may remove a row instead of keeping
  // it.
  QTreeWidgetItem* Row(int i) const {
    const QList<QTreeWidgetItem*> found =
        view().findItems(QString::fromStdString(Name(i)), Qt::MatchExactly, 0);
    return found.isEmpty() ? nullptr : found.first();
  }
  bool Running(int i) const { return downloads().isDownloading(QString::fromStdString(Name(i))); }
  bool AnyRunning() const {
    for (int i = 0; i < 8; ++i) {
      if (Running(i)) return true;
    }
    return false;
  }
  void Stop(const std::string& name) { downloads().StopThreadByName(QString::fromStdString(name)); }
  bool Wait(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s) {
    return test::PumpUntil(done, limit);
  }
  // The item's rectangle is in viewport coordinates, so the click goes to the viewport and not to
  // the tree itself. The short pump lets events queued by the click be handled before the caller
  // checks the result.
  void DoubleClick(QTreeWidgetItem* row) {
    const QRect place = view().visualItemRect(row);
    QTest::mouseDClick(view().viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    test::PumpFor(50ms);
  }
  // Picks the messages captioned as questions, in the order they were shown since the launch.
  // Warnings stay in app_->messages but do not count here.
  std::vector<QString> Questions() const {
    std::vector<QString> texts;
    for (const MessageRequest& m : app_->messages) {
      if (m.caption == QStringLiteral("Вопрос")) texts.push_back(m.text);
    }
    return texts;
  }
  // The question text must end in a space, as the name follows directly: "Вы хотите загрузить "
  // with slot 0 gives "Вы хотите загрузить Artist - Track 0?".
  static QString Asked(const char* question, int i) {
    return QString::fromUtf8(question) + QString::fromStdString(Name(i)) + QStringLiteral("?");
  }

  // Puts a track of any name into slot `i`.
  void Track(int i, const std::string& name, const std::string& url) {
    // The shorter overload writes the standard name into the slot, so the given name has to be
    // stored after it.
    Track(i, url);
    form().State.MusicTable[static_cast<size_t>(i)].Name = name;
  }
  // Converts the name from UTF-8 in the same way on each comparison. Bytes that are not valid
  // UTF-8 become the replacement character, so a raw name with such a byte still finds the row
  // that shows the replacement.
  QTreeWidgetItem* RowNamed(const std::string& name) const {
    for (int r = 0; r < view().topLevelItemCount(); ++r) {
      if (view().topLevelItem(r)->text(0) == QString::fromStdString(name))
        return view().topLevelItem(r);
    }
    return nullptr;
  }
  // Opens the row menu as a right click does and returns its actions' texts.
  QStringList OpenMenu(QTreeWidgetItem* row) {
    // The event takes the position twice, in viewport and in screen coordinates. sendEvent returns
    // once the handler is through, so the lookup below needs a menu that is still a child of the
    // list by then. If no menu is found, the result is an empty list.
    const QPoint at = view().visualItemRect(row).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view().viewport()->mapToGlobal(at));
    QApplication::sendEvent(view().viewport(), &event);
    QStringList texts;
    if (QMenu* menu = view().findChild<QMenu*>(QStringLiteral("DownloadMenu"))) {
      for (QAction* action : menu->actions()) texts.push_back(action->text());
    }
    return texts;
  }
  // Works on the menu that OpenMenu left behind, so it has to follow that call. It returns right
  // after triggering, since the action may change the list, and a text the menu does not offer
  // fails the test. Such a failure ends this helper but not the calling test.
  void Choose(const QString& text) {
    QMenu* menu = view().findChild<QMenu*>(QStringLiteral("DownloadMenu"));
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
      if (action->text() == text) {
        action->trigger();
        menu->close();
        test::PumpFor(20ms);
        return;
      }
    }
    FAIL() << text.toStdString();
  }
  // Gives one entry per blob request in the order of the service's log, with an empty string for a
  // request without a Range header. Fetches made by the test itself are in there too, which
  // matters wherever an index is used.
  std::vector<std::string> Ranges() const {
    std::vector<std::string> ranges;
    for (const auto& request : service_.requests("/blob/"))
      ranges.push_back(request.header("range").value_or(""));
    return ranges;
  }

  // A body cut off breaks at 60 % of its bytes.
  test::DemoService service_{{"--drop-at", "60"}};
  // Declared after service_ and so destroyed before it: the service is still there while the
  // program shuts down. Being a pointer, it also lets a test end the program in mid-test and
  // launch it again against the same service and its log.
  std::unique_ptr<AppHarness> app_;
};

TEST_F(DownloadWindow, QuestionAnsweredNoChangesNothing) {
  Launch({{"quest", "1"}, {"open", "0"}});
  // Set after Launch, because the harness that holds the answer does not exist before.
  app_->answer = [](const MessageRequest&) { return MsgAnswer::No; };
  Track(0, BlobUrl(1000));
  const int height = form().OuterHeight();
  downloads().DownloadAdd(0);
  test::PumpFor(300ms);

  // A refused question must leave no trace: no row, no worker, no change in window height and no
  // file.
  ASSERT_EQ(app_->messages.size(), 1u);
  const MessageRequest& asked = app_->messages.front();
  EXPECT_EQ(asked.text, Asked("Вы хотите загрузить ", 0));
  EXPECT_EQ(asked.caption, QStringLiteral("Вопрос"));
  EXPECT_EQ(asked.icon, MsgIcon::Question);
  EXPECT_EQ(asked.buttons, MsgButtons::YesNo);
  EXPECT_EQ(view().topLevelItemCount(), 0);
  EXPECT_FALSE(Running(0));
  EXPECT_EQ(form().OuterHeight(), height);
  EXPECT_TRUE(fs::is_empty(app_->musicFolder()));

  // A request with no selected row does nothing either.
  downloads().DownloadAdd(-1);
  EXPECT_EQ(app_->messages.size(), 1u);
}

TEST_F(DownloadWindow, CompletedDownloadIsTheServedFileAndItsRowStaysDone) {
  Launch({{"quest", "1"}, {"open", "0"}});
  // 3,000,007 bytes divided by 1,048,576 are 2.861, which the finished row shows as "2.86 MB":
  // sizes count in binary megabytes with two decimals.
  const int64_t size = 3 * 1000 * 1000 + 7;
  Track(0, BlobUrl(size));
  downloads().DownloadAdd(0);
  // The row stands before the worker has done anything.
  QTreeWidgetItem* row = Row(0);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->text(1), QStringLiteral("Подготовка..."));
  EXPECT_EQ(row->data(0, Qt::UserRole + 1).toInt(), 9);

  ASSERT_TRUE(Wait([&] { return !Running(0); }));
  ASSERT_NE(Row(0), nullptr);
  EXPECT_EQ(Row(0)->text(1), QStringLiteral("Готово: 2.86 MB"));
  // Compares the whole content and not just the size. The missing ".part" file below shows that
  // the data was moved to its final name and not copied there.
  EXPECT_EQ(test::ReadFile(Target(0)), Served(size));
  EXPECT_FALSE(fs::exists(Target(0).string() + ".part"));
  EXPECT_EQ(Questions(), std::vector<QString>{Asked("Вы хотите загрузить ", 0)});
  // A track the list holds is not asked for again.
  downloads().DownloadAdd(0);
  EXPECT_EQ(Questions().size(), 1u);
  EXPECT_EQ(view().topLevelItemCount(), 1);
}

TEST_F(DownloadWindow, SettingsWindowChangesApplyAtOnceEvenWhenCancelled) {
  Launch({{"quest", "1"}, {"open", "1"}});
  ShellOpens shell;
  const fs::path elsewhere = app_->root() / "Elsewhere";
  fs::create_directories(elsewhere);
  test::Windows().settings->show();
  test::PumpFor(std::chrono::milliseconds(20));
  // Both boxes start out ticked through the launch settings, so one click each turns them off. The
  // window is then left by its close button without a click on the save button, and the new folder
  // and both switches must hold all the same.
  test::Windows().settings->DirectoryEdit->setText(QString::fromStdString(elsewhere.string()));
  test::Windows().settings->AskBeforeBox->click();
  test::Windows().settings->OpenAfterBox->click();
  QTest::mouseClick(test::Control<QPushButton>(*test::Windows().settings, "CloseBtn"),
                    Qt::LeftButton);
  test::PumpFor(std::chrono::milliseconds(20));
  ASSERT_FALSE(test::Windows().settings->isVisible());

  const int64_t size = 100 * 1000;
  Track(0, BlobUrl(size));
  downloads().DownloadAdd(0);
  ASSERT_TRUE(Wait([&] { return !Running(0); }));
  EXPECT_EQ(test::ReadFile(elsewhere / (Name(0) + ".mp3")), Served(size));
  EXPECT_FALSE(fs::exists(Target(0)));
  // Neither the question before the download nor the one after it.
  EXPECT_TRUE(Questions().empty());
  EXPECT_TRUE(shell.paths.isEmpty());
}

TEST_F(DownloadWindow, WriteTagsInTheSettingsWindowDecidesWhetherAFileIsTagged) {
  Launch({{"quest", "0"}, {"open", "0"}});
  const std::string url = test::demoTracks(service_, "n:1", 1).at(0).url;
  const std::string served = test::httpGet(url).body;
  const std::string name = "Rock & Roll Union - Don't Look Back";
  const fs::path target = app_->musicFolder() / (name + ".mp3");
  EXPECT_TRUE(test::Windows().settings->TagsBox->isChecked());
  // Runs one complete download of the same track. The earlier file is deleted first, so that its
  // existence at the end proves the new run, and the finished row is taken out because a track
  // still in the list is not fetched again.
  auto download = [&] {
    fs::remove(target);
    // A finished row stays until it is taken out of the list.
    downloads().RemoveFinished();
    Track(0, name, url);
    downloads().DownloadAdd(0);
    return Wait([&] {
      return !downloads().isDownloading(QString::fromStdString(name)) && fs::exists(target);
    });
  };

  ASSERT_TRUE(download());
  const test::TrackTagRead read = test::ReadTrackTag(target);
  // The tag is ID3v2.3, and the track name is split at " - " into artist and title. The ampersand
  // and the apostrophe have to arrive unchanged.
  EXPECT_EQ(read.version, 3u);
  EXPECT_EQ(read.artist, "Rock & Roll Union");
  EXPECT_EQ(read.title, "Don't Look Back");
  std::string landed = test::ReadFile(target);
  // The tag sits in front of the audio: once its length is cut off the start, the rest must be the
  // served bytes exactly.
  EXPECT_EQ(landed.substr(test::Id3v2TagSize(landed)), served);

  // A file the uploader tagged lands as it came.
  service_.setFaults({"tagged-files"});
  // Fetched after the fault is set, because the service now sends a different body. Equality with
  // it below means the program neither adds a second tag nor rewrites the existing one.
  const std::string uploaded = test::httpGet(url).body;
  ASSERT_TRUE(download());
  EXPECT_EQ(test::ReadFile(target), uploaded);
  service_.setFaults({});

  // Off, and every file lands as served.
  test::Windows().settings->show();
  test::PumpFor(20ms);
  // The box was ticked at the start, as checked above, so this click clears it. Here the window is
  // left with its save button, and the value must reach both the settings in memory and the file,
  // whose lines end in CR LF.
  test::Windows().settings->TagsBox->click();
  QTest::mouseClick(test::Windows().settings->SaveBtn, Qt::LeftButton);
  test::PumpFor(20ms);
  EXPECT_FALSE(form().Settings.Values().tags);
  ASSERT_TRUE(download());
  EXPECT_EQ(test::ReadFile(target), served);
  EXPECT_NE(test::ReadFile(app_->settingsFile()).find("tags=0\r\n"), std::string::npos);
}

TEST_F(DownloadWindow, TrackBeingDownloadedIsRefusedWithoutAQuestion) {
  Launch({{"quest", "1"}, {"open", "0"}});
  // The slow service keeps 20 MB in transfer well past the second request, so that request meets a
  // download that is still under way.
  service_.setFaults({"slow"});
  Track(0, BlobUrl(20 * 1000 * 1000));
  downloads().DownloadAdd(0);
  // Checked without waiting: a track counts as being downloaded as soon as DownloadAdd has
  // returned.
  ASSERT_TRUE(Running(0));
  downloads().DownloadAdd(0);
  test::PumpFor(100ms);
  EXPECT_EQ(Questions(), std::vector<QString>{Asked("Вы хотите загрузить ", 0)});
  EXPECT_EQ(view().topLevelItemCount(), 1);
}

TEST_F(DownloadWindow, DoubleClickWhileDataFlowsStopsAndLeavesNoFile) {
  // The question after a download is switched on, so its absence at the end says something about
  // the stop and not about the setting.
  Launch({{"quest", "0"}, {"open", "1"}});
  service_.setFaults({"slow"});
  Track(0, BlobUrl(20 * 1000 * 1000));
  downloads().DownloadAdd(0);
  // A speed in the text shows that data is arriving, so the stop hits a running transfer and not a
  // worker that still connects. The size next to it is 20,000,000 / 1,048,576 = 19.07 MB.
  ASSERT_TRUE(Wait([&] { return Row(0) && Row(0)->text(1).contains(QStringLiteral(" Kb/s")); }));
  EXPECT_TRUE(Row(0)->text(1).contains(QStringLiteral("% 19.07 MB ")))
      << Row(0)->text(1).toStdString();

  DoubleClick(Row(0));
  ASSERT_TRUE(Wait([&] { return !Running(0); }, 5s));
  // A stopped download loses its row as well as its partial file, whereas a failed one keeps its
  // row.
  EXPECT_EQ(Row(0), nullptr);
  EXPECT_FALSE(fs::exists(Target(0)));
  EXPECT_FALSE(fs::exists(Target(0).string() + ".part"));
  EXPECT_TRUE(Questions().empty());  // no open question after a stop
}

TEST_F(DownloadWindow, FailedDownloadKeepsTheEarlierFileAndSaysSo) {
  Launch({{"quest", "0"}, {"open", "1"}});
  // The index of a case is also its slot, so both failed rows stand in the list side by side. The
  // first case breaks off in the body, the second gets an HTTP error instead of a file.
  const struct {
    const char* fault;
    const char* status;
  } cases[] = {{"drop-mid-body", "Ошибка: связь прервана"}, {"error-status", "Ошибка: HTTP 404"}};
  int i = 0;
  for (const auto& c : cases) {
    service_.setFaults({c.fault});
    test::WriteFile(Target(i), "an earlier download");
    Track(i, BlobUrl(4 * 1000 * 1000));
    downloads().DownloadAdd(i);
    ASSERT_TRUE(Wait([&] { return !Running(i); })) << c.fault;
    ASSERT_NE(Row(i), nullptr) << c.fault;
    EXPECT_EQ(Row(i)->text(1), QString::fromUtf8(c.status));
    // The earlier file survives because incoming data goes into the ".part" file and takes the
    // final name only after a complete download.
    EXPECT_EQ(test::ReadFile(Target(i)), "an earlier download") << c.fault;
    // What arrived stays aside for a later attempt; an error page brings nothing.
    EXPECT_EQ(fs::exists(Target(i).string() + ".part"), i == 0) << c.fault;
    ++i;
  }
  EXPECT_TRUE(Questions().empty());

  // Asked for again, the track goes on in the failed one's row.
  service_.setFaults({});
  downloads().DownloadAdd(0);
  // Still the two rows of the two cases, as the retry takes over an existing one. It ends with
  // 4,000,000 / 1,048,576 = 3.81 MB and now does replace the earlier file.
  EXPECT_EQ(view().topLevelItemCount(), 2);
  ASSERT_TRUE(Wait([&] { return !Running(0); }));
  EXPECT_EQ(Row(0)->text(1), QStringLiteral("Готово: 3.81 MB"));
  EXPECT_EQ(test::ReadFile(Target(0)), Served(4 * 1000 * 1000));
}

TEST_F(DownloadWindow, MissingMusicFolderFailsTheRowWhichADoubleClickRemoves) {
  Launch({{"quest", "0"}, {"open", "0"}});
  const fs::path missing = app_->root() / "no such folder";
  // Typing the folder is enough, with no window opened and nothing saved. The folder is
  // deliberately absent, and the download must report that instead of creating it.
  test::Windows().settings->DirectoryEdit->setText(QString::fromStdString(missing.string()));
  Track(0, BlobUrl(1000));
  downloads().DownloadAdd(0);
  ASSERT_TRUE(Wait([&] { return !Running(0); }));
  ASSERT_NE(Row(0), nullptr);
  EXPECT_EQ(Row(0)->text(1), QStringLiteral("Ошибка: не удалось создать файл"));
  EXPECT_FALSE(fs::exists(missing));

  DoubleClick(Row(0));
  EXPECT_EQ(view().topLevelItemCount(), 0);

  // The music folder button warns and creates nothing.
  ShellOpens shell;
  // On the main form the control with this name is the music folder button. The settings window
  // has a different button under the same name, so the parent passed to Control matters.
  test::Control<QPushButton>(form(), "CloseBtn")->click();
  ASSERT_FALSE(app_->messages.empty());
  const MessageRequest& warning = app_->messages.back();
  EXPECT_EQ(warning.text, QStringLiteral("Папка с музыкой не существует."));
  EXPECT_EQ(warning.caption, QStringLiteral("Внимание"));
  EXPECT_EQ(warning.icon, MsgIcon::Warning);
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_TRUE(shell.paths.isEmpty());

  // With the folder there, the button opens it.
  fs::create_directories(missing);
  // Remembers the message count, so that a second warning would show up even though the first one
  // stays in the list.
  const size_t shown = app_->messages.size();
  test::Control<QPushButton>(form(), "CloseBtn")->click();
  EXPECT_EQ(app_->messages.size(), shown);
  EXPECT_EQ(shell.paths, QStringList{QString::fromStdString(missing.string())});
}

TEST_F(DownloadWindow, RemovingTheLastFailedRowHidesTheListAgain) {
  // The window grew for the download and stays grown for its failed row;
  // once the user has removed the last such row, nothing is left to show.
  Launch({{"quest", "0"}, {"open", "0"}, {"hide", "1"}});
  // With the hide setting on, the window is 480 high without the list and 640 with it. The later
  // checks depend on this starting value.
  ASSERT_EQ(form().OuterHeight(), 480);
  test::Windows().settings->DirectoryEdit->setText(
      QString::fromStdString((app_->root() / "no such folder").string()));
  // Both ways of removing a failed row run in turn. The second pass starts from the window the
  // first one shrank, so it also checks that the list comes back after having been hidden.
  for (const QString& removal : {QStringLiteral("double click"), QStringLiteral("Удалить")}) {
    SCOPED_TRACE(removal.toStdString());
    Track(0, BlobUrl(1000));
    downloads().DownloadAdd(0);
    ASSERT_TRUE(Wait([&] { return !Running(0); }));
    ASSERT_NE(Row(0), nullptr);
    EXPECT_EQ(form().OuterHeight(), 640);
    if (removal == QStringLiteral("double click")) {
      DoubleClick(Row(0));
    } else {
      ASSERT_TRUE(OpenMenu(Row(0)).contains(removal));
      Choose(removal);
    }
    EXPECT_EQ(view().topLevelItemCount(), 0);
    EXPECT_EQ(form().OuterHeight(), 480);
    EXPECT_FALSE(view().isVisible());
  }
}

TEST_F(DownloadWindow, ClosingWithDownloadsRunningAsksFirst) {
  Launch({{"quest", "0"}, {"open", "0"}});
  service_.setFaults({"slow"});
  for (int i = 0; i < 2; ++i) {
    Track(i, BlobUrl(20 * 1000 * 1000));
    downloads().DownloadAdd(i);
  }
  // Both have to run before closing, because the question names their number, here 2.
  ASSERT_TRUE(Wait([&] { return Running(0) && Running(1); }));
  const size_t before = app_->messages.size();
  app_->answer = [](const MessageRequest&) { return MsgAnswer::No; };
  form().close();
  // Exactly one more message: a single question for both downloads together, not one each.
  ASSERT_EQ(app_->messages.size(), before + 1);
  EXPECT_EQ(app_->messages.back().text, QStringLiteral("Идут загрузки: 2. Закрыть программу?"));
  EXPECT_EQ(app_->messages.back().buttons, MsgButtons::YesNo);
  // "Нет": the window and both downloads go on.
  EXPECT_FALSE(app_->mainClosed());
  EXPECT_TRUE(Running(0) && Running(1));

  app_->answer = [](const MessageRequest&) { return MsgAnswer::Yes; };
  form().close();
  EXPECT_EQ(app_->messages.size(), before + 2);
  // Waited for, as the window may close only some time after the call, once the running downloads
  // have been dealt with.
  EXPECT_TRUE(Wait([&] { return app_->mainClosed(); }));
}

TEST_F(DownloadWindow, TheFirstColumnGivesWayToTheScrollBar) {
  // Eight at once, so that slot 3 gets its turn. Under the limit of three seen in the ten-track
  // test it would be left queued behind slow 20 MB transfers, and the wait for its speed further
  // down would run out.
  Launch({{"quest", "0"}, {"open", "0"}, {"parallel", "8"}});
  service_.setFaults({"slow"});
  const auto balanced = [&] {
    // The first column gives up 17 pixels while the vertical scroll bar shows, 500 - 483, and
    // takes them back when it goes. The check reads the bar's current state, so it holds for a
    // short list as well as a long one.
    return view().columnWidth(0) == (view().verticalScrollBar()->isVisible() ? 483 : 500);
  };
  for (int i = 0; i < 8; ++i) {
    Track(i, BlobUrl(20 * 1000 * 1000));
    downloads().DownloadAdd(i);
    EXPECT_TRUE(Wait(balanced)) << i;
  }
  // Stopping one once its data flows takes its row away.
  ASSERT_TRUE(Wait([&] { return Row(3)->text(1).contains(QStringLiteral("Kb/s")); }));
  Stop(Name(3));
  ASSERT_TRUE(Wait([&] { return Row(3) == nullptr; }));
  EXPECT_TRUE(Wait(balanced));
  // The second column keeps its width throughout; only the first one makes room.
  EXPECT_EQ(view().columnWidth(1), 214);
}

TEST_F(DownloadWindow, OpenQuestionOncePerCompletedDownloadWhileOthersRun) {
  Launch({{"quest", "0"}, {"open", "1"}});
  ShellOpens shell;
  // Yes for the first track, No for the second.
  app_->answer = [](const MessageRequest& m) {
    // Matching by part of the text works for slots 0 to 2 used here. With ten or more tracks
    // "Artist - Track 1" would also match "Artist - Track 10".
    return m.text.contains(QString::fromStdString(Name(1))) ? MsgAnswer::Yes : MsgAnswer::No;
  };
  service_.setFaults({"slow"});
  Track(0, BlobUrl(20 * 1000 * 1000));
  downloads().DownloadAdd(0);
  // Waits for progress before the faults are cleared, so that track 0 has been taken on by the
  // slow service and stays busy while the two small ones run normally.
  ASSERT_TRUE(Wait([&] { return Row(0) && Row(0)->text(1).contains(QStringLiteral("%")); }));

  service_.setFaults({});
  Track(1, BlobUrl(100000));
  Track(2, BlobUrl(200000));
  downloads().DownloadAdd(1);
  downloads().DownloadAdd(2);
  ASSERT_TRUE(Wait([&] { return !Running(1) && !Running(2); }));
  EXPECT_TRUE(Running(0));

  std::vector<QString> asked = Questions();
  // The two small downloads may finish in either order, so the questions are sorted before the
  // comparison.
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<QString>{Asked("Вы хотите открыть файл ", 1),
                                         Asked("Вы хотите открыть файл ", 2)}));
  // Only the track answered with Yes is opened. The other was asked about as well and its file
  // stays in the folder.
  EXPECT_EQ(shell.paths, QStringList{QString::fromStdString(Target(1).string())});
  EXPECT_TRUE(fs::exists(Target(2)));
}

TEST_F(DownloadWindow, TrackWhoseOpenQuestionIsOnScreenIsStillBeingDownloaded) {
  Launch({{"quest", "1"}, {"open", "1"}});
  // The open question stays on screen as a real box; the others are answered Yes.
  SetMessageHook([this](const MessageRequest& request) -> std::optional<MsgAnswer> {
    app_->messages.push_back(request);
    if (request.text.startsWith(QStringLiteral("Вы хотите открыть файл "))) return std::nullopt;
    return MsgAnswer::Yes;
  });
  // Searches the top-level windows for a visible message box. The visibility check matters because
  // a closed box may exist for a while before it is deleted, and it must not be taken for the next
  // one.
  auto openBox = [] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(window);
      if (box && box->isVisible()) return box;
    }
    return static_cast<QMessageBox*>(nullptr);
  };
  Track(0, BlobUrl(300000));
  downloads().DownloadAdd(0);
  ASSERT_TRUE(Wait([&] { return openBox() != nullptr; }));
  QMessageBox* box = openBox();
  EXPECT_EQ(box->text(), Asked("Вы хотите открыть файл ", 0));
  // The box must not be modal: the program stays usable while the question waits, and the test
  // goes on to make a request behind it.
  EXPECT_FALSE(box->isModal());
  EXPECT_TRUE(Row(0)->text(1).startsWith(QStringLiteral("Готово")));
  EXPECT_EQ(test::ReadFile(Target(0)), Served(300000));

  // Still running while the question waits: a new request is refused unasked.
  EXPECT_TRUE(Running(0));
  downloads().DownloadAdd(0);
  EXPECT_EQ(view().topLevelItemCount(), 1);
  EXPECT_EQ(Questions(), (std::vector<QString>{Asked("Вы хотите загрузить ", 0),
                                               Asked("Вы хотите открыть файл ", 0)}));

  box->button(QMessageBox::No)->click();
  // Only the answer ends the download for the manager, although the file was complete and the row
  // said so long before.
  ASSERT_TRUE(Wait([&] { return !Running(0); }));
  // Taken out of the list, the track can be asked for again.
  OpenMenu(Row(0));
  Choose(QStringLiteral("Убрать из списка"));
  EXPECT_EQ(Row(0), nullptr);
  downloads().DownloadAdd(0);
  EXPECT_EQ(Questions().back(), Asked("Вы хотите загрузить ", 0));
  EXPECT_NE(Row(0), nullptr);
  ASSERT_TRUE(Wait([&] { return openBox() != nullptr; }));
  // Put up before the Yes click, so that the file is recorded here instead of being opened on the
  // desktop.
  ShellOpens shell;
  openBox()->button(QMessageBox::Yes)->click();
  ASSERT_TRUE(Wait([&] { return !Running(0); }));
  EXPECT_EQ(shell.paths, QStringList{QString::fromStdString(Target(0).string())});
}

TEST_F(DownloadWindow, HostileNamesStayInsideTheirOwnFile) {
  Launch({{"quest", "0"}, {"open", "0"}});
  const fs::path cover = app_->musicFolder() / "cover.jpg";
  test::WriteFile(cover, "the album's picture");
  std::string longName;
  // Each letter takes two bytes in UTF-8, so the name is 260 bytes long. It is cut to 246 bytes,
  // which are 123 whole letters. With ".mp3.part" or ".mp3.info" added that makes 255, the usual
  // limit for a file name on Linux.
  for (int k = 0; k < 130; ++k) longName += "Я";
  // Each name starts with that of the existing picture, apart from the long one, to show that
  // nothing in a name makes a download write there. The length 14 is needed because of the NUL:
  // nine characters of "cover.jpg", the NUL and four of " - x". Without it the string would end
  // after nine.
  const struct {
    std::string name;
    std::vector<std::string> faults;
    const char* stem;  // the file it lands in; nullptr: the download fails
  } cases[] = {
      {std::string("cover.jpg\0 - x", 14), {}, "cover.jpg - x"},
      {std::string("cover.jpg\0 - y", 14), {"drop-mid-body"}, nullptr},
      {"cover.jpg\r\n\x1b - z", {"error-status"}, nullptr},
      {longName, {}, ""},
      // A page that says it is UTF-8 brings its bytes as they are: the row
      // shows a replacement character, and the worker must still find it.
      {"cover.jpg \xFF - w", {}, "cover.jpg \xEF\xBF\xBD - w"},
      {"cover.jpg \xFF - v", {"error-status"}, nullptr},
  };
  int i = 0;
  for (const auto& c : cases) {
    // Set anew in each round, because Served() in the round before may have cleared the faults.
    service_.setFaults(c.faults);
    Track(i, c.name, BlobUrl(300000));
    downloads().DownloadAdd(i);
    ASSERT_TRUE(Wait([&] { return !downloads().isDownloading(QString::fromStdString(c.name)); }));
    EXPECT_EQ(test::ReadFile(cover), "the album's picture") << i;
    if (c.stem) {
      ASSERT_NE(RowNamed(c.name), nullptr) << i;
      EXPECT_TRUE(RowNamed(c.name)->text(1).startsWith(QStringLiteral("Готово: "))) << i;
      // An empty stem marks the long name, whose file name is worked out here from the cut. The
      // other stems are taken as written in the table.
      const std::string stem = *c.stem ? std::string(c.stem) : longName.substr(0, 246);
      EXPECT_EQ(test::ReadFile(app_->musicFolder() / (stem + ".mp3")), Served(300000)) << i;
    } else {
      ASSERT_NE(RowNamed(c.name), nullptr) << i;
      EXPECT_TRUE(RowNamed(c.name)->text(1).startsWith(QStringLiteral("Ошибка: "))) << i;
    }
    ++i;
  }
  // Nothing but the picture, the two finished files and the one ".part"
  // (with its note) the cut-off download left.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(app_->musicFolder()))
    names.insert(entry.path().filename().string());
  // The two cases with an HTTP error left nothing behind. The NUL is gone from the file names, and
  // the broken download's leftovers carry its own name, "cover.jpg - y", and not the picture's.
  EXPECT_EQ(names, (std::set<std::string>{"cover.jpg", "cover.jpg - x.mp3",
                                          longName.substr(0, 246) + ".mp3",
                                          "cover.jpg \xEF\xBF\xBD - w.mp3",
                                          "cover.jpg - y.mp3.part", "cover.jpg - y.mp3.info"}));
}

TEST_F(DownloadWindow, EmptyBodyKeepsTheEarlierFile) {
  Launch({{"quest", "0"}, {"open", "0"}});
  test::WriteFile(Target(0), "an earlier download");
  // The service answers properly but sends no bytes at all. This counts as a failure, so the
  // earlier file is not replaced by an empty one and no partial file stays.
  Track(0, BlobUrl(0));
  downloads().DownloadAdd(0);
  ASSERT_TRUE(Wait([&] { return !Running(0); }));
  ASSERT_NE(Row(0), nullptr);
  EXPECT_EQ(Row(0)->text(1), QStringLiteral("Ошибка: пустой файл"));
  EXPECT_EQ(test::ReadFile(Target(0)), "an earlier download");
  EXPECT_FALSE(fs::exists(Target(0).string() + ".part"));
}

TEST_F(DownloadWindow, RowMenuRetriesAFailedDownloadFromWhereItBrokeOff) {
  Launch({{"quest", "0"}, {"open", "0"}});
  const int64_t size = 4 * 1000 * 1000;
  // The three retries differ in what the service does with the range it is asked for: it honours
  // it, ignores it, or has another file in the meantime. The request is the same in each case, and
  // the result must be the complete current file.
  const struct {
    std::vector<std::string> retryFaults;
    std::string range;  // of the second request
  } cases[] = {
      {{}, "bytes=2400000-"},
      {{"ignore-ranges"}, "bytes=2400000-"},
      {{"changed-file"}, "bytes=2400000-"},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(i);
    test::WriteFile(Target(i), "an earlier download");
    service_.setFaults({"drop-mid-body"});
    Track(i, BlobUrl(size));
    const size_t before = Ranges().size();
    downloads().DownloadAdd(i);
    ASSERT_TRUE(Wait([&] { return !Running(i); }));
    ASSERT_EQ(Row(i)->text(1), QStringLiteral("Ошибка: связь прервана"));
    // The service breaks off at 60 % of 4,000,000 bytes, so 2,400,000 are on disk, and the retry
    // has to ask for the rest from exactly that offset.
    EXPECT_EQ(fs::file_size(Target(i).string() + ".part"), 2400000u);

    // Only the first two entries are compared; the menu may go on after them.
    EXPECT_EQ(OpenMenu(Row(i)).mid(0, 2),
              (QStringList{QStringLiteral("Повторить"), QStringLiteral("Удалить")}));
    service_.setFaults(c.retryFaults);
    // Fetched directly and not through Served(), which would clear the faults just set for the
    // retry. It comes after setFaults so that the changed file is what the result is measured
    // against.
    const std::string served = test::httpGet(BlobUrl(size)).body;
    Choose(QStringLiteral("Повторить"));
    // The same row, no second one; the earlier cases' rows stay done.
    EXPECT_EQ(view().topLevelItemCount(), i + 1);
    ASSERT_TRUE(
        Wait([&] { return !Running(i) && Row(i)->text(1).startsWith(QStringLiteral("Готово")); }));
    EXPECT_EQ(test::ReadFile(Target(i)), served);
    EXPECT_FALSE(fs::exists(Target(i).string() + ".part"));
    EXPECT_FALSE(fs::exists(Target(i).string() + ".info"));
    // The failed request, the test's own, then the retry.
    const std::vector<std::string> ranges = Ranges();
    ASSERT_EQ(ranges.size(), before + 3);
    // The first attempt asks for the whole file: an earlier finished download under the final name
    // is no reason to resume.
    EXPECT_EQ(ranges[before], "");
    EXPECT_EQ(ranges[before + 2], c.range);
    ++i;
  }
  // Shows that the third case really received different content; otherwise it would repeat the
  // first one without anyone noticing.
  EXPECT_NE(test::ReadFile(Target(2)), test::ReadFile(Target(0)));
}

TEST_F(DownloadWindow, RowMenuStopsARunningDownloadAndDeletesAFailedOne) {
  Launch({{"quest", "0"}, {"open", "0"}});
  service_.setFaults({"slow"});
  Track(0, BlobUrl(20 * 1000 * 1000));
  downloads().DownloadAdd(0);
  ASSERT_TRUE(Wait([&] { return Row(0) && Row(0)->text(1).contains(QStringLiteral("Kb/s")); }));
  EXPECT_EQ(OpenMenu(Row(0)), (QStringList{QStringLiteral("Пауза"), QStringLiteral("Остановить")}));
  Choose(QStringLiteral("Остановить"));
  ASSERT_TRUE(Wait([&] { return !Running(0); }, 5s));
  EXPECT_EQ(Row(0), nullptr);
  EXPECT_FALSE(fs::exists(Target(0).string() + ".part"));

  service_.setFaults({"drop-mid-body"});
  Track(1, BlobUrl(1000 * 1000));
  downloads().DownloadAdd(1);
  ASSERT_TRUE(Wait([&] { return !Running(1); }));
  ASSERT_TRUE(fs::exists(Target(1).string() + ".part"));
  ASSERT_TRUE(fs::exists(Target(1).string() + ".info"));
  // The cut-off download has left both a partial file and its note. Removing the row through the
  // menu has to take the two of them away, or they would lie in the music folder with no row to
  // belong to.
  OpenMenu(Row(1));
  Choose(QStringLiteral("Удалить"));
  EXPECT_EQ(Row(1), nullptr);
  EXPECT_FALSE(fs::exists(Target(1).string() + ".part"));
  EXPECT_FALSE(fs::exists(Target(1).string() + ".info"));
  EXPECT_FALSE(fs::exists(Target(1)));
}

TEST_F(DownloadWindow, RestartBetweenFailureAndNewDownloadResumes) {
  // The music folder belongs to the test and not to the harness, so the partial file outlives the
  // first program and the second one finds it under the same path setting.
  test::TempDir music("kalvora-music");
  const std::map<std::string, std::string> settings = {
      {"quest", "0"}, {"open", "0"}, {"path", music.path().string()}};
  Launch(settings);
  service_.setFaults({"drop-mid-body"});
  const fs::path target = music / (Name(0) + ".mp3");
  Track(0, BlobUrl(1000 * 1000));
  downloads().DownloadAdd(0);
  ASSERT_TRUE(Wait([&] { return !Running(0); }));
  ASSERT_EQ(fs::file_size(target.string() + ".part"), 600000u);

  // What failed downloads left a week ago goes at the next start.
  test::WriteFile(music / "old.mp3.part", "abc");
  // A note that fits its partial file, with 3 bytes for "abc". Both are dated eight days back
  // below, one day past the week after which they are cleared away at a start.
  test::WriteFile(music / "old.mp3.info", "kalvora-part 1\nurl http://h/f\nbytes 3\n");
  for (const char* old : {"old.mp3.part", "old.mp3.info"})
    fs::last_write_time(music / old, fs::file_time_type::clock::now() - 8 * 24h);
  // The data folder is the harness's own; the list moves along by hand.
  test::PumpFor(500ms);
  const std::string list = test::ReadFile(app_->dataFolder() / "downloads");

  app_.reset();
  service_.setFaults({});
  Launch(settings, {{"downloads", list}});
  // The failed row comes back as it was.
  ASSERT_TRUE(Wait([&] { return Row(0) != nullptr; }));
  EXPECT_EQ(Row(0)->text(1), QStringLiteral("Ошибка: связь прервана"));
  // Waited for, since the clearing need not be done when the window appears. The fresh partial
  // file in the same folder must survive it.
  ASSERT_TRUE(Wait([&] { return !fs::exists(music / "old.mp3.part"); }));
  EXPECT_FALSE(fs::exists(music / "old.mp3.info"));
  EXPECT_TRUE(fs::exists(target.string() + ".part"));

  // The new program starts with an empty track table, so the slot has to be filled again before it
  // can be asked for.
  Track(0, BlobUrl(1000 * 1000));
  downloads().DownloadAdd(0);
  ASSERT_TRUE(Wait([&] { return !Running(0); }));
  EXPECT_EQ(test::ReadFile(target), Served(1000 * 1000));
  // The service lived through the restart, so its log goes on: entry 0 is the broken request and
  // entry 1 the resumed one. The offset 600000 is 60 % of 1,000,000 bytes. The fetch by Served()
  // just above comes after both.
  EXPECT_EQ(Ranges().at(1), "bytes=600000-");
  EXPECT_FALSE(fs::exists(target.string() + ".part"));
  EXPECT_FALSE(fs::exists(target.string() + ".info"));
}

// The percentage a row's text shows, or -1.
int PercentOf(const QTreeWidgetItem* row) {
  // Takes the digits at the start, with or without the pause prefix: "Пауза: 41% 0.95 MB" gives
  // 41. A paused row of unknown size, "Пауза: --% 0.00 MB", a finished row and a missing row give
  // -1.
  static const QRegularExpression percent(QStringLiteral("^(?:Пауза: )?(\\d+)%"));
  const QRegularExpressionMatch match = percent.match(row ? row->text(1) : QString());
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// A missing row counts as not done, so waits can use this before the row exists.
bool Done(const QTreeWidgetItem* row) {
  return row && row->text(1).startsWith(QStringLiteral("Готово: "));
}

TEST_F(DownloadWindow, TenTracksAtOnceRunThreeAtATimeTheRestWaiting) {
  Launch({{"quest", "1"}, {"open", "0"}});
  // About 0.6 s a track: the three running overlap.
  test::DemoService throttled({"--throttle", "262144"});
  std::vector<int> ids;
  std::vector<std::string> urls;
  for (int i = 0; i < 10; ++i) {
    // The sizes differ by one byte, so each track has a path of its own and can be told apart in
    // the service's log.
    urls.push_back(throttled.url("/blob/" + std::to_string(150000 + i)));
    Track(i, urls.back());
    ids.push_back(i);
  }
  downloads().DownloadAddMany(ids);
  // One question for the whole selection, with the number of tracks instead of a name.
  EXPECT_EQ(Questions(),
            std::vector<QString>{QStringLiteral("Вы хотите загрузить выбранные песни (10)?")});
  ASSERT_EQ(view().topLevelItemCount(), 10);
  for (int i = 3; i < 10; ++i) EXPECT_EQ(Row(i)->text(1), QStringLiteral("В очереди")) << i;
  ASSERT_TRUE(Wait(
      [&] {
        for (int i = 0; i < 10; ++i) {
          if (!Done(Row(i))) return false;
        }
        return true;
      },
      60s));

  const auto requests = throttled.requests("/blob/");
  ASSERT_EQ(requests.size(), 10u);
  long most = 0;
  std::set<std::string> firstThree;
  for (size_t k = 0; k < requests.size(); ++k) {
    // The highest number of transfers must be exactly 3: more would break the limit, fewer would
    // mean that the slots were not used.
    most = std::max(most, requests[k].transfers);
    if (k < 3) firstThree.insert(requests[k].path);
  }
  EXPECT_EQ(most, 3);
  // Compared as a set, because the first three start together and may reach the service in any
  // order. The last request must still be the last track, as waiting rows move up in list order.
  EXPECT_EQ(firstThree, (std::set<std::string>{"/blob/150000", "/blob/150001", "/blob/150002"}));
  EXPECT_EQ(requests.back().path, "/blob/150009");
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(test::ReadFile(Target(i)), test::httpGet(urls[static_cast<size_t>(i)]).body) << i;
}

TEST_F(DownloadWindow, PauseKeepsWhatArrivedAndContinueGoesOnWithARange) {
  Launch({{"quest", "0"}, {"open", "0"}});
  test::DemoService throttled({"--throttle", "262144"});
  const std::string url = throttled.url("/blob/1000000");  // about 4 s
  Track(0, url);
  downloads().DownloadAdd(0);
  ASSERT_TRUE(Wait([&] { return PercentOf(Row(0)) >= 40; }));
  EXPECT_EQ(OpenMenu(Row(0)), (QStringList{QStringLiteral("Пауза"), QStringLiteral("Остановить")}));
  Choose(QStringLiteral("Пауза"));
  ASSERT_TRUE(Wait([&] { return Row(0)->text(1).startsWith(QStringLiteral("Пауза: ")); }, 5s));
  ASSERT_TRUE(Wait([&] { return !Running(0); }, 5s));
  EXPECT_TRUE(Row(0)->text(1).endsWith(QStringLiteral("% 0.95 MB")))
      << Row(0)->text(1).toStdString();
  // Read after the download has ended, when the partial file no longer grows. The same number then
  // serves for the percentage and for the range of the continued request.
  const uintmax_t kept = fs::file_size(Target(0).string() + ".part");
  EXPECT_GE(kept, 400000u);
  // Rounds to the nearest percent of 1,000,000 bytes: 412,345 kept bytes give 417,345 / 10,000, so
  // 41, while 415,000 give 42.
  EXPECT_EQ(PercentOf(Row(0)), static_cast<int>((kept + 5000) / 10000));
  EXPECT_FALSE(fs::exists(Target(0)));

  // The bar behind the text reaches as far as the text says, and no further.
  view().clearSelection();
  test::PumpFor(50ms);
  const QImage picture = view().viewport()->grab().toImage();
  const QRect cell = view().visualRect(view().model()->index(0, 1));
  const int y = cell.top() + 3;  // above the text
  // The bar covers the shown percentage of the cell: at 41 % in a cell 214 wide it ends 87 pixels
  // from the left. The samples keep 6 pixels away from that edge on both sides, so small rounding
  // differences do not matter.
  const int reach = cell.left() + cell.width() * PercentOf(Row(0)) / 100;
  const QColor bar(0xb9e4b0);
  EXPECT_EQ(picture.pixelColor(cell.left() + 4, y), bar);
  EXPECT_EQ(picture.pixelColor(reach - 6, y), bar);
  EXPECT_NE(picture.pixelColor(reach + 6, y), bar);
  EXPECT_NE(picture.pixelColor(cell.right() - 6, y), bar);

  EXPECT_EQ(OpenMenu(Row(0)),
            (QStringList{QStringLiteral("Продолжить"), QStringLiteral("Убрать из списка")}));
  Choose(QStringLiteral("Продолжить"));
  ASSERT_TRUE(Wait([&] { return Done(Row(0)); }));
  EXPECT_EQ(Row(0)->text(1), QStringLiteral("Готово: 0.95 MB"));
  EXPECT_EQ(test::ReadFile(Target(0)), test::httpGet(url).body);
  const auto requests = throttled.requests("/blob/");
  // The fetch for the comparison above is logged as well, so there are more than two entries.
  // Entry 0 is the first attempt and entry 1 the continued one.
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[1].header("range"), "bytes=" + std::to_string(kept) + "-");
}

TEST_F(DownloadWindow, ARestartBringsBackEveryRowAndARunningOneGoesOnFromItsPart) {
  test::TempDir music("kalvora-music");
  const std::map<std::string, std::string> settings = {
      {"quest", "0"}, {"open", "0"}, {"parallel", "1"}, {"path", music.path().string()}};
  Launch(settings);
  test::DemoService throttled({"--throttle", "262144"});
  // Used in place of Target(), which points into the harness's folder, while this test keeps its
  // music in one that survives the restart.
  const auto target = [&music](int i) { return music / (Name(i) + ".mp3"); };
  Track(0, throttled.url("/blob/20000"));
  downloads().DownloadAdd(0);
  ASSERT_TRUE(Wait([&] { return Done(Row(0)); }));
  // A local port where no server is expected, so the connection fails and the row ends in the
  // error for a missing connection.
  Track(1, "http://127.0.0.1:1/blob/10");
  downloads().DownloadAdd(1);
  ASSERT_TRUE(Wait([&] { return Row(1)->text(1).startsWith(QStringLiteral("Ошибка: ")); }));
  const std::string big = throttled.url("/blob/2000000");  // about 8 s
  Track(2, big);
  downloads().DownloadAdd(2);
  Track(3, throttled.url("/blob/30000"));
  Track(4, throttled.url("/blob/30001"));
  // One download at a time is allowed and the big one holds that place, so both of these wait.
  // That leaves the list with one row of each kind: done, failed, running, queued and, after the
  // next step, paused.
  downloads().DownloadAddMany({3, 4});
  OpenMenu(Row(4));
  // Paused while still in the queue, so no byte was requested and the size is unknown; hence the
  // dashes instead of a percentage.
  Choose(QStringLiteral("Пауза"));
  ASSERT_TRUE(Wait([&] { return PercentOf(Row(2)) >= 10; }));
  EXPECT_EQ(Row(3)->text(1), QStringLiteral("В очереди"));
  EXPECT_EQ(Row(4)->text(1), QStringLiteral("Пауза: --% 0.00 MB"));

  test::PumpFor(500ms);  // the list is saved a moment after it changed
  const std::string list = test::ReadFile(app_->dataFolder() / "downloads");
  app_.reset();
  // The running download stops keeping its part and note.
  ASSERT_TRUE(Wait([&] { return fs::exists(target(2).string() + ".info"); }));
  const uintmax_t kept = fs::file_size(target(2).string() + ".part");

  Launch(settings, {{"downloads", list}});
  ASSERT_TRUE(Wait([&] { return view().topLevelItemCount() == 5; }));
  EXPECT_EQ(Row(0)->text(1), QStringLiteral("Готово: 0.02 MB"));
  EXPECT_EQ(Row(1)->text(1), QStringLiteral("Ошибка: нет соединения"));
  // What was running comes back paused, at the share its partial file really holds. One percent of
  // 2,000,000 bytes is 20,000, so 250,000 kept bytes are 12.5 and round up to 13.
  EXPECT_EQ(Row(2)->text(1), QStringLiteral("Пауза: ") +
                                 QString::number(static_cast<int>(std::lround(kept / 20000.0))) +
                                 QStringLiteral("% 1.91 MB"));
  EXPECT_EQ(Row(4)->text(1), QStringLiteral("Пауза: --% 0.00 MB"));
  // The queued one starts as the list comes back.
  ASSERT_TRUE(Wait([&] { return Done(Row(3)); }));

  // Counted once the queued track is done, so the next entry in the log, at this index, is the
  // continued request. The fetch for the comparison follows after it.
  const size_t before = throttled.requests("/blob/").size();
  OpenMenu(Row(2));
  Choose(QStringLiteral("Продолжить"));
  ASSERT_TRUE(Wait([&] { return Done(Row(2)); }));
  EXPECT_EQ(test::ReadFile(target(2)), test::httpGet(big).body);
  EXPECT_EQ(throttled.requests("/blob/").at(before).header("range"),
            "bytes=" + std::to_string(kept) + "-");
}

TEST_F(DownloadWindow, ADownloadEndingBehindAnotherWindowIsNotifiedOnce) {
  // The bus and the notification server have to stand, and the address has to be in the
  // environment, before Launch, because the program picks up its session bus from there.
  test::PrivateBus bus;
  test::NotificationServer server;
  ASSERT_TRUE(server.Serve(bus.Connect(QStringLiteral("notification-server"))));
  // The program's session bus is the test's own.
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
  Launch({{"quest", "0"}, {"open", "0"}});
  QWidget other;
  other.show();
  other.activateWindow();
  // Being in front decides whether a notification is sent, so the other window must really be
  // active before the downloads start.
  ASSERT_TRUE(Wait([&] { return QApplication::activeWindow() == &other; }, 5s));

  Track(0, BlobUrl(100000));
  Track(1, BlobUrl(100001));
  downloads().DownloadAddMany({0, 1});
  ASSERT_TRUE(Wait([&] { return Done(Row(0)) && Done(Row(1)); }));
  ASSERT_TRUE(Wait([&] { return !server.shown.empty(); }));
  // Keeps pumping after the first notification, so that a second one for the other download would
  // still be caught by the count.
  test::PumpFor(2s);
  ASSERT_EQ(server.shown.size(), 1u);  // the two ended together
  EXPECT_EQ(server.shown[0].summary, QStringLiteral("Загрузки завершены: 2"));
  // Both names, in the order they ended.
  const QString body = server.shown[0].body;
  EXPECT_TRUE(body == QString::fromStdString(Name(0) + ", " + Name(1)) ||
              body == QString::fromStdString(Name(1) + ", " + Name(0)))
      << body.toStdString();
  // Actions in a desktop notification come as pairs of key and label. Two entries are therefore
  // one button, and index 1 is the text the user sees.
  ASSERT_EQ(server.shown[0].actions.size(), 2);
  EXPECT_EQ(server.shown[0].actions[1], QStringLiteral("Показать в папке"));

  // With the main window active, nothing is told.
  form().activateWindow();
  ASSERT_TRUE(Wait([&] { return form().isActiveWindow(); }, 5s));
  Track(2, BlobUrl(100002));
  downloads().DownloadAdd(2);
  ASSERT_TRUE(Wait([&] { return Done(Row(2)); }));
  // Gives a wrongly sent notification the time to arrive; without the wait the unchanged count
  // would prove nothing.
  test::PumpFor(2s);
  EXPECT_EQ(server.shown.size(), 1u);
}

TEST_F(DownloadWindow, ARaisedLimitStartsWaitingRowsAtOnce) {
  Launch({{"quest", "0"}, {"open", "0"}, {"parallel", "1"}});
  // 400,000 bytes at 65,536 a second take about 6 s, so the first download cannot make room by
  // finishing before the limit is raised.
  test::DemoService throttled({"--throttle", "65536"});
  for (int i = 0; i < 3; ++i) Track(i, throttled.url("/blob/" + std::to_string(400000 + i)));
  downloads().DownloadAddMany({0, 1, 2});
  ASSERT_TRUE(Wait([&] { return Running(0); }));
  EXPECT_EQ(Row(1)->text(1), QStringLiteral("В очереди"));
  form().Settings.Change([](SettingsValues& v) { v.parallel = 3; });
  // Checked without pumping events: the change of the setting itself starts the waiting rows
  // before Change returns.
  EXPECT_TRUE(Running(1));
  EXPECT_TRUE(Running(2));
}

TEST_F(DownloadWindow, ResultRowsMarkTracksInTheListOrInTheFolder) {
  Launch({{"quest", "0"}, {"open", "0"}});
  QTreeWidget* results = test::Control<QTreeWidget>(form(), "MusicView");
  for (int i = 0; i < 3; ++i) {
    Track(i, BlobUrl(1000 + i));
    // Result rows are made by hand, in the same order and with the same names as the slots, as no
    // search runs here. The tree takes ownership of each row it is given.
    auto* row = new QTreeWidgetItem();
    row->setText(0, QString::fromStdString(Name(i)));
    results->addTopLevelItem(row);
  }
  // A file alone, with no entry in the download list, so track 1 can get its mark only from the
  // folder.
  test::WriteFile(Target(1), "downloaded before");
  downloads().DownloadAdd(0);
  ASSERT_TRUE(Wait([&] { return !results->topLevelItem(0)->toolTip(0).isEmpty(); }));
  ASSERT_TRUE(Wait([&] { return !results->topLevelItem(1)->toolTip(0).isEmpty(); }));
  // The list goes before the folder: by now the small file may already be on disk, and the row is
  // still marked as listed. Track 2 is in neither and stays without a mark.
  EXPECT_EQ(results->topLevelItem(0)->toolTip(0), QStringLiteral("В списке загрузок"));
  EXPECT_EQ(results->topLevelItem(1)->toolTip(0), QStringLiteral("Уже в папке с музыкой"));
  EXPECT_EQ(results->topLevelItem(2)->toolTip(0), QString());

  // Taken out of the list, the finished track is still in the folder.
  ASSERT_TRUE(Wait([&] { return !Running(0); }));
  OpenMenu(Row(0));
  Choose(QStringLiteral("Убрать из списка"));
  ASSERT_TRUE(Wait([&] {
    return results->topLevelItem(0)->toolTip(0) == QStringLiteral("Уже в папке с музыкой");
  }));
}

TEST_F(DownloadWindow, CopyItemPutsThePlayingTrackOnTheClipboard) {
  Launch({{"quest", "0"}, {"open", "0"}});
  QClipboard* clipboard = QGuiApplication::clipboard();
  // A known text to start from, so that a clipboard left alone can be told from one that was
  // emptied.
  clipboard->setText(QStringLiteral("before"));
  test::Control<QAction>(form(), "N1")->trigger();
  EXPECT_EQ(clipboard->text(), QStringLiteral("before"));  // empty panel: nothing copied
  test::Control<QLabel>(form(), "StatusPanel1")->setText(QStringLiteral("Исполнитель - Песня"));
  test::Control<QAction>(form(), "N1")->trigger();
  EXPECT_EQ(clipboard->text(), QStringLiteral("Исполнитель - Песня"));
}

}  // namespace
}  // namespace kalvora

#include "download_window_test.moc"
