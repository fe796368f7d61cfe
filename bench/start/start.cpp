// Process start to the first frame of the main window, against a bare Qt
// widgets window, each started afresh 11 times in turns; medians printed,
// with where the program's time went (the application object, the windows'
// creation, and from there to the frame). The windows are the program's
// own, made the way it makes them, against a demo service started once
// beforehand; the secret store is the harness's, so no keyring is asked.
// With no DISPLAY, an Xvfb server is started when there is one. Target:
// ratio <= 1.2.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/MainForm.h"
#include "base/ui/ErrorHandling.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/support/DemoService.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kRounds = 11;

// The machine-wide monotonic clock in milliseconds: parent and child read
// the same one.
double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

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
  FirstFrame<kalvora::KalvoraApplication> app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  appMs = NowMs();
  kalvora::test::HarnessOptions options;
  options.hostPort = hostPort;
  kalvora::test::AppHarness harness(options);
  harness.onWindowsCreated = [&] {
    app.target = &harness.main();
    windowsMs = NowMs();
  };
  harness.Start();
  std::fprintf(stderr, "the main window was never painted\n");
  return 1;
}

// Runs this program again with `args`: the parent's clock at the spawn and
// the child's four figures, or nothing when it failed.
std::vector<double> RunChild(const std::vector<std::string>& args) {
  std::vector<std::string> all = {fs::read_symlink("/proc/self/exe").string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  const double spawnedAt = NowMs();
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[256];
  ssize_t n = 0;
  while (spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  if (spawned == 0) waitpid(pid, &status, 0);
  std::vector<double> figures(4, -1);
  if (std::sscanf(text.c_str(), "%lf %lf %lf %lf", &figures[0], &figures[1], &figures[2],
                  &figures[3]) != 4)
    return {};
  // From the spawn: the child's entry, the application object, the windows,
  // the first frame.
  std::vector<double> result = {spawnedAt};
  result.insert(result.end(), figures.begin(), figures.end());
  return result;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// An Xvfb server for the run, when there is no display.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
      setenv("QT_QPA_PLATFORM", "xcb", 1);
      name_ = std::string("X display ") + std::getenv("DISPLAY");
      return;
    }
    const std::string number = std::to_string(70 + (getpid() + 100) % 200);
    std::vector<std::string> args = {"Xvfb",    ":" + number, "-nolisten",  "tcp",
                                     "-screen", "0",          "1024x768x24"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "Xvfb", &quiet, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&quiet);
    for (int i = 0; pid_ > 0 && i < 100; ++i) {
      if (fs::exists("/tmp/.X11-unix/X" + number)) {
        setenv("DISPLAY", (":" + number).c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        name_ = "Xvfb :" + number;
        return;
      }
      std::this_thread::sleep_for(50ms);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = 0;
  std::string name_ = "offscreen";
};

int Parent() {
  VirtualDisplay display;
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
  std::printf("  machine load %s\n", LoadAverage().c_str());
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
