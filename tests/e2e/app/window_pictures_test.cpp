// The parts of the main window it paints itself: the lists' grid and
// selection, the stream's loading gauge, the status bar's frames, and the
// seek bar's repaints as the track moves on.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QRegion>
#include <QSlider>
#include <QStatusBar>
#include <QTreeWidget>
#include <climits>
#include <string>
#include <vector>

#include "app/ui/MainForm.h"
#include "listen/ui/FlatGauge.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/e2e/support/Controls.h"
#include "tests/support/EventWait.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;

using test::AppHarness;

constexpr QRgb kGrid = 0xffd0d0d0;
constexpr QRgb kGaugeBorder = 0xff808080;
constexpr QRgb kStatusFrame = 0xffa8a8a8;

// The main window on the screen with nothing holding the keyboard in a list,
// so that no focus frame is drawn over the cells.
TMainForm& Shown(AppHarness& app) {
  TMainForm& form = app.main();
  test::Control<QTreeWidget>(form, "DownloadView")->setVisible(true);
  form.show();
  form.setFocus();
  test::PumpFor(30ms);
  return form;
}

// The places along an edge where `picture` is not `colour`, as "x,y" text.
std::vector<std::string> Off(const QImage& picture, QPoint from, QPoint to, QRgb colour) {
  std::vector<std::string> off;
  const QPoint step(from.x() == to.x() ? 0 : 1, from.y() == to.y() ? 0 : 1);
  for (QPoint at = from;; at += step) {
    if (picture.pixel(at) != colour)
      off.push_back(std::to_string(at.x()) + "," + std::to_string(at.y()));
    if (at == to) break;
  }
  return off;
}

// The union of the regions a widget is asked to paint while this lives.
class PaintedRegion final : public QObject {
 public:
  explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
  QRegion region;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

// Runs the event loop until `widget` has gone 30 ms without painting; what it
// painted meanwhile.
QRegion PaintsUntilQuiet(QWidget* widget) {
  QRegion all;
  for (int round = 0; round < 100; ++round) {
    PaintedRegion painted(widget);
    test::PumpFor(30ms);
    if (painted.region.isEmpty()) break;
    all += painted.region;
  }
  return all;
}

TEST(WindowPictures, ListCellsHaveGridLinesAndTheSelectedRowIsFilled) {
  struct Case {
    const char* list;
    std::vector<QStringList> rows;
    int selected;
  };
  const Case cases[] = {
      {"MusicView",
       {{QStringLiteral("Кино"), QStringLiteral("4:45"), QStringLiteral("9 Мб"),
         QStringLiteral("320")},
        {QStringLiteral("Aria"), QStringLiteral("5:02"), QStringLiteral("7 Мб"),
         QStringLiteral("256")},
        {QStringLiteral("Queen"), QStringLiteral("5:55"), QStringLiteral("13 Мб"),
         QStringLiteral("320")}},
       1},
      {"DownloadView",
       {{QStringLiteral("Сплин"), QStringLiteral("5%")},
        {QStringLiteral("Кино"), QStringLiteral("Ошибка")}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    AppHarness app;
    TMainForm& form = app.main();
    auto* list = form.findChild<QTreeWidget*>(QString::fromLatin1(c.list));
    ASSERT_NE(list, nullptr);
    for (const QStringList& row : c.rows) list->addTopLevelItem(new QTreeWidgetItem(row));
    list->setCurrentItem(list->topLevelItem(c.selected));
    Shown(app);
    const QImage picture = list->viewport()->grab().toImage();
    const QRgb base = list->palette().color(QPalette::Base).rgb();
    const QRgb highlight = list->palette().color(QPalette::Highlight).rgb();
    ASSERT_NE(base, highlight);

    for (int row = 0; row < list->topLevelItemCount(); ++row) {
      for (int column = 0; column < list->columnCount(); ++column) {
        SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(column));
        const QRect cell = list->visualRect(list->model()->index(row, column));
        ASSERT_FALSE(cell.isEmpty());
        EXPECT_EQ(Off(picture, cell.topRight(), cell.bottomRight(), kGrid),
                  std::vector<std::string>());
        EXPECT_EQ(Off(picture, cell.bottomLeft(), cell.bottomRight(), kGrid),
                  std::vector<std::string>());
        // The cell's top right corner inside the lines holds no text: the
        // row's fill shows there.
        EXPECT_EQ(picture.pixel(cell.topRight() + QPoint(-2, 1)),
                  row == c.selected ? highlight : base);
      }
    }
  }
}

TEST(WindowPictures, GaugeIsBorderedWhiteFilledBlackAsFarAsTheValue) {
  // Filled widths as the bar has always shown them, the share cut to whole
  // pixels: 93 of 716 fills 92 of its 716 inner pixels.
  struct Case {
    int maximum;
    int value;
    int filled;
  };
  const Case cases[] = {
      {716, 0, 0}, {716, 93, 92}, {716, 716, 716}, {3, 1, 238}, {1000, 989, 708}, {7, 4, 409},
  };
  AppHarness app;
  TMainForm& form = Shown(app);
  // The loading timer would set the gauge's value and hide it.
  test::Control<QTimer>(form, "OnlineLoad")->stop();
  QProgressBar* gauge = test::Control<QProgressBar>(form, "OnlineLoadGauge");
  gauge->setVisible(true);
  ASSERT_EQ(gauge->size(), QSize(718, 11));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.maximum));
    gauge->setRange(0, c.maximum);
    gauge->setValue(c.value);
    const QImage picture = gauge->grab().toImage();
    const QRect whole = gauge->rect();
    EXPECT_EQ(Off(picture, whole.topLeft(), whole.topRight(), kGaugeBorder),
              std::vector<std::string>());
    EXPECT_EQ(Off(picture, whole.bottomLeft(), whole.bottomRight(), kGaugeBorder),
              std::vector<std::string>());
    EXPECT_EQ(Off(picture, whole.topLeft(), whole.bottomLeft(), kGaugeBorder),
              std::vector<std::string>());
    EXPECT_EQ(Off(picture, whole.topRight(), whole.bottomRight(), kGaugeBorder),
              std::vector<std::string>());
    for (int y = 1; y <= 9; ++y) {
      if (c.filled > 0) {
        EXPECT_EQ(Off(picture, QPoint(1, y), QPoint(c.filled, y), 0xff000000),
                  std::vector<std::string>());
      }
      if (c.filled < 716) {
        EXPECT_EQ(Off(picture, QPoint(c.filled + 1, y), QPoint(716, y), 0xffffffff),
                  std::vector<std::string>());
      }
    }
  }
}

