#pragma once
// Runs Kalvora's real windows in the test process: a temporary data folder
// pointed at a service, the five windows created in the program's order, the
// message boxes answered and recorded.
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ui/MessageBoxes.h"
#include "tests/support/FileBytes.h"

namespace kalvora {

class TConnectionForm;
class TMainForm;
class ProgramWindows;
class SecretStore;

namespace test {

struct HarnessOptions {
  // "127.0.0.1:PORT" of the demo service; empty points at a closed port.
  std::string hostPort;
  std::string email = "demo@kalvora.local";
  // What the test's secret store holds; nothing is what a machine without
  // a keyring (or a keyring without the entry) gives.
  std::optional<std::string> password = std::string();
  std::string updateKey;
  // Values of the [Settings] section written before start-up over the
  // defaults; `path` defaults to a music folder inside the temporary folder
  // and `update` to 0.
  std::map<std::string, std::string> settings;
  // Written to the history file as given (bytes), when set.
  std::optional<std::string> historyBytes;
  // The connection file's record that the account has no password; unset
  // writes no such key, as older files have none.
  std::optional<bool> noPassword;
  // Runs once the data folder's files are written, before the main window
  // is made (and reads them): the place to break or remove one.
  std::function<void(const std::filesystem::path& dataFolder)> beforeMainWindow;
};

class AppHarness {
 public:
  explicit AppHarness(HarnessOptions options = {});
  ~AppHarness();
  AppHarness(const AppHarness&) = delete;
  AppHarness& operator=(const AppHarness&) = delete;

  // Creates the windows in the program's order and shows the main window;
  // returns once its start-up steps have run (or the window has closed).
  void Start();
  // Runs in Start once the five windows exist: the last ones are made as
  // the main window's start-up steps begin, after its first picture, and
  // this runs before those steps do. The place to watch what the steps do
  // with the windows. (The main window itself exists from the harness's
  // creation on.)
  std::function<void()> onWindowsCreated;

  TMainForm& main() const;
  // The program's windows, made as the program makes them.
  ProgramWindows& windows() const { return *windows_; }
  bool mainClosed() const { return closed_; }

  std::filesystem::path root() const { return root_; }
  std::filesystem::path dataFolder() const { return root_ / "data" / "Kalvora"; }
  std::filesystem::path musicFolder() const { return root_ / "Music"; }
  // A whole settings file as the program writes it: the harness's defaults
  // with `changes` applied (unknown keys follow the known ones).
  std::string SettingsFileText(const std::map<std::string, std::string>& changes) const;
  std::filesystem::path settingsFile() const { return dataFolder() / "settings"; }
  std::filesystem::path historyFile() const { return dataFolder() / "history"; }

  // Every message box shown so far, in order. An error report window that
  // the harness answers counts as one: its caption and the error's text.
  std::vector<MessageRequest> messages;
  // How boxes are answered; by default Yes for questions, Ok otherwise.
  std::function<MsgAnswer(const MessageRequest&)> answer;
  bool sawMessage(const QString& text) const;

  // Runs from the event loop each time an error report window opens. By
  // default it records the window in `messages` and leaves it through
  // "Отмена", the program's end being recorded in `programEnded` instead of
  // happening. Tests that work the window themselves clear or replace it.
  std::function<void()> onReportWindow;
  std::atomic<bool> programEnded{false};

  // Runs from the event loop each time a connection window opens. By
  // default it counts the window in `connectionWindows` and leaves it
  // through "Отмена"; when that ends the program at the start (a failed
  // log-in, a first start without settings), the end is recorded in
  // `programEnded` instead of happening, and the main window stays.
  std::function<void(TConnectionForm&)> onConnectionWindow;
  int connectionWindows = 0;

  // Puts the keyboard focus into the search box of the active main window,
  // clears it, types `text` there one key event per character and presses
  // Enter, each key delivered as the display delivers it (SendKey).
  void Search(const QString& text);

 private:
  std::filesystem::path root_;
  QByteArray oldXdgDataHome_;
  bool closed_ = false;
  bool started_ = false;
  std::unique_ptr<QObject> reportWatcher_;
  std::unique_ptr<ProgramWindows> windows_;
  std::unique_ptr<QObject> closeWatcher_;
  bool endAtStartRecorded_ = false;
};

// The windows of the harness alive now (there is one at a time), for the
// cases that work a window other than the main one.
ProgramWindows& Windows();

// A key as the display delivers it: to the open popup (the suggestion list)
// if there is one, else through the focus window to its focus widget, past
// every event filter on the way. A key sent straight to an inner widget (the
// search box's line edit, say) skips what the focus widget does with it.
void SendKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = QString());
// Types `text` one key event per character through SendKey.
void TypeText(const QString& text);
// Activates the main window and gives the search box the keyboard focus.
void FocusSearchBox();

}  // namespace test
}  // namespace kalvora
