// The program's processor time (every thread) over a stretch idle and a
// stretch playing a demo track with the spectrum, beside a bare Qt widgets
// window idle, each in a process of its own, in one run. Sound goes through
// PortAudio into a PulseAudio null sink started for the run (the program's
// real output path, paced by the sound server); without pulseaudio on the
// machine it falls back to the paced null output and says so. With no
// DISPLAY, an Xvfb server is started when there is one, else the windows
// are offscreen. Targets: idle <= 0.1 % of one core, playing <= 1.5 %.
//
// Playing has two peers in the same run, since neither half of it is free
// on any machine: `mpg123` streaming the same track from the same service
// into the same sink, and a bare Qt window redrawing a picture the size of
// the spectrum 40 times a second, as the spectrum does.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/MainForm.h"
#include "base/ui/ErrorHandling.h"
#include "listen/core/AudioOutput.h"
#include "listen/ui/AudioOutputFactory.h"
#include "listen/ui/Player.h"
#include "listen/ui/SpectrumDisplay.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/support/DemoService.h"
#include "tests/support/EventWait.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

double CpuSeconds(int who = RUSAGE_SELF) {
  rusage usage{};
  getrusage(who, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Share {
  double process = 0;  // % of one core, every thread
  double window = 0;   // the window thread's part of it
};

// Share of one core the process used while the event loop ran for `ms`.
Share CoreShare(int ms) {
  const double cpu = CpuSeconds();
  const double windowCpu = CpuSeconds(RUSAGE_THREAD);
  const auto start = std::chrono::steady_clock::now();
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {(CpuSeconds() - cpu) / wall * 100.0,
          (CpuSeconds(RUSAGE_THREAD) - windowCpu) / wall * 100.0};
}

// A picture of the spectrum's size, redrawn and shown at the spectrum's rate.
class Animated final : public QWidget {
 public:
  explicit Animated(QWidget* parent) : QWidget(parent), picture_(174, 54, QImage::Format_RGB32) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(545, 270, picture_.width(), picture_.height());
    connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
    timer_.start(25);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
  }

 private:
  void Step() {
    ++frame_;
    picture_.fill(Qt::white);
    QPainter painter(&picture_);
    for (int bar = 0; bar < 56; ++bar) {
      const int height = (bar * 7 + frame_ * 3) % 52;
      painter.fillRect(bar * 3, picture_.height() - height, 2, height, Qt::blue);
    }
    update();
  }

  QImage picture_;
  QTimer timer_;
  int frame_ = 0;
};

bool PictureHasBars(const kalvora::SpectrumDisplay& spectrum) {
  const QImage& picture = spectrum.Picture();
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixel(x, y) != kalvora::kSpectrumBackground &&
          picture.pixel(x, y) != kalvora::kSpectrumCap)
        return true;
  return false;
}

int BareWindow(int argc, char** argv, int seconds, bool animated) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(740, 480);
  std::unique_ptr<Animated> picture;
  if (animated) picture = std::make_unique<Animated>(&window);
  window.show();
  kalvora::test::PumpFor(1s);
  std::printf("%.3f\n", CoreShare(seconds * 1000).process);
  return 0;
}

int Program(int argc, char** argv, int seconds, bool nullOutput) {
  kalvora::KalvoraApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  kalvora::test::DemoService service;
  if (nullOutput) kalvora::SetAudioOutputFactory([] { return kalvora::MakeNullOutput(); });
  kalvora::test::HarnessOptions options;
  options.hostPort = service.hostPort();
  kalvora::test::AppHarness harness(options);
  harness.Start();
  kalvora::TMainForm& form = harness.main();
  // Whatever start-up left behind settles first.
  kalvora::test::PumpFor(2s);
  const double idle = CoreShare(seconds * 1000).process;

  // One track a little longer than the measurement.
  kalvora::TMusic& slot = form.State.MusicTable[0];
  slot.Url = service.url("/long/" + std::to_string(seconds + 15) + ".mp3");
  slot.Name = "Bench - Long tone";
  slot.Length = seconds + 15;
  form.State.MusicCount = 1;
  auto* row = new QTreeWidgetItem({QString::fromStdString(slot.Name)});
  kalvora::TMainForm::SetRowImage(row, 2);
  form.MusicView->addTopLevelItem(row);
  form.Player_->Play(0);
  kalvora::AudioEngine& engine = *form.Player_->Engine();
  if (engine.ChannelIsActive(form.Player_->MusicStream()) != kalvora::ChannelActive::Playing) {
    std::fprintf(stderr, "the track did not start\n");
    return 1;
  }
  kalvora::test::PumpUntil([&] { return PictureHasBars(*form.Spectrum); }, 5s);
  const Share playing = CoreShare(seconds * 1000);
  const bool ok =
      PictureHasBars(*form.Spectrum) &&
      engine.ChannelIsActive(form.Player_->MusicStream()) == kalvora::ChannelActive::Playing;
  if (!ok) std::fprintf(stderr, "the track or the spectrum stopped\n");
  std::printf("%.3f %.3f %.3f\n", idle, playing.process, playing.window);
  return ok ? 0 : 1;
}

