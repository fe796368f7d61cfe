/*
 * Runs the program's real windows inside a test, on a temporary data folder and with the service
 * host the test names. The constructor writes the connection, settings and history files first,
 * then installs its hooks, then creates the main window; Start creates the other windows and waits
 * for the startup to finish. Message boxes and report windows end up in `messages` and are
 * answered by replaceable callbacks, so a test does not block on them. The free functions at the
 * end send keys the way a display would and reach the window through `current`. The destructor
 * takes the hooks away before the windows.
 */
#include "tests/e2e/support/AppHarness.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <random>
#include <sstream>

#include "app/ui/AboutForm.h"
#include "app/ui/ConnectionForm.h"
#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "app/ui/SecretStore.h"
#include "app/ui/SettingsForm.h"
#include "base/ui/ErrorHandling.h"
#include "tests/e2e/support/Controls.h"
#include "tests/support/EventWait.h"
#include "upkeep/ui/AutoUpdateForm.h"
#include "upkeep/ui/ErrorForm.h"

namespace kalvora::test {
namespace {

// The harness alive now; there is one at a time.
AppHarness* current = nullptr;

// Sees every report window and connection window that opens, whoever
// created it.
class ReportWindowWatcher : public QObject {
 public:
  // Takes the callbacks by reference, so a test that assigns a new onReportWindow or
  // onConnectionWindow later is obeyed. The harness owns them and has to outlive this object.
  ReportWindowWatcher(std::function<void()>& onOpen,
                      std::function<void(TConnectionForm&)>& onConnection)
      : onOpen_(onOpen), onConnection_(onConnection) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* form = qobject_cast<TErrorForm*>(watched)) {
        // Put off to the next pass of the event loop, because the callback closes the window and
        // the show event is still being delivered. With the form as context, the call is dropped
        // if the form is destroyed first.
        QTimer::singleShot(0, form, [this] {
          if (onOpen_) onOpen_();
        });
      }
      if (auto* form = qobject_cast<TConnectionForm*>(watched)) {
        QTimer::singleShot(0, form, [this, form] {
          if (onConnection_) onConnection_(*form);
        });
      }
    }
    return false;
  }

 private:
  std::function<void()>& onOpen_;
  std::function<void(TConnectionForm&)>& onConnection_;
};

// Swallows the main window's close when `swallow` says so.
class StartEndWatcher : public QObject {
 public:
  explicit StartEndWatcher(std::function<bool()> swallow) : swallow_(std::move(swallow)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The order of the tests matters: swallow_() clears the harness's flag when it answers yes, so
    // it must not be asked about events other than a close.
    if (event->type() != QEvent::Close || !swallow_()) return false;
    // An accepted close event hides the window even when filtered out.
    event->ignore();
    return true;
  }

 private:
  std::function<bool()> swallow_;
};

}  // namespace

AppHarness::AppHarness(HarnessOptions options) {
  std::random_device random;
  root_ = std::filesystem::temp_directory_path() /
          ("kalvora-e2e-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(dataFolder());
  std::filesystem::create_directories(musicFolder());
  oldXdgDataHome_ = qgetenv("XDG_DATA_HOME");
  // Set before any window exists, so that the program looks for its data in this run's folder and
  // not in the user's own.
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString((root_ / "data").string()));

  {
    // Without a service the hosts point at a closed port, so a log-in fails
    // at once instead of asking for the connection settings.
    const std::string host =
        options.hostPort.empty() ? std::string("127.0.0.1:9") : options.hostPort;
    // Every host is the same address, so log-in, search and file requests all reach the one
    // service. The NoPassword line is left out entirely unless the option has a value, which keeps
    // "not set" apart from "0".
    WriteFile(dataFolder() / "connection",
              "[Connection]\r\nLoginHost=" + host + "\r\nMobileHost=m." + host +
                  "\r\nSearchHost=" + host + "\r\nFileHostPattern=" + host +
                  "/cs{server}\r\nAccountEmail=" + options.email + "\r\nMakerSite=http://" + host +
                  "\r\nReportSender=reports@kalvora.local\r\nUpdateKey=" + options.updateKey +
                  "\r\n" +
                  (options.noPassword
                       ? std::string("NoPassword=") + (*options.noPassword ? "1" : "0") + "\r\n"
                       : std::string()));
  }
  WriteFile(settingsFile(), SettingsFileText(options.settings));
  if (options.historyBytes) WriteFile(historyFile(), *options.historyBytes);
  // Runs after the files are written and before a window can read them, so a test can alter or
  // remove them here.
  if (options.beforeMainWindow) options.beforeMainWindow(dataFolder());

  answer = [](const MessageRequest& request) {
    return request.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
  };
  SetMessageHook([this](const MessageRequest& request) -> std::optional<MsgAnswer> {
    // Recorded before it is answered, and answered through the member, so a test can replace
    // `answer` at any time and find the current request already in `messages`.
    messages.push_back(request);
    return answer(request);
  });
  onReportWindow = [this] {
    TErrorForm* report = windows_->error;
    messages.push_back({QString::fromStdString(report->ErrorText), report->windowTitle(),
                        MsgIcon::Error, MsgButtons::Ok});
    // Replaced before the click, so that an end of the program asked for by closing the report is
    // noted in programEnded and the test process keeps running.
    report->EndProgram = [this] { programEnded.store(true); };
    test::Control<QPushButton>(*report, "CloseBtn")->click();
  };
  onConnectionWindow = [this](TConnectionForm& form) {
    ++connectionWindows;
    // Left at the start, the window ends the program: recorded instead.
    if (!windows_->main->StartupDone()) endAtStartRecorded_ = true;
    form.reject();
  };
  reportWatcher_ = std::make_unique<ReportWindowWatcher>(onReportWindow, onConnectionWindow);
  // Installed on the application before the main window is created, so that report and connection
  // windows opened at any later point are seen.
  qApp->installEventFilter(reportWatcher_.get());
  windows_ = std::make_unique<ProgramWindows>();
  windows_->CreateMain(std::make_shared<MemorySecretStore>(options.password));
  QObject::connect(windows_->main, &TMainForm::closed, [this] { closed_ = true; });
  current = this;
  closeWatcher_ = std::make_unique<StartEndWatcher>([this] {
    if (!endAtStartRecorded_) return false;
    // Good for one close: the next one goes through as usual.
    endAtStartRecorded_ = false;
    programEnded.store(true);
    return true;
  });
  windows_->main->installEventFilter(closeWatcher_.get());
}

