#pragma once
// The program's one instance of each window, set by the entry (or a test) in
// creation order. Used on the user-interface thread only.
#include <exception>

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

// Creates the windows that follow the main window, in the program's order:
// about, settings (whose creation loads the settings), error report, update.
void CreateFormsAfterMain();

// The application-wide handler of uncaught errors of the user-interface
// thread, installed at start-up when error reports are on: the error
// report window, or the standard error box before that window exists.
void ProgExcept(std::exception_ptr error);

}  // namespace kalvora
