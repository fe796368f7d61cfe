// The main window while a track plays: the current row marked, the name in
// the status bar, the time label moving and the spectrum showing bars.
#include <QTest>
#include <stdexcept>

#include "app/ui/MainForm.h"
#include "listen/core/AudioOutput.h"
#include "listen/core/SpectrumFrame.h"
#include "listen/ui/AudioOutputFactory.h"
#include "listen/ui/SpectrumDisplay.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/screenshots/Scenario.h"

namespace kalvora::shots {
namespace {

int BarPixels(const QImage& picture) {
  int bars = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixel(x, y) != kSpectrumBackground && picture.pixel(x, y) != kSpectrumCap) ++bars;
  return bars;
}

const Register playing("main-playing", [](ShotContext& context) {
  SetAudioOutputFactory([] { return MakeNullOutput(); });
  struct Restore {
    ~Restore() { SetAudioOutputFactory(nullptr); }
  } restore;
  test::HarnessOptions options;
  options.hostPort = context.demoHostPort;
  test::AppHarness app(options);
  app.Start();
  TMainForm& form = app.main();
  app.Search(QStringLiteral("n:24/distinct"));
  if (!test::AppHarness::WaitFor(
          [&] { return !form.State.Scanning && form.MusicView->topLevelItemCount() == 24; }, 20000))
    throw std::runtime_error("the search gave no rows");
  form.MusicView->setCurrentItem(form.MusicView->topLevelItem(3));
  QTest::mouseClick(form.Playbutton, Qt::LeftButton);
  // A few seconds in, with the bars well up.
  test::AppHarness::WaitFor([&] { return false; }, 3500);
  if (!test::AppHarness::WaitFor([&] { return BarPixels(form.Spectrum->Picture()) > 600; }, 5000))
    throw std::runtime_error("the spectrum shows no bars");
  form.activateWindow();
  test::AppHarness::Pump(200);
  context.Save(&form, QStringLiteral("main-playing"));
});

}  // namespace
}  // namespace kalvora::shots
