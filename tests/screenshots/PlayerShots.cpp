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
#include "tests/e2e/support/Controls.h"
#include "tests/screenshots/Scenario.h"
#include "tests/support/EventWait.h"

namespace kalvora::shots {
namespace {

using namespace std::chrono_literals;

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
  if (!test::PumpUntil(
          [&] {
            return !test::SearchRoom(form).Driver().Scanning() &&
                   test::Control<QTreeWidget>(form, "MusicView")->topLevelItemCount() == 24;
          },
          20s))
    throw std::runtime_error("the search gave no rows");
  test::Control<QTreeWidget>(form, "MusicView")
      ->setCurrentItem(test::Control<QTreeWidget>(form, "MusicView")->topLevelItem(3));
  QTest::mouseClick(test::Control<QToolButton>(form, "Playbutton"), Qt::LeftButton);
  // A few seconds in, with the bars well up.
  test::PumpFor(3500ms);
  if (!test::PumpUntil([&] { return BarPixels(test::PlayerRoom(form).Spectrum().Picture()) > 600; },
                       5s))
    throw std::runtime_error("the spectrum shows no bars");
  form.activateWindow();
  test::PumpFor(200ms);
  context.Save(&form, QStringLiteral("main-playing"));
});

}  // namespace
}  // namespace kalvora::shots
