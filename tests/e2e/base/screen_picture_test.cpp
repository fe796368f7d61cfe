// Pictures put straight on an X display: the screen shows the picture as
// shown, a changed part of it, and still after the window was covered and
// uncovered (Qt then shows its back buffer); from memory shared with the
// server, through the connection where the server has no MIT-SHM, and by
// the ordinary repaint on a display whose pixels differ (16 bits). A
// process opens one display, so each display's case runs in a child of its
// own with an Xvfb of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/ui/ScreenPicture.h"
#include "tests/support/EventWait.h"
#include "tests/support/RunProgram.h"
#include "tests/support/XvfbServer.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;

class PictureBox final : public QWidget {
 public:
  PictureBox(QWidget* parent, const QImage& picture) : QWidget(parent), picture_(picture) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, picture_); }

 private:
  const QImage& picture_;
};

// What the screen shows where `widget` is, read back from the X server.
QImage OnScreen(const QWidget& widget) {
  const QPoint at = widget.mapToGlobal(QPoint());
  return widget.screen()
      ->grabWindow(0, at.x(), at.y(), widget.width(), widget.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

int failures = 0;

void Expect(bool good, const char* what) {
  if (good) return;
  std::printf("FAILED: %s\n", what);
  ++failures;
}

// The child: shows pictures on an Xvfb of `depth` bits, with or without
// MIT-SHM, and reports.
int ShowOnDepth(int argc, char** argv, int depth, bool sharedMemory) {
  const test::XvfbServer server(640, 480, depth,
                                sharedMemory ? std::vector<std::string>{}
                                             : std::vector<std::string>{"-extension", "MIT-SHM"});
  if (!server.started()) {
    std::printf("Xvfb did not start\n");
    return 2;
  }
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QApplication app(argc, argv);

  // Colours a 16-bit display keeps exactly.
  QImage picture(174, 54, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QWidget window;
  window.setGeometry(100, 100, 300, 200);
  PictureBox box(&window, picture);
  box.setGeometry(40, 30, picture.width(), picture.height());
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) {
    std::printf("the window was not shown\n");
    return 2;
  }
  test::PumpFor(200ms);
  ScreenPicture screen(&box);

  picture.fill(Qt::red);
  screen.Show(picture, picture.rect());
  test::PumpFor(200ms);
  Expect(OnScreen(box) == picture, "the whole picture on the screen");

  // A part changed.
  for (int y = 10; y < 20; ++y)
    for (int x = 60; x < 80; ++x) picture.setPixel(x, y, qRgb(0, 0, 255));
  screen.Show(picture, QRect(60, 10, 20, 10));
  test::PumpFor(200ms);
  Expect(OnScreen(box) == picture, "the changed part on the screen");

  // Uncovered, the window shows its back buffer again.
  picture.fill(Qt::green);
  screen.Show(picture, picture.rect());
  QWidget cover(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
  cover.setGeometry(window.geometry());
  cover.show();
  Expect(QTest::qWaitForWindowExposed(&cover), "the cover shown");
  test::PumpFor(200ms);
  Expect(OnScreen(box) != picture, "the picture covered");
  cover.hide();
  test::PumpFor(300ms);
  Expect(OnScreen(box) == picture, "the picture after the window was uncovered");

  std::printf("direct=%d shared=%d\n", screen.Direct() ? 1 : 0, screen.Shared() ? 1 : 0);
  return failures == 0 ? 0 : 1;
}

TEST(ScreenPicture, ShowsThePictureOnTheDisplayAndAfterTheWindowIsUncovered) {
  const struct {
    std::vector<std::string> display;
    const char* path;
  } cases[] = {
      {{"24"}, "direct=1 shared=1"},
      {{"24", "--no-shm"}, "direct=1 shared=0"},
      {{"16"}, "direct=0 shared=0"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> command{"/proc/self/exe", "--on-depth"};
    command.insert(command.end(), c.display.begin(), c.display.end());
    SCOPED_TRACE(c.path);
    const test::ProgramResult run = test::runProgram(command);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(c.path), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace kalvora

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--on-depth") == 0) {
    const bool sharedMemory = !(argc == 4 && std::strcmp(argv[3], "--no-shm") == 0);
    return kalvora::ShowOnDepth(argc, argv, std::atoi(argv[2]), sharedMemory);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
