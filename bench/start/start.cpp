// Process start to the main window's first frame: the real program, started
// afresh, against a bare Qt widgets window, 11 times each in turns after a
// warm-up of each (the file cache, the fonts' cache); medians printed.
// The two sides are separate programs: the bare one (bench_start_bare)
// links Qt Widgets and nothing else, the program is the built kalvora, so
// each pays its own library loading and no more; run in one binary, the
// bare window would pay the program's libraries too and flatter it. The
// first frame is seen from outside, through the X server: every new
// top-level window gets a damage object as it is made, and the time of the
// first drawing into a window of the child's main-window size is taken,
// less the time the child was started. The program runs against a demo
// service started once, in a home of its own (its own settings, no
// keyring), so its start is the ordinary one with the connection
// configured. A second peer, bench_start_bare_controls, shows the main
// window's controls in a Qt-only program: what Qt takes for such a window
// apart from anything the program does. A last line shows the library
// loading on its own:
// `kalvora --version`, which answers right at main, against the bare
// binary ended at main, median wall times of 21 each. With no DISPLAY, an
// Xvfb server is started when there is one. Target: ratio <= 1.2.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/start/FirstFrameWatch.h"
#include "bench/start/PrivateHome.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/LoadAverage.h"
#include "bench/support/Median.h"
#include "bench/support/VirtualDisplay.h"
#include "tests/support/BackgroundProcess.h"
#include "tests/support/DemoService.h"

namespace {

using kalvora::bench::Median;

constexpr int kRounds = 11;
constexpr int kToMainRuns = 21;
// The main window's client size as it starts with the download list hidden
// (the default), which the bare windows take too: the 480 counted for it is
// the height with the title bar, 28 px of it.
constexpr int kWidth = 734, kHeight = 452;
constexpr std::chrono::seconds kFrameLimit(30);

// A program built beside this one.
std::string Sibling(const char* name) {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// Milliseconds from the start of `args` to its first frame; nothing when
// there was none in time.
std::optional<double> StartToFrame(kalvora::bench::FirstFrameWatch& watch,
                                   const std::vector<std::string>& args) {
  watch.Forget();
  kalvora::test::BackgroundProcess child(args);
  const auto frame = watch.FirstFrame(child, kWidth, kHeight, kFrameLimit);
  if (!frame) {
    std::fprintf(
        stderr, "bench_start: %s showed no %dx%d frame: %s%s\n",
        std::filesystem::path(args[0]).filename().c_str(), kWidth, kHeight,
        child.alive() ? "none within the limit" : "it ended first",
        watch.otherSizes().empty() ? "" : (", drew only at " + watch.otherSizes()).c_str());
    return std::nullopt;
  }
  return std::chrono::duration<double, std::milli>(*frame - child.startedAt()).count();
}

// Milliseconds from the start of `args` to its end; nothing when it failed.
std::optional<double> StartToEnd(const std::vector<std::string>& args) {
  const kalvora::bench::CommandRun run = kalvora::bench::RunCommand(args);
  if (run.exitCode != 0) return std::nullopt;
  return run.wallSeconds * 1e3;
}

// One side of a comparison: how to run it once, and what its runs gave.
struct Side {
  explicit Side(std::function<std::optional<double>()> once) : run(std::move(once)) {}
  std::function<std::optional<double>()> run;
  std::vector<double> times;
  int failed = 0;
};

// Runs every side `rounds` times in turns after one warm-up of each, the
// order of the sides turning by one each round, so none always comes first.
void InTurns(int rounds, std::vector<Side*> sides) {
  for (Side* side : sides) side->run();
  for (int round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < sides.size(); ++i) {
      Side& side = *sides[(i + static_cast<size_t>(round)) % sides.size()];
      if (const std::optional<double> ms = side.run()) {
        side.times.push_back(*ms);
      } else {
        ++side.failed;
      }
    }
  }
}

// The ratio of two medians, and whether it meets the target; a side with
// no figures meets nothing.
std::string Ratio(const std::vector<double>& program, const std::vector<double>& bare,
                  bool withTarget) {
  if (program.empty() || bare.empty()) return "ratio none (no figures)";
  const double ratio = Median(program) / Median(bare);
  char text[64];
  std::snprintf(text, sizeof text, "ratio %.2f", ratio);
  if (!withTarget) return text;
  return text + std::string(" (target <= 1.2: ") + (ratio <= 1.2 ? "met" : "MISSED") + ")";
}

}  // namespace

int main() {
  kalvora::bench::VirtualDisplay display;
  kalvora::test::DemoService service;
  const kalvora::bench::PrivateHome home(service.hostPort());
  const std::string bare = Sibling("bench_start_bare"), program = Sibling("kalvora");

  std::optional<kalvora::bench::FirstFrameWatch> watch;
  try {
    watch.emplace();
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "bench_start: %s (windows on %s)\n", error.what(), display.name().c_str());
    return 1;
  }
  const std::string size[] = {std::to_string(kWidth), std::to_string(kHeight)};
  auto frameOf = [&](std::vector<std::string> args) {
    return [&watch, args = std::move(args)] { return StartToFrame(*watch, args); };
  };
  Side bareFrame(frameOf({bare, size[0], size[1]}));
  Side controlsFrame(frameOf({Sibling("bench_start_bare_controls"), size[0], size[1]}));
  Side programFrame(frameOf({program}));
  Side bareAtMain([&] { return StartToEnd({bare, "--exit-at-main"}); });
  Side programAtMain([&] { return StartToEnd({program, "--version"}); });
  InTurns(kRounds, {&bareFrame, &controlsFrame, &programFrame});
  InTurns(kToMainRuns, {&bareAtMain, &programAtMain});

  std::printf("start to first frame (the X server's first drawing), median of %d, windows on %s:\n",
              kRounds, display.name().c_str());
  std::printf("  bare Qt widgets window %7.1f ms\n", Median(bareFrame.times));
  std::printf("  program                %7.1f ms  %s\n", Median(programFrame.times),
              Ratio(programFrame.times, bareFrame.times, true).c_str());
  std::printf(
      "  the same controls in a bare Qt program %.1f ms: %s of the bare window; the program "
      "%s of it\n",
      Median(controlsFrame.times), Ratio(controlsFrame.times, bareFrame.times, false).c_str(),
      Ratio(programFrame.times, controlsFrame.times, false).c_str());
  std::printf(
      "  libraries alone, start to main and out, median of %d: bare %.1f ms, program %.1f ms, %s\n",
      kToMainRuns, Median(bareAtMain.times), Median(programAtMain.times),
      Ratio(programAtMain.times, bareAtMain.times, false).c_str());
  std::printf("  machine load %s\n", kalvora::bench::LoadAverage().c_str());
  if (bareFrame.failed + controlsFrame.failed + programFrame.failed + bareAtMain.failed +
          programAtMain.failed ==
      0)
    return 0;
  std::printf(
      "  FAILED runs, left out of the medians: first frame bare %d, controls %d, program %d; to "
      "main bare %d, program %d\n",
      bareFrame.failed, controlsFrame.failed, programFrame.failed, bareAtMain.failed,
      programAtMain.failed);
  return 1;
}