// A process started for the run, ended (and waited for) with the run.
class Helper {
 public:
  explicit Helper(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, argv[0], &quiet, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&quiet);
  }
  ~Helper() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
};

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "";
  size_t at = 0;
  while (at <= rest.size()) {
    const size_t end = std::min(rest.find(':', at), rest.size());
    if (access((rest.substr(at, end - at) + "/" + name).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

// User and system time a running process has used so far, in seconds.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t name = text.rfind(')');
  if (name == std::string::npos) return -1;
  std::istringstream fields(text.substr(name + 2));
  std::string field;
  double ticks = 0;
  // utime and stime are the 12th and 13th fields after the name.
  for (int i = 1; i <= 13 && fields >> field; ++i)
    if (i >= 12) ticks += std::stod(field);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// `mpg123` streaming `url` into the sound server: its share of one core
// over `seconds`, once its start is behind it; -1 when it cannot run.
double PeerPlayerShare(const std::string& url, int seconds) {
  if (!OnPath("mpg123")) return -1;
  Helper player({"mpg123", "-q", "-o", "pulse", url});
  if (player.pid() <= 0) return -1;
  std::this_thread::sleep_for(2s);
  const double before = ProcessCpuSeconds(player.pid());
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double after = ProcessCpuSeconds(player.pid());
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return before < 0 || after < 0 ? -1 : (after - before) / wall * 100.0;
}

bool WaitForFile(const fs::path& file) {
  for (int i = 0; i < 100; ++i) {
    if (fs::exists(file)) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// Runs this program again with `args`; its standard output.
std::string RunChild(const std::vector<std::string>& args) {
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
  return spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : std::string();
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

int Parent(int seconds) {
  kalvora::test::TempDir dir("kalvora-bench-idle");
  std::unique_ptr<Helper> display, sound;
  std::string screen = "offscreen";
  if (qEnvironmentVariableIsEmpty("DISPLAY") && OnPath("Xvfb")) {
    const std::string number = std::to_string(70 + getpid() % 200);
    display = std::make_unique<Helper>(std::vector<std::string>{
        "Xvfb", ":" + number, "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
    if (WaitForFile("/tmp/.X11-unix/X" + number)) {
      setenv("DISPLAY", (":" + number).c_str(), 1);
      setenv("QT_QPA_PLATFORM", "xcb", 1);
      screen = "Xvfb :" + number;
    } else {
      display.reset();
    }
  } else if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    screen = std::string("X display ") + std::getenv("DISPLAY");
  }
  if (screen == "offscreen") setenv("QT_QPA_PLATFORM", "offscreen", 1);

  std::string output = "the paced null output (no pulseaudio here)";
  bool nullOutput = true;
  if (OnPath("pulseaudio")) {
    const fs::path socket = dir.path() / "pulse.socket";
    sound = std::make_unique<Helper>(std::vector<std::string>{
        "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
        "--load=module-null-sink sink_name=nullsink",
        "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket.string()});
    if (WaitForFile(socket)) {
      setenv("PULSE_SERVER", ("unix:" + socket.string()).c_str(), 1);
      output = "PortAudio into a PulseAudio null sink";
      nullOutput = false;
    } else {
      sound.reset();
    }
  }

  const std::string count = std::to_string(seconds);
  const std::string bare = RunChild({"--bare", count});
  const std::string animated = RunChild({"--bare-animated", count});
  const std::string program = RunChild({nullOutput ? "--program-null" : "--program", count});
  double bareIdle = -1, bareAnimated = -1, idle = -1, playing = -1, window = -1;
  std::sscanf(bare.c_str(), "%lf", &bareIdle);
  std::sscanf(animated.c_str(), "%lf", &bareAnimated);
  std::sscanf(program.c_str(), "%lf %lf %lf", &idle, &playing, &window);
  if (bareIdle < 0 || bareAnimated < 0 || idle < 0 || playing < 0 || window < 0) {
    std::fprintf(stderr, "a measuring process failed\n");
    return 1;
  }
  double player = -1;
  if (!nullOutput) {
    kalvora::test::DemoService service;
    player =
        PeerPlayerShare(service.url("/long/" + std::to_string(seconds + 10) + ".mp3"), seconds);
  }
  auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
  std::printf("idle_cpu over %d s each, windows on %s, sound through %s:\n", seconds,
              screen.c_str(), output.c_str());
  std::printf("  bare Qt widgets window idle     %6.2f %% of one core\n", bareIdle);
  std::printf("  program idle                    %6.2f %%  (target <= 0.1: %s)\n", idle,
              verdict(idle <= 0.1));
  std::printf("  program playing with spectrum   %6.2f %%  (target <= 1.5: %s)\n", playing,
              verdict(playing <= 1.5));
  std::printf("    of it the window thread       %6.2f %%\n", window);
  std::printf("  peers: bare window redrawing a 174x54 picture 40 times a second %.2f %%\n",
              bareAnimated);
  if (player >= 0) {
    std::printf("         mpg123 streaming the same track into the same sink     %.2f %%\n",
                player);
    std::printf("         together %.2f %%: program playing / peers %.2f\n", bareAnimated + player,
                playing / (bareAnimated + player));
  }
  std::printf("  machine load %s\n", LoadAverage().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if ((mode == "--bare" || mode == "--bare-animated") && argc > 2)
    return BareWindow(argc, argv, std::atoi(argv[2]), mode == "--bare-animated");
  if ((mode == "--program" || mode == "--program-null") && argc > 2)
    return Program(argc, argv, std::atoi(argv[2]), mode == "--program-null");
  return Parent(argc > 1 ? std::atoi(argv[1]) : 20);
}
