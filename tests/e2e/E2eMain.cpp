// Entry of the window tests: one application object, offscreen unless a
// display was chosen explicitly.
#include <gtest/gtest.h>

#include "base/ui/ErrorHandling.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  kalvora::KalvoraApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
