// Kalvora's entry: the log, the five windows in their fixed order, the
// message loop, and an orderly end: the worker threads are stopped and
// joined when the loop ends, then the windows go, the last made first.
// --help and --version are answered before anything needs a display.
#include <QDBusConnection>
#include <QLocale>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/CommandLine.h"
#include "app/ui/AboutForm.h"
#include "app/ui/AppIcon.h"
#include "app/ui/FontConfigWarmUp.h"
#include "app/ui/Forms.h"
#include "app/ui/ImagePluginsWarmUp.h"
#include "app/ui/MainForm.h"
#include "app/ui/ProgramLanguage.h"
#include "app/ui/RunningCopy.h"
#include "app/ui/SettingsForm.h"
#include "base/Version.h"
#include "base/ui/ErrorHandling.h"
#include "base/ui/Log.h"
#include "base/ui/MessageBoxes.h"
#include "base/ui/WorkerShutdown.h"
#include "upkeep/ui/AutoUpdateForm.h"
#include "upkeep/ui/ErrorForm.h"

int main(int argc, char** argv) {
  using namespace kalvora;
  const CommandLineReply reply =
      ReadCommandLine(std::vector<std::string_view>(argv + 1, argv + argc), kVersionText);
  if (!reply.run) {
    std::fputs(reply.text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }

  // The fonts' configuration loads beside the application object.
  FontConfigWarmUp fonts;
  KalvoraApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Kalvora"));
  app.setDesktopFileName(QLatin1String(kAppId));
  app.setQuitOnLastWindowClosed(false);
  ProgramLog log;
  // Before the first window: every text is translated as it is made.
  ProgramLanguage language{QLocale::system()};
  JoinWorkersAtQuit(app);
  // A copy already running in this session is brought forward instead:
  // before any window, so that none flashes up.
  RunningCopy runningCopy(QDBusConnection::sessionBus());
  if (runningCopy.HandedOver()) return 0;
  // The picture plugins load beside the main window's making.
  ImagePluginsWarmUp pictures;

  ProgramWindows windows;
  TMainForm& main = windows.CreateMain();
  // Served by the event loop only, which has ended before the windows go.
  runningCopy.OnActivate([&main] { main.BringForward(); });
  SetQuestionOwner(&main);
  log.OpenFile(main.DataFolder);
  QObject::connect(&main, &TMainForm::closed, &app, &QApplication::quit, Qt::QueuedConnection);
  // What the first picture does not show follows it: the window icon (its
  // eight sizes read and the image plugins loaded, then sent to the window
  // system) and the media controls (the session bus's connection and name).
  windows.CreateAfterMain([&main] {
    QApplication::setWindowIcon(AppIcon());
    // Without a session bus the media controls stay silent.
    main.StartMediaControls(QDBusConnection::sessionBus());
    main.StartTrayIcon();
  });

  main.show();
  return app.exec();
}
