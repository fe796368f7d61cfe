#include "app/ui/Forms.h"

#include "app/ui/AboutForm.h"
#include "app/ui/MainForm.h"
#include "app/ui/SettingsForm.h"
#include "base/ui/ErrorHandling.h"
#include "upkeep/ui/AutoUpdateForm.h"
#include "upkeep/ui/ErrorForm.h"

namespace kalvora {

void CreateFormsAfterMain() {
  TMainForm* main = MainForm;
  AboutForm = new TAboutForm();
  // Creating the settings window loads the settings into the main window and
  // installs the error handler, so it must follow the main window.
  SettingsForm = new TSettingsForm(main->Settings);
  Guarded([] { SettingsForm->FormCreate(); });
  ErrorForm = new TErrorForm(
      {&main->State, &main->Connection, [main] { return main->SearchBox->currentText(); }});
  AutoUpdateForm = new TAutoUpdateForm(main->UpdateSources(), [main] { main->close(); });
}

void ProgExcept(std::exception_ptr error) {
  if (!MainForm || !ErrorForm) {
    // An error of the start-up, before the report window exists.
    ShowStandardErrorBox(error);
    return;
  }
  ErrorForm->ShowError(error);
}

}  // namespace kalvora
