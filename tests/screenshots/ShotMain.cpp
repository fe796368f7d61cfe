// Runs every registered screenshot scenario (or the ones named on the
// command line) against a fresh demo service and writes PNGs to OUT_DIR.
#include <QDir>
#include <cstdio>
#include <map>

#include "base/ui/ErrorHandling.h"
#include "tests/screenshots/Scenario.h"
#include "tests/support/DemoService.h"

namespace kalvora::shots {
namespace {

// Register objects in other source files call this before main, in no fixed order between files. A
// static inside the function is built on the first call, so the map exists whichever comes first.
std::map<std::string, Scenario>& Scenarios() {
  static std::map<std::string, Scenario> scenarios;
  return scenarios;
}

}  // namespace

// The name is the key: a second scenario with the same name replaces the first, and scenarios run
// in name order.
Register::Register(const char* name, Scenario scenario) { Scenarios()[name] = std::move(scenario); }

void ShotContext::Save(QWidget* window, const QString& name) const {
  window->raise();
  const QString file = outDir + QStringLiteral("/") + name + QStringLiteral(".png");
  // A failed write is only reported on stderr; it does not throw, so main does not count it as a
  // failure.
  if (window->grab().save(file)) {
    std::printf("wrote %s\n", file.toLocal8Bit().constData());
  } else {
    std::fprintf(stderr, "could not write %s\n", file.toLocal8Bit().constData());
  }
}

}  // namespace kalvora::shots

int main(int argc, char** argv) {
  using namespace kalvora;
  if (argc < 2) {
    std::fprintf(stderr, "usage: kalvora-screenshots OUT_DIR [SCENARIO...]\n");
    return 2;
  }
  KalvoraApplication app(argc, argv);
  // Scenarios open and close their windows one after another, and closing the last one must not
  // make the application quit in between.
  app.setQuitOnLastWindowClosed(false);
  shots::ShotContext context;
  context.outDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  QDir().mkpath(context.outDir);
  int failures = 0;
  for (auto& [name, scenario] : shots::Scenarios()) {
    // With OUT_DIR alone argc is 2 and everything runs. With "out settings" argc is 3, so wanted
    // starts false and only the name settings turns it true.
    bool wanted = argc == 2;
    for (int i = 2; i < argc; ++i) wanted = wanted || name == argv[i];
    if (!wanted) continue;
    // A new service for each scenario, so a fault set in one, such as slow downloads, is gone
    // before the next.
    test::DemoService service;
    context.demoHostPort = service.hostPort();
    try {
      scenario(context);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "scenario %s failed: %s\n", name.c_str(), e.what());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
