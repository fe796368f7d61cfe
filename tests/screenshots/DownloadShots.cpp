// The main window expanded to its download list while downloads run, one of
// them failed.
#include <QString>

#include "app/ui/MainForm.h"
#include "download/ui/DownloadManager.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/e2e/support/Controls.h"
#include "tests/screenshots/Scenario.h"
#include "tests/support/EventWait.h"
#include "tests/support/PlainHttp.h"

namespace kalvora::shots {
namespace {

using namespace std::chrono_literals;

const Register downloads("main-downloads", [](ShotContext& context) {
  test::HarnessOptions options;
  options.hostPort = context.demoHostPort;
  options.settings["quest"] = "0";
  options.settings["open"] = "0";
  test::AppHarness app(options);
  app.Start();
  const std::string base = "http://" + context.demoHostPort;
  // Slow files, so the rows stand with their progress for the picture.
  test::httpPost(base + "/_demo/faults", "slow");

  TMainForm& form = app.main();
  const char* names[] = {"Кино - Группа крови", "Aria - Беспечный ангел",
                         "Queen - Bohemian Rhapsody", "Сплин - Выхода нет"};
  const std::string urls[] = {base + "/blob/9000000", base + "/blob/4000000",
                              base + "/blob/12000000", base + "/no-such-track.mp3"};
  for (int i = 0; i < 4; ++i) {
    form.State.MusicTable[static_cast<size_t>(i)].Name = names[i];
    form.State.MusicTable[static_cast<size_t>(i)].Url = urls[i];
    test::DownloadRoom(form).Downloads().DownloadAdd(i);
  }
  test::PumpFor(1800ms);
  context.Save(&form, QStringLiteral("main-downloads"));

  auto running = [&] {
    for (const char* name : names) {
      if (test::DownloadRoom(form).Downloads().isDownloading(QString::fromUtf8(name))) return true;
    }
    return false;
  };
  test::PumpUntil(
      [&] {
        for (const char* name : names)
          test::DownloadRoom(form).Downloads().StopThreadByName(QString::fromUtf8(name));
        return !running();
      },
      20s);
});

}  // namespace
}  // namespace kalvora::shots
