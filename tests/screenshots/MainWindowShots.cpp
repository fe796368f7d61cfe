// The main window right after start-up.
#include "app/ui/MainForm.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/screenshots/Scenario.h"
#include "tests/support/EventWait.h"

namespace kalvora::shots {
namespace {

using namespace std::chrono_literals;

const Register startup("main-startup", [](ShotContext& context) {
  test::HarnessOptions options;
  options.hostPort = context.demoHostPort;
  // Raw bytes, two lines each ended by CR LF. The first is not valid UTF-8, so re-saving this
  // literal as ordinary text would change what the app is given.
  options.historyBytes = "\xCA\xE8\xED\xEE\r\nrock\r\n";
  test::AppHarness app(options);
  app.Start();
  test::PumpFor(300ms);
  context.Save(&app.main(), QStringLiteral("main-startup"));
});

const Register expanded("main-expanded", [](ShotContext& context) {
  test::HarnessOptions options;
  options.hostPort = context.demoHostPort;
  // Together with the absent history, this is all that sets the scenario apart from main-startup.
  options.settings["hide"] = "0";
  test::AppHarness app(options);
  app.Start();
  // Events have to run after Start returns, so that pending layout and painting are done before
  // the picture is taken.
  test::PumpFor(300ms);
  context.Save(&app.main(), QStringLiteral("main-expanded"));
});

}  // namespace
}  // namespace kalvora::shots
