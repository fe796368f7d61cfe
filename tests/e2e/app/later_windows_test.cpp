// The windows no one sees at start (about, settings, error report, update):
// made after the main window's first picture, before its start-up steps,
// or at once by whatever reaches one of them earlier.
#include <gtest/gtest.h>

#include <QEvent>
#include <functional>
#include <stdexcept>
#include <string>

#include "app/ui/AboutForm.h"
#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "app/ui/SettingsForm.h"
#include "base/ui/ErrorHandling.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/e2e/support/Controls.h"
#include "tests/e2e/upkeep/UpkeepWatch.h"
#include "tests/support/EventWait.h"
#include "upkeep/ui/AutoUpdateForm.h"
#include "upkeep/ui/ErrorForm.h"

namespace kalvora {
namespace {

using test::AppHarness;
using test::HarnessOptions;

bool AnyLaterWindow() {
  return test::Windows().about || test::Windows().settings || test::Windows().error ||
         test::Windows().update;
}
bool AllLaterWindows() {
  return test::Windows().about && test::Windows().settings && test::Windows().error &&
         test::Windows().update;
}

// What holds when the main window is first painted.
class FirstPaint final : public QObject {
 public:
  bool seen = false;
  bool anyLaterWindow = true;
  int height = 0;
  bool errorHandler = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen) {
      seen = true;
      anyLaterWindow = AnyLaterWindow();
      height = static_cast<TMainForm*>(watched)->OuterHeight();
      errorHandler = HasApplicationErrorHandler();
    }
    return false;
  }
};

TEST(LaterWindows, NoneIsMadeForTheFirstPictureAndAllBeforeTheStartUpSteps) {
  HarnessOptions options;
  options.settings = {{"hide", "0"}, {"next", "1"}};
  AppHarness app(options);  // no service: the start-up ends with a failed log-in
  FirstPaint firstPaint;
  app.main().installEventFilter(&firstPaint);
  bool allMade = false;
  bool paintedBefore = false;
  bool startUpStepsRanBefore = true;
  app.onWindowsCreated = [&] {
    allMade = AllLaterWindows();
    paintedBefore = firstPaint.seen;
    startUpStepsRanBefore = app.main().Shown();
  };
  app.Start();

  // The first picture has the settings in force (the download list's
  // height) and the error handler, but none of the later windows.
  ASSERT_TRUE(firstPaint.seen);
  EXPECT_FALSE(firstPaint.anyLaterWindow);
  EXPECT_EQ(firstPaint.height, 665);
  EXPECT_TRUE(firstPaint.errorHandler);
  EXPECT_TRUE(allMade);
  EXPECT_TRUE(paintedBefore);
  EXPECT_FALSE(startUpStepsRanBefore);
  // The settings window, made later, shows the settings read at start.
  EXPECT_TRUE(test::Windows().settings->NextAtEndBox->isChecked());
  EXPECT_FALSE(test::Windows().settings->HideLoadWinBox->isChecked());
}

TEST(LaterWindows, WhatReachesOneBeforeTheStartUpStepsMakesThem) {
  struct Case {
    const char* what;
    std::function<void(AppHarness&)> reach;
    // What the person sees of the window that was reached.
    std::function<bool(const AppHarness&)> shown;
  };
  const Case cases[] = {
      {"the about button",
       [](AppHarness& app) {
         test::When([] { return test::Windows().about && test::Windows().about->isVisible(); },
                    [] { test::Windows().about->close(); });
         test::Control<QPushButton>(app.main(), "AboutBtn")->click();
       },
       [](const AppHarness&) { return test::Windows().about != nullptr; }},
      {"the settings button",
       [](AppHarness& app) {
         test::When(
             [] { return test::Windows().settings && test::Windows().settings->isVisible(); },
             [] { test::Windows().settings->reject(); });
         test::Control<QPushButton>(app.main(), "SettingBtn")->click();
       },
       [](const AppHarness&) {
         return test::Windows().settings != nullptr &&
                test::Windows().settings->NextAtEndBox->isChecked();
       }},
      {"an error",
       [](AppHarness&) { HandleException(std::make_exception_ptr(std::runtime_error("early"))); },
       // The harness answers the report window: its caption counts as a
       // message, and leaving it would end the program.
       [](const AppHarness& app) {
         return app.messages.size() == 1 &&
                app.messages[0].caption == QStringLiteral("Произошла ошибка") && app.programEnded;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HarnessOptions options;
    options.settings = {{"next", "1"}};
    AppHarness app(options);
    // As the program starts, short of showing the main window.
    test::Windows().CreateAfterMain();
    ASSERT_FALSE(AnyLaterWindow());
    c.reach(app);
    EXPECT_TRUE(c.shown(app));
    EXPECT_TRUE(AllLaterWindows());
  }
}

TEST(LaterWindows, ClosingBeforeTheyAreMadeStillSavesTheSettings) {
  AppHarness app;
  test::Windows().CreateAfterMain();
  test::Control<QSlider>(app.main(), "VolumeTrackBar")->setValue(40);
  app.main().close();
  EXPECT_TRUE(app.mainClosed());
  EXPECT_EQ(test::ReadFile(app.settingsFile()), app.SettingsFileText({{"volume", "40"}}));
  EXPECT_FALSE(AnyLaterWindow());
}

}  // namespace
}  // namespace kalvora
