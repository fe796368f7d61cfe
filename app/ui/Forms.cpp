#include "app/ui/Forms.h"

#include "app/ui/AboutForm.h"
#include "app/ui/MainForm.h"
#include "app/ui/SettingsForm.h"
#include "base/ui/ErrorHandling.h"
#include "upkeep/ui/AutoUpdateForm.h"
#include "upkeep/ui/ErrorForm.h"

namespace kalvora {

void CreateFormsAfterMain(std::function<void()> made) {
  TMainForm* main = MainForm;
  // The settings size the main window, so they are read before its first
  // picture; the error handler is installed with them.
  Guarded([main] {
    TSettingsForm::LoadValues(main->Settings);
    // The only place the flag takes effect: a change reaches the next run.
    if (main->Settings.Values().errormessages) SetApplicationErrorHandler(&ProgExcept);
  });
  QObject::connect(
      main, &TMainForm::startupStepsBegin, main,
      [made = std::move(made)] {
        Guarded([] { CreateLaterForms(); });
        if (made) made();
      },
      Qt::SingleShotConnection);
}

void CreateLaterForms() {
  TMainForm* main = MainForm;
  if (!AboutForm) AboutForm = new TAboutForm();
  if (!SettingsForm) {
    SettingsForm = new TSettingsForm(main->Settings);
    SettingsForm->FormCreate();
  }
  if (!ErrorForm) {
    // Its end keeps what a close of the main window keeps.
    ErrorForm = new TErrorForm({&main->State, &main->Connection,
                                [main] { return main->SearchBox->currentText(); },
                                [main] { main->FormClose(); }});
  }
  if (!AutoUpdateForm)
    AutoUpdateForm = new TAutoUpdateForm(main->UpdateSources(), [main] { main->close(); });
}

void ProgExcept(std::exception_ptr error) {
  // Before the start-up steps the report window may not be made yet; after
  // them it is missing only while the windows are taken down at the end.
  if (MainForm && !MainForm->StartupBegun()) CreateLaterForms();
  if (!MainForm || !ErrorForm) {
    // An error of the start-up, before the main window exists, or of the end.
    ShowStandardErrorBox(error);
    return;
  }
  ErrorForm->ShowError(error);
}

}  // namespace kalvora
