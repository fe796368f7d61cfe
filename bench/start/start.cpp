// Process start to the first frame of the main window, against a bare Qt
// widgets window, each started afresh 11 times in turns; medians printed,
// with where the program's time went (the application object, the windows'
// creation, and from there to the frame). The windows are the program's
// own, made the way it makes them, against a demo service started once
// beforehand; the secret store is the harness's, so no keyring is asked.
// With no DISPLAY, an Xvfb server is started when there is one. Target:
// ratio <= 1.2.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/ui/FontConfigWarmUp.h"
#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "base/ui/ErrorHandling.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/Clocks.h"
#include "bench/support/LoadAverage.h"
#include "bench/support/Median.h"
#include "bench/support/VirtualDisplay.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/support/DemoService.h"

namespace {

using kalvora::bench::Median;

constexpr int kRounds = 11;

// The machine-wide steady clock in milliseconds: parent and child read the
// same one.
double NowMs() { return kalvora::bench::SteadyMs(); }

double startedMs = 0, appMs = 0, windowsMs = 0;

// Ends the process once the window system's event that painted `target`
// has been handled in full (the painting of its children and the flush to
// the screen included), printing the times. Start-up steps that run nested
// event loops around it do not count.
template <typename Base>
class FirstFrame final : public Base {
 public:
  using Base::Base;
  QWidget* target = nullptr;
  bool notify(QObject* receiver, QEvent* event) override {
    if (event->type() == QEvent::Paint && receiver == target) painted_ = true;
    const bool windowEvent = target && receiver == target->windowHandle();
    const bool result = Base::notify(receiver, event);
    if (windowEvent && painted_) {
      std::printf("%.3f %.3f %.3f %.3f\n", startedMs, appMs, windowsMs, NowMs());
      std::fflush(stdout);
      std::_Exit(0);
    }
    return result;
  }

 private:
  bool painted_ = false;
};

int BareWindow(int argc, char** argv) {
  FirstFrame<QApplication> app(argc, argv);
  appMs = NowMs();
  QWidget window;
  window.resize(740, 480);
  app.target = &window;
  windowsMs = NowMs();
  window.show();
  return app.exec();
}

int Program(int argc, char** argv, const std::string& hostPort) {
  // As the program's entry makes the application object.
  kalvora::FontConfigWarmUp fonts;
  FirstFrame<kalvora::KalvoraApplication> app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  appMs = NowMs();
  kalvora::test::HarnessOptions options;
  options.hostPort = hostPort;
  kalvora::test::AppHarness harness(options);
  app.target = &harness.main();
  // As the program's entry goes on from its main window.
  kalvora::CreateFormsAfterMain();
  windowsMs = NowMs();
  harness.main().show();
  QTimer::singleShot(30000, &app, [] {
    std::fprintf(stderr, "the main window was never painted\n");
    std::_Exit(1);
  });
  return app.exec();
}

// Runs this program again with `args`: the parent's clock at the start and
// the child's four figures, or nothing when it failed.
std::vector<double> RunChild(const std::vector<std::string>& args) {
  const kalvora::bench::CommandRun run = kalvora::bench::RunSelf(args);
  std::vector<double> figures(4, -1);
  if (std::sscanf(run.output.c_str(), "%lf %lf %lf %lf", &figures[0], &figures[1], &figures[2],
                  &figures[3]) != 4)
    return {};
  // From the start: the child's entry, the application object, the windows,
  // the first frame.
  std::vector<double> result = {kalvora::bench::SteadyMs(run.startedAt)};
  result.insert(result.end(), figures.begin(), figures.end());
  return result;
}

int Parent() {
  kalvora::bench::VirtualDisplay display;
  kalvora::test::DemoService service;
  std::vector<double> bare, program, entry, application, windows;
  // A warm-up of each: the file cache, the fonts' cache.
  RunChild({"--bare"});
  RunChild({"--program", service.hostPort()});
  for (int round = 0; round < kRounds; ++round) {
    auto runBare = [&] {
      const auto t = RunChild({"--bare"});
      if (t.empty()) return false;
      bare.push_back(t[4] - t[0]);
      return true;
    };
    auto runProgram = [&] {
      const auto t = RunChild({"--program", service.hostPort()});
      if (t.empty()) return false;
      program.push_back(t[4] - t[0]);
      entry.push_back(t[1] - t[0]);
      application.push_back(t[2] - t[1]);
      windows.push_back(t[3] - t[2]);
      return true;
    };
    const bool ok = round % 2 == 0 ? runBare() && runProgram() : runProgram() && runBare();
    if (!ok) {
      std::fprintf(stderr, "a child failed to show its window\n");
      return 1;
    }
  }
  const double ratio = Median(program) / Median(bare);
  std::printf("start to first frame, median of %d, windows on %s:\n", kRounds,
              display.name().c_str());
  std::printf("  bare Qt widgets window %7.1f ms\n", Median(bare));
  std::printf("  program                %7.1f ms  ratio %.2f (target <= 1.2: %s)\n",
              Median(program), ratio, ratio <= 1.2 ? "met" : "MISSED");
  std::printf(
      "  program's parts: to main %.1f ms, application object %.1f ms, windows made %.1f ms, "
      "then to the frame %.1f ms\n",
      Median(entry), Median(application), Median(windows),
      Median(program) - Median(entry) - Median(application) - Median(windows));
  std::printf("  machine load %s\n", kalvora::bench::LoadAverage().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  startedMs = NowMs();
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--bare") return BareWindow(argc, argv);
  if (mode == "--program" && argc > 2) return Program(argc, argv, argv[2]);
  return Parent();
}
