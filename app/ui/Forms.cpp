#include "app/ui/Forms.h"

#include <utility>

#include "app/ui/AboutForm.h"
#include "app/ui/MainForm.h"
#include "app/ui/SettingsForm.h"
#include "base/ui/ErrorHandling.h"
#include "base/ui/WorkerShutdown.h"
#include "upkeep/ui/AutoUpdateForm.h"
#include "upkeep/ui/ErrorForm.h"

namespace kalvora {

ProgramWindows::~ProgramWindows() {
  delete std::exchange(update, nullptr);
  delete std::exchange(error, nullptr);
  delete std::exchange(settings, nullptr);
  delete std::exchange(about, nullptr);
  delete std::exchange(main, nullptr);
  // The handler reaches these windows: it goes with them.
  if (handlerInstalled_) SetApplicationErrorHandler(nullptr);
}

TMainForm& ProgramWindows::CreateMain(std::shared_ptr<SecretStore> secrets) {
  main = new TMainForm(*this, std::move(secrets));
  return *main;
}

void ProgramWindows::CreateAfterMain(std::function<void()> made) {
  TMainForm* form = main;
  // The settings size the main window, so they are read before its first
  // picture; the error handler is installed with them.
  Guarded([this, form] {
    TSettingsForm::LoadValues(*form);
    // The only place the flag takes effect: a change reaches the next run.
    if (form->Settings.Values().errormessages) {
      SetApplicationErrorHandler([this](const std::exception_ptr& e) { HandleError(e); });
      handlerInstalled_ = true;
    }
  });
  QObject::connect(
      form, &TMainForm::startupStepsBegin, form,
      [this, made = std::move(made)] {
        Guarded([this] { CreateLater(); });
        if (made) made();
      },
      Qt::SingleShotConnection);
}

void ProgramWindows::CreateLater() {
  TMainForm* form = main;
  if (!about) about = new TAboutForm();
  if (!settings) {
    settings = new TSettingsForm(*form);
    settings->FormCreate();
  }
  if (!error) {
    // Its end keeps what a close of the main window keeps.
    // Its end keeps what a close of the main window keeps, and what the
    // running downloads have, in their part files and notes.
    error = new TErrorForm({&form->Connection, [form] { return form->SearchText(); },
                            [form] {
                              form->FormClose();
                              StopAndJoinWorkers();
                            }});
  }
  if (!update) update = new TAutoUpdateForm(form->UpdateSources(), [form] { form->close(); });
}

void ProgramWindows::HandleError(const std::exception_ptr& e) {
  // Before the start-up steps the report window may not be made yet; after
  // them it is missing only while the windows are taken down at the end.
  if (main && !main->StartupBegun()) CreateLater();
  if (!main || !error) {
    // An error of the start-up, before the main window exists, or of the end.
    ShowStandardErrorBox(e);
    return;
  }
  error->ShowError(e);
}

}  // namespace kalvora
