// The program's processor time (every thread) over a stretch idle and a
// stretch playing a demo track with the spectrum, beside a bare Qt widgets
// window idle, each in a process of its own, in one run. Sound goes straight
// to a PulseAudio server with a null sink started for the run (the program's
// real output path on a desktop, paced by the sound server); without
// pulseaudio on the machine it falls back to the paced null output and says
// so. With no DISPLAY, an Xvfb server is started when there is one, else the
// windows are offscreen. Targets: idle <= 0.1 % of one core, playing <= 1.5 %.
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
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/MainForm.h"
#include "base/ui/ErrorHandling.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/Clocks.h"
#include "bench/support/EventLoopProbe.h"
#include "bench/support/LoadAverage.h"
#include "bench/support/VirtualDisplay.h"
#include "listen/core/AudioOutput.h"
#include "listen/ui/AudioOutputFactory.h"
#include "listen/ui/Player.h"
#include "listen/ui/SpectrumDisplay.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/support/DemoService.h"
#include "tests/support/EventWait.h"
#include "tests/support/NullSinkSound.h"

namespace {

using namespace std::chrono_literals;
namespace bench = kalvora::bench;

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

// `mpg123` streaming `url` into the sound server: its share of one core
// over `seconds`, once its start is behind it; -1 when it cannot run.
double PeerPlayerShare(const std::string& url, int seconds) {
  if (!kalvora::test::OnPath("mpg123")) return -1;
  kalvora::test::BackgroundProcess player({"mpg123", "-q", "-o", "pulse", url});
  if (!player.started()) return -1;
  std::this_thread::sleep_for(2s);
  const double before = bench::ProcessCpuSeconds(player.pid());
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double after = bench::ProcessCpuSeconds(player.pid());
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return before < 0 || after < 0 ? -1 : (after - before) / wall * 100.0;
}

int Parent(int seconds) {
  bench::VirtualDisplay display;
  kalvora::test::NullSinkSound sound;
  const bool nullOutput = !sound.running();
  const std::string output = nullOutput ? "the paced null output (no pulseaudio here)"
                                        : "libpulse into a PulseAudio null sink";

  const std::string count = std::to_string(seconds);
  const std::string bare = bench::RunSelf({"--bare", count}).output;
  const std::string animated = bench::RunSelf({"--bare-animated", count}).output;
  const std::string program =
      bench::RunSelf({nullOutput ? "--program-null" : "--program", count}).output;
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
              display.name().c_str(), output.c_str());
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
  std::printf("  machine load %s\n", bench::LoadAverage().c_str());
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
