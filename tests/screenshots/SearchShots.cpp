// The main window after a search with Cyrillic results.
#include "app/ui/MainForm.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/screenshots/Scenario.h"
#include "tests/support/EventWait.h"

namespace kalvora::shots {
namespace {

using namespace std::chrono_literals;

const Register cyrillicSearch("main-search-kino", [](ShotContext& context) {
  test::HarnessOptions options;
  options.hostPort = context.demoHostPort;
  options.settings = {{"range", "1"}};
  test::AppHarness app(options);
  app.Start();
  app.Search(QStringLiteral("Кино"));
  // The status text is the sign that the search is over. The result of the wait is not used, so
  // after 30 s without that text the picture is still taken.
  test::PumpUntil(
      [&app] { return app.main().StatusPanel0->text().startsWith(QStringLiteral("Найдено: ")); },
      30s);
  test::PumpFor(300ms);
  context.Save(&app.main(), QStringLiteral("main-search-kino"));
});

}  // namespace
}  // namespace kalvora::shots
