// Kalvora's entry: the five windows in their fixed order, then the message loop.
#include "app/ui/AboutForm.h"
#include "app/ui/ErrorHandling.h"
#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "app/ui/SettingsForm.h"
#include "upkeep/ui/AutoUpdateForm.h"
#include "upkeep/ui/ErrorForm.h"

int main(int argc, char** argv) {
  using namespace kalvora;
  KalvoraApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Kalvora"));
  app.setQuitOnLastWindowClosed(false);

  MainForm = new TMainForm();
  QObject::connect(MainForm, &TMainForm::closed, &app, &QApplication::quit, Qt::QueuedConnection);
  AboutForm = new TAboutForm();
  SettingsForm = new TSettingsForm();
  Guarded([] { SettingsForm->FormCreate(); });
  ErrorForm = new TErrorForm();
  AutoUpdateForm = new TAutoUpdateForm();

  MainForm->show();
  return app.exec();
}
