// The program's processor time (every thread) over a stretch idle and a
// stretch playing a demo track with the spectrum, beside a bare Qt widgets
// window idle, each in a process of its own, in one run. Sound goes straight
// to a PulseAudio server with a null sink started for the run (the program's
// real output path on a desktop, paced by the sound server); without
// pulseaudio on the machine it falls back to the paced null output and says
// so. With no DISPLAY, an Xvfb server is started when there is one, else the
// windows are offscreen. Targets: idle <= 0.1 % of one core, playing <= 1.5 %.
//
// Playing and its peers are measured over three stretches in a row and the
// middle one counts: on a shared machine one stretch of 20 s swung between
// 1.4 and 2.8 % for the same build, while the three of one run mostly agree.
//
// Playing has two peers in the same run, since neither half of it is free
// on any machine: `mpg123` streaming the same track from the same service
// into the same sink, and a bare Qt window redrawing a picture the size of
// the spectrum 40 times a second, as the spectrum does.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/MainForm.h"
#include "base/ui/ErrorHandling.h"
#include "base/ui/ListView.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/Clocks.h"
#include "bench/support/EventLoopProbe.h"
#include "bench/support/LoadAverage.h"
#include "bench/support/Median.h"
#include "bench/support/VirtualDisplay.h"
#include "listen/core/AudioOutput.h"
#include "listen/ui/AudioOutputFactory.h"
#include "listen/ui/Player.h"
#include "listen/ui/PlayerPanel.h"
#include "listen/ui/SpectrumDisplay.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/e2e/support/Controls.h"
#include "tests/support/DemoService.h"
#include "tests/support/EventWait.h"
#include "tests/support/NullSinkSound.h"

namespace {

using namespace std::chrono_literals;
namespace bench = kalvora::bench;

// How many stretches of the given length playing and its peers are
// measured over, one after the other.
constexpr int kStretches = 3;

struct Share {
  double process = 0;  // % of one core, every thread
  double window = 0;   // the window thread's part of it
};

// Share of one core the process used while the event loop ran for `ms`.
Share CoreShare(int ms) {
  const double cpu = bench::ProcessCpuSeconds();
  const double windowCpu = bench::ThreadCpuMs() / 1e3;
  const auto start = std::chrono::steady_clock::now();
  bench::RunLoopFor(std::chrono::milliseconds(ms));
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {(bench::ProcessCpuSeconds() - cpu) / wall * 100.0,
          (bench::ThreadCpuMs() / 1e3 - windowCpu) / wall * 100.0};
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
  for (int i = 0; i < (animated ? kStretches : 1); ++i)
    std::printf("%.3f ", CoreShare(seconds * 1000).process);
  std::printf("\n");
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
  auto& panel = *kalvora::test::Control<kalvora::PlayerPanel>(form, "PlayerPanel");
  kalvora::Player& player = panel.Playing();
  kalvora::TMusic& slot = form.State.MusicTable[0];
  slot.Url = service.url("/long/" + std::to_string(kStretches * seconds + 15) + ".mp3");
  slot.Name = "Bench - Long tone";
  slot.Length = kStretches * seconds + 15;
  form.State.MusicCount = 1;
  auto* row = new QTreeWidgetItem({QString::fromStdString(slot.Name)});
  kalvora::SetRowImage(row, 2);
  kalvora::test::Control<QTreeWidget>(form, "MusicView")->addTopLevelItem(row);
  player.Play(0);
  kalvora::AudioEngine& engine = *player.Engine();
  if (engine.ChannelIsActive(player.MusicStream()) != kalvora::ChannelActive::Playing) {
    std::fprintf(stderr, "the track did not start\n");
    return 1;
  }
  kalvora::test::PumpUntil([&] { return PictureHasBars(panel.Spectrum()); }, 5s);
  std::vector<Share> playing;
  for (int i = 0; i < kStretches; ++i) playing.push_back(CoreShare(seconds * 1000));
  const bool ok = PictureHasBars(panel.Spectrum()) &&
                  engine.ChannelIsActive(player.MusicStream()) == kalvora::ChannelActive::Playing;
  if (!ok) std::fprintf(stderr, "the track or the spectrum stopped\n");
  std::printf("%.3f", idle);
  for (const Share& share : playing) std::printf(" %.3f %.3f", share.process, share.window);
  std::printf("\n");
  return ok ? 0 : 1;
}

// `mpg123` streaming `url` into the sound server: its share of one core
// over each of `stretches` stretches of `seconds`, once its start is behind
// it; nothing when it cannot run.
std::vector<double> PeerPlayerShares(const std::string& url, int seconds, int stretches) {
  if (!kalvora::test::OnPath("mpg123")) return {};
  kalvora::test::BackgroundProcess player({"mpg123", "-q", "-o", "pulse", url});
  if (!player.started()) return {};
  std::this_thread::sleep_for(2s);
  std::vector<double> shares;
  for (int i = 0; i < stretches; ++i) {
    const double before = bench::ProcessCpuSeconds(player.pid());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double after = bench::ProcessCpuSeconds(player.pid());
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (before < 0 || after < 0) return {};
    shares.push_back((after - before) / wall * 100.0);
  }
  return shares;
}

// The numbers a measuring process printed, in order.
std::vector<double> Numbers(const std::string& output) {
  std::vector<double> numbers;
  const char* at = output.c_str();
  char* end = nullptr;
  for (double value = std::strtod(at, &end); end != at; value = std::strtod(at, &end)) {
    numbers.push_back(value);
    at = end;
  }
  return numbers;
}

// "1.62 (1.55 1.62 2.10)": the middle stretch, then all of them.
std::string MiddleOf(const std::vector<double>& shares) {
  auto text = [](double share) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", share);
    return std::string(buffer);
  };
  std::string all;
  for (const double share : shares) all += (all.empty() ? "" : " ") + text(share);
  return text(bench::Median(shares)) + " (" + all + ")";
}

