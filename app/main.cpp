// Kalvora's entry: the five windows in their fixed order, then the message loop.
#include "base/ui/ErrorHandling.h"
#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"

int main(int argc, char** argv) {
  using namespace kalvora;
  KalvoraApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Kalvora"));
  app.setQuitOnLastWindowClosed(false);

  MainForm = new TMainForm();
  QObject::connect(MainForm, &TMainForm::closed, &app, &QApplication::quit, Qt::QueuedConnection);
  CreateFormsAfterMain();

  MainForm->show();
  return app.exec();
}
