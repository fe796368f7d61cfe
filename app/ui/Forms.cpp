#include "app/ui/Forms.h"

#include "app/ui/AboutForm.h"
#include "base/ui/ErrorHandling.h"
#include "app/ui/SettingsForm.h"
#include "upkeep/ui/AutoUpdateForm.h"
#include "upkeep/ui/ErrorForm.h"

namespace kalvora {

void CreateFormsAfterMain() {
  AboutForm = new TAboutForm();
  // Creating the settings window loads the settings into the main window and
  // installs the error handler, so it must follow the main window.
  SettingsForm = new TSettingsForm();
  Guarded([] { SettingsForm->FormCreate(); });
  ErrorForm = new TErrorForm();
  AutoUpdateForm = new TAutoUpdateForm();
}

}  // namespace kalvora
