#pragma once
// Helpers of the settings and history window tests, which run without a
// music service: the log-in at start-up fails at once, so the start is
// over as soon as the main window's first showing has run.
#include <QLineEdit>
#include <QTest>

#include "app/ui/AboutForm.h"
#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "app/ui/SettingsForm.h"
#include "base/ui/ErrorHandling.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/support/EnvOverride.h"
#include "upkeep/ui/AutoUpdateForm.h"
#include "upkeep/ui/ErrorForm.h"

namespace kalvora::test {

// Creates the windows in the program's order, shows the main window and
// waits until its first showing has ended (with the failed log-in).
inline void StartUntilShown(AppHarness& app) { app.Start(); }

}  // namespace kalvora::test
