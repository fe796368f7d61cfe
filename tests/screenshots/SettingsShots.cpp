// The settings window as it opens from the main window.
#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "app/ui/SettingsForm.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/screenshots/Scenario.h"
#include "tests/support/EventWait.h"

namespace kalvora::shots {
namespace {

using namespace std::chrono_literals;

const Register settings("settings", [](ShotContext& context) {
  test::HarnessOptions options;
  options.hostPort = context.demoHostPort;
  test::AppHarness app(options);
  app.Start();
  SettingsForm->show();
  test::PumpFor(300ms);
  context.Save(SettingsForm, QStringLiteral("settings"));
  SettingsForm->hide();
});

}  // namespace
}  // namespace kalvora::shots