TEST(WindowPictures, GaugeFillStaysWithinTheBarWhateverTheRange) {
  struct Case {
    const char* what;
    int minimum, maximum, value;
    int filled;
  };
  const Case cases[] = {
      {"empty range", 0, 0, 0, 0},
      {"below the range", 10, 20, 5, 0},
      {"past the range", 0, 100, 150, 716},
      {"range off zero", 100, 200, 150, 358},
      {"range near the int limits", INT_MIN, INT_MAX, 0, 358},
      {"a value near the top of a wide range", 0, INT_MAX, INT_MAX - 1, 715},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FlatGauge::FilledWidth(716, c.minimum, c.maximum, c.value), c.filled);
  }
}

TEST(WindowPictures, SeekBarRepaintsWhatItsHandleCrossedAndNothingWhileItStays) {
  struct Case {
    const char* what;
    int maximum, from, to;
    bool focused;
  };
  const Case cases[] = {
      {"a step of a long track, the handle on the same pixels", 20000, 5000, 5001, false},
      {"a step of a short track", 1000, 300, 302, false},
      {"a seek back", 1000, 900, 100, false},
      {"to the end", 1000, 990, 1000, false},
      {"away from the start", 1000, 0, 3, false},
      {"with the keyboard's focus", 1000, 300, 310, true},
  };
  AppHarness app;
  TMainForm& form = Shown(app);
  // The loading gauge lies over the bar's lower edge until the loading
  // timer's first tick hides it, which repaints what was beneath.
  ASSERT_TRUE(test::PumpUntil(
      [&] { return !test::Control<QProgressBar>(form, "OnlineLoadGauge")->isVisible(); }, 5s));
  QSlider* bar = test::Control<QSlider>(form, "MusicProgress");
  bar->setEnabled(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bar->setRange(0, c.maximum);
    bar->setValue(c.from);
    if (c.focused) {
      bar->setFocus();
    } else {
      form.setFocus();
    }
    PaintsUntilQuiet(bar);
    const QImage before = bar->grab().toImage();
    bar->setValue(c.to);
    const QRegion region = PaintsUntilQuiet(bar);
    const QImage after = bar->grab().toImage();

    // Every pixel that changed was repainted; the rest of the bar was not.
    std::vector<std::string> stale;
    QRect changed;
    for (int y = 0; y < after.height(); ++y) {
      for (int x = 0; x < after.width(); ++x) {
        if (before.pixel(x, y) == after.pixel(x, y)) continue;
        changed |= QRect(x, y, 1, 1);
        if (!region.contains(QPoint(x, y)))
          stale.push_back(std::to_string(x) + "," + std::to_string(y));
      }
    }
    EXPECT_EQ(stale, std::vector<std::string>());
    if (changed.isNull()) {
      EXPECT_TRUE(region.isEmpty()) << region.boundingRect().width() << " pixels wide";
    } else {
      // A strip around what changed, with some room either side; the whole
      // bar is 718 pixels wide.
      EXPECT_LE(region.boundingRect().width(), changed.width() + 32);
    }
  }
}

TEST(WindowPictures, StatusBarItemsSitInSquareGreyFrames) {
  AppHarness app;
  TMainForm& form = Shown(app);
  test::Control<QLabel>(form, "StatusPanel1")->setText(QStringLiteral("Кино - Группа крови"));
  test::PumpFor(20ms);
  const QImage picture = test::Control<QStatusBar>(form, "StatusBar")->grab().toImage();
  for (QLabel* panel :
       {test::Control<QLabel>(form, "StatusPanel0"), test::Control<QLabel>(form, "StatusPanel1")}) {
    SCOPED_TRACE(panel->objectName().toStdString());
    const QRect frame = panel->geometry().adjusted(-2, -1, 2, 1);
    ASSERT_TRUE(picture.rect().contains(frame));
    EXPECT_EQ(Off(picture, frame.topLeft(), frame.topRight(), kStatusFrame),
              std::vector<std::string>());
    EXPECT_EQ(Off(picture, frame.bottomLeft(), frame.bottomRight(), kStatusFrame),
              std::vector<std::string>());
    EXPECT_EQ(Off(picture, frame.topLeft(), frame.bottomLeft(), kStatusFrame),
              std::vector<std::string>());
    EXPECT_EQ(Off(picture, frame.topRight(), frame.bottomRight(), kStatusFrame),
              std::vector<std::string>());
    // Square corners: the frame's corner pixel is drawn, the one inside it
    // is the bar's background.
    EXPECT_NE(picture.pixel(frame.topLeft() + QPoint(1, 1)), kStatusFrame);
  }
}

}  // namespace
}  // namespace kalvora
