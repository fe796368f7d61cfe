// The program's processor time while a track plays with the spectrum
// running, against the same program sitting idle: the real windows
// (offscreen), the real event loop, the engine on the paced null output, the
// track streamed from the demo service. Prints both shares of one core.
#include <sys/resource.h>

#include <QEventLoop>
#include <QTimer>
#include <QTreeWidgetItem>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/ui/MainForm.h"
#include "base/ui/ErrorHandling.h"
#include "listen/core/AudioOutput.h"
#include "listen/ui/AudioOutputFactory.h"
#include "listen/ui/Player.h"
#include "listen/ui/SpectrumDisplay.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/support/DemoService.h"
#include "tests/support/EventWait.h"

namespace {

using namespace std::chrono_literals;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Share of one core the whole process (every thread) used while the event
// loop ran for `ms`.
double CoreShare(int ms) {
  const double cpu = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return (CpuSeconds() - cpu) / wall * 100.0;
}

bool PictureHasBars(const kalvora::SpectrumDisplay& spectrum) {
  const QImage& picture = spectrum.Picture();
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixel(x, y) != kalvora::kSpectrumBackground &&
          picture.pixel(x, y) != kalvora::kSpectrumCap)
        return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  kalvora::KalvoraApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);

  kalvora::test::DemoService service;
  kalvora::SetAudioOutputFactory([] { return kalvora::MakeNullOutput(); });
  kalvora::test::HarnessOptions options;
  options.hostPort = service.hostPort();
  kalvora::test::AppHarness harness(options);
  harness.Start();
  kalvora::TMainForm& form = harness.main();

  const double idle = CoreShare(seconds * 1000);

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

  const double playing = CoreShare(seconds * 1000);
  const bool bars = PictureHasBars(*form.Spectrum);
  const bool stillPlaying =
      engine.ChannelIsActive(form.Player_->MusicStream()) == kalvora::ChannelActive::Playing;

  std::printf(
      "play_cpu over %d s: idle %.2f %%, playing with spectrum %.2f %% of one core, "
      "difference %.2f %% (target <= 5 %% while playing)%s\n",
      seconds, idle, playing, playing - idle,
      bars && stillPlaying ? "" : " [track or spectrum stopped!]");
  return bars && stillPlaying ? 0 : 1;
}