AppHarness::~AppHarness() {
  // The filters and hooks hold `this` or references to its members, so they go before the windows,
  // whose closing could still call them.
  if (windows_->main) windows_->main->removeEventFilter(closeWatcher_.get());
  closeWatcher_.reset();
  reportWatcher_.reset();
  SetMessageHook(nullptr);
  SetApplicationErrorHandler(nullptr);
  if (windows_->main) windows_->main->hide();
  windows_.reset();
  current = nullptr;
  // Lets leftover events run while the folder and the variable still belong to this run.
  PumpFor(std::chrono::milliseconds(10));
  qputenv("XDG_DATA_HOME", oldXdgDataHome_);
  std::error_code ec;
  // The overload with an error code does not throw, which matters in a destructor; a folder that
  // cannot be removed is left behind.
  std::filesystem::remove_all(root_, ec);
}

void AppHarness::Start() {
  windows_->CreateAfterMain([this] {
    if (onWindowsCreated) onWindowsCreated();
  });
  windows_->main->show();
  started_ = true;
  PumpUntil([this] { return windows_->main->StartupDone(); }, std::chrono::seconds(30));
  PumpFor(std::chrono::milliseconds(20));
}

std::string AppHarness::SettingsFileText(const std::map<std::string, std::string>& changes) const {
  // Every key in the order the program writes it, so a save that changes
  // nothing leaves the file byte for byte as it was.
  std::vector<std::pair<std::string, std::string>> settings = {{"path", musicFolder().string()},
                                                               {"open", "1"},
                                                               {"length", "1"},
                                                               {"quest", "1"},
                                                               {"next", "0"},
                                                               {"hide", "1"},
                                                               {"range", "0"},
                                                               {"errormessages", "1"},
                                                               {"invert", "0"},
                                                               {"volume", "100"},
                                                               {"update", "0"},
                                                               {"tags", "1"},
                                                               {"tray", "1"},
                                                               {"closetotray", "0"},
                                                               {"mute", "0"},
                                                               {"parallel", "3"}};
  // A known key is changed in place, so {"range", "9"} turns the "0" above into "9" without moving
  // the line. An unknown key is added at the end.
  for (const auto& [key, value] : changes) {
    bool known = false;
    for (auto& entry : settings) {
      if (entry.first == key) {
        entry.second = value;
        known = true;
      }
    }
    if (!known) settings.emplace_back(key, value);
  }
  std::string ini = "[Settings]\r\n";
  for (const auto& [key, value] : settings) ini += key + "=" + value + "\r\n";
  return ini;
}

TMainForm& AppHarness::main() const { return *windows_->main; }

// Needs a living harness, as FocusSearchBox does: `current` is null before the first one and after
// its end.
ProgramWindows& Windows() { return current->windows(); }

bool AppHarness::sawMessage(const QString& text) const {
  for (const auto& m : messages) {
    if (m.text == text) return true;
  }
  return false;
}

// Returns once the Return key has been delivered and does not wait for the result; callers pump
// the event loop themselves. The box is cleared first, so an empty `text` amounts to Enter in an
// empty box.
void AppHarness::Search(const QString& text) {
  FocusSearchBox();
  test::Control<QComboBox>(main(), "SearchBox")->lineEdit()->clear();
  TypeText(text);
  SendKey(Qt::Key_Return);
}

void SendKey(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
  // The receiver as the window system picks it: the open popup, else the
  // focus window, through its platform window, so that the application
  // routes the key to the focus widget itself. Nothing else runs meanwhile,
  // as with a key sent to a widget.
  if (QWidget* popup = QApplication::activePopupWidget()) {
    // A popup without a focus widget of its own receives the key itself.
    QWidget* target = popup->focusWidget() ? popup->focusWidget() : popup;
    QTest::sendKeyEvent(QTest::KeyAction::Click, target, key, text, modifiers);
    return;
  }
  QWindow* window = QGuiApplication::focusWindow();
  // In a void function this leaves SendKey alone: the test is marked as failed but its caller
  // carries on.
  ASSERT_NE(window, nullptr);
  qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text);
  qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, text);
}

void TypeText(const QString& text) {
  // The character travels as the event's text, so Cyrillic letters need no key code. Each QChar is
  // one key press, which suits characters that fit in a single UTF-16 unit.
  for (const QChar ch : text) SendKey(Qt::Key_unknown, Qt::NoModifier, QString(ch));
}

void FocusSearchBox() {
  // A display gives keys only to a shown window; without a service the
  // failed log-in has closed it.
  if (!current->main().isVisible()) current->main().show();
  current->main().activateWindow();
  // SendKey takes its target from the focus window, and there is none until the window is active.
  EXPECT_TRUE(QTest::qWaitForWindowActive(&current->main()));
  test::Control<QComboBox>(current->main(), "SearchBox")->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(QApplication::focusWidget(), test::Control<QComboBox>(current->main(), "SearchBox"));
}

}  // namespace kalvora::test
