#pragma once
// The program's one instance of each window, set by the entry (or a test) in
// creation order. Used on the user-interface thread only.
#include <exception>
#include <functional>

namespace kalvora {

class TMainForm;
class TAboutForm;
class TSettingsForm;
class TErrorForm;
class TAutoUpdateForm;

extern TMainForm* MainForm;
extern TAboutForm* AboutForm;
extern TSettingsForm* SettingsForm;
extern TErrorForm* ErrorForm;
extern TAutoUpdateForm* AutoUpdateForm;

// What follows the main window's creation: the settings are read (they set
// its height) and the error handler installed at once. The other windows,
// which no one sees at start, are made as the main window's start-up steps
// begin, after its first picture and before those steps use them; `made`
// runs then.
void CreateFormsAfterMain(std::function<void()> made = {});

// Makes those of the about, settings, error report and update windows (in
// that order) that are not made yet; also what reaches one of them before
// the start-up steps begin.
void CreateLaterForms();

// The application-wide handler of uncaught errors of the user-interface
// thread, installed at start-up when error reports are on: the error
// report window, or the standard error box before the main window exists
// and while the windows are taken down.
void ProgExcept(const std::exception_ptr& error);

}  // namespace kalvora