int Parent(int seconds) {
  bench::VirtualDisplay display;
  kalvora::test::NullSinkSound sound;
  const bool nullOutput = !sound.running();
  const std::string output = nullOutput ? "the paced null output (no pulseaudio here)"
                                        : "libpulse into a PulseAudio null sink";

  const std::string count = std::to_string(seconds);
  // A measuring process that failed counts as having measured nothing.
  auto measure = [&](const std::string& mode) {
    const bench::CommandRun run = bench::RunSelf({mode, count});
    return run.exitCode == 0 ? Numbers(run.output) : std::vector<double>();
  };
  const std::vector<double> bare = measure("--bare");
  const std::vector<double> animated = measure("--bare-animated");
  const std::vector<double> program = measure(nullOutput ? "--program-null" : "--program");
  if (bare.size() != 1 || animated.size() != kStretches || program.size() != 1 + 2 * kStretches) {
    std::fprintf(stderr, "a measuring process failed\n");
    return 1;
  }
  std::vector<double> playing, window;
  for (int i = 0; i < kStretches; ++i) {
    playing.push_back(program[1 + 2 * i]);
    window.push_back(program[2 + 2 * i]);
  }
  std::vector<double> player;
  if (!nullOutput) {
    kalvora::test::DemoService service;
    player =
        PeerPlayerShares(service.url("/long/" + std::to_string(kStretches * seconds + 10) + ".mp3"),
                         seconds, kStretches);
  }
  const double idle = program[0], played = bench::Median(playing);
  auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
  std::printf("idle_cpu over %d s each, windows on %s, sound through %s;\n", seconds,
              display.name().c_str(), output.c_str());
  std::printf("playing and its peers: the middle of %d stretches in a row (each of them):\n",
              kStretches);
  std::printf("  bare Qt widgets window idle     %6.2f %% of one core\n", bare[0]);
  std::printf("  program idle                    %6.2f %%  (target <= 0.1: %s)\n", idle,
              verdict(idle <= 0.1));
  std::printf("  program playing with spectrum   %s %%  (target <= 1.5: %s)\n",
              MiddleOf(playing).c_str(), verdict(played <= 1.5));
  std::printf("    of it the window thread       %s %%\n", MiddleOf(window).c_str());
  std::printf("  peers: bare window redrawing a 174x54 picture 40 times a second %s %%\n",
              MiddleOf(animated).c_str());
  if (!player.empty()) {
    const double peers = bench::Median(animated) + bench::Median(player);
    std::printf("         mpg123 streaming the same track into the same sink     %s %%\n",
                MiddleOf(player).c_str());
    std::printf("         together %.2f %%: program playing / peers %.2f\n", peers, played / peers);
  }
  std::printf("  machine load %s\n", bench::LoadAverage().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if ((mode == "--bare" || mode == "--bare-animated") && argc > 2)
      return BareWindow(argc, argv, std::atoi(argv[2]), mode == "--bare-animated");
    if ((mode == "--program" || mode == "--program-null") && argc > 2)
      return Program(argc, argv, std::atoi(argv[2]), mode == "--program-null");
    return Parent(argc > 1 ? std::atoi(argv[1]) : 20);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_idle_cpu: %s\n", e.what());
    return 1;
  }
}
