#pragma once
// The program's windows: one of each, owned by one object that the entry
// (or a test) makes and hands to the main window, which passes it on to
// whatever opens another window. Used on the user-interface thread only.
#include <exception>
#include <functional>
#include <memory>

namespace kalvora {

class TMainForm;
class TAboutForm;
class TSettingsForm;
class TErrorForm;
class TAutoUpdateForm;
class SecretStore;

class ProgramWindows {
 public:
  ProgramWindows() = default;
  // Takes the windows down in the reverse order of their making; each is
  // cleared first, so what its end runs sees it gone, not dying.
  ~ProgramWindows();
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;

  // Null until made.
  TMainForm* main = nullptr;
  TAboutForm* about = nullptr;
  TSettingsForm* settings = nullptr;
  TErrorForm* error = nullptr;
  TAutoUpdateForm* update = nullptr;

  // Makes the main window; `secrets` as TMainForm takes them.
  TMainForm& CreateMain(std::shared_ptr<SecretStore> secrets = nullptr);

  // What follows the main window's creation: the settings are read (they
  // set its height) and the error handler installed at once. The other
  // windows, which no one sees at start, are made as the main window's
  // start-up steps begin, after its first picture and before those steps
  // use them; `made` runs then.
  void CreateAfterMain(std::function<void()> made = {});

  // Makes those of the about, settings, error report and update windows (in
  // that order) that are not made yet; also what reaches one of them before
  // the start-up steps begin.
  void CreateLater();

  // The application-wide handler of uncaught errors of the user-interface
  // thread, installed at start-up when error reports are on: the error
  // report window, or the standard error box before the main window exists
  // and while the windows are taken down.
  void HandleError(const std::exception_ptr& error);

 private:
  bool handlerInstalled_ = false;
};

}  // namespace kalvora
