// The main window's layout rules: growing and shrinking around the download
// list, column balancing, fixed column dividers, the about window.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <filesystem>
#include <vector>

#include "app/ui/AboutForm.h"
#include "app/ui/ConnectionForm.h"
#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "base/ui/ListView.h"
#include "base/ui/MessageBoxes.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/e2e/support/Controls.h"
#include "tests/support/DemoService.h"
#include "tests/support/EventWait.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;

using test::AppHarness;

// Drops the events of one type sent to the objects it watches.
class EventSwallower final : public QObject {
 public:
  explicit EventSwallower(QEvent::Type type) : type_(type) {}
  bool eventFilter(QObject*, QEvent* event) override { return event->type() == type_; }

 private:
  QEvent::Type type_;
};

// No service: these tests never get as far as a log-in.
TMainForm& Form(AppHarness& app) { return app.main(); }

TEST(MainWindow, ShowHideGrowsAndShrinksOnlyBetween480And640) {
  AppHarness app;
  TMainForm& form = Form(app);
  form.SetOuterHeight(480);
  test::Control<QTreeWidget>(form, "DownloadView")->setVisible(false);

  form.ShowHide();
  EXPECT_EQ(form.OuterHeight(), 640);
  EXPECT_FALSE(test::Control<QTreeWidget>(form, "DownloadView")->isHidden());
  // The client area is the design's, the status bar right under the list.
  EXPECT_EQ(form.height(), 612);

  // Rows still listed: stays expanded.
  test::Control<QTreeWidget>(form, "DownloadView")
      ->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("a"), QStringLiteral("b")}));
  form.ShowHide();
  EXPECT_EQ(form.OuterHeight(), 640);

  test::Control<QTreeWidget>(form, "DownloadView")->clear();
  form.ShowHide();
  EXPECT_EQ(form.OuterHeight(), 480);
  EXPECT_TRUE(test::Control<QTreeWidget>(form, "DownloadView")->isHidden());
  EXPECT_EQ(form.height(), 452);

  form.SetOuterHeight(665);
  test::Control<QTreeWidget>(form, "DownloadView")->setVisible(true);
  form.ShowHide();
  EXPECT_EQ(form.OuterHeight(), 665);
  EXPECT_FALSE(test::Control<QTreeWidget>(form, "DownloadView")->isHidden());
}

TEST(MainWindow, ColumnBalanceFollowsTheScrollBar) {
  // Rows of this style are 19 px high here, not the 17 px the counts of 18
  // and 8 rows were made for: 16 result rows already need the scroll bar.
  struct Case {
    const char* list;
    int size;
    std::vector<int> counts;
  };
  const Case cases[] = {
      {"MusicView", 365, {0, 15, 16, 17, 18, 40, 16, 3}},
      {"DownloadView", 500, {0, 6, 7, 8, 9, 7, 0}},
  };
  test::HarnessOptions options;
  options.settings = {{"hide", "0"}};
  AppHarness app(options);
  TMainForm& form = Form(app);
  form.show();
  for (const Case& c : cases) {
    QTreeWidget* list = test::Control<QTreeWidget>(form, c.list);
    for (int count : c.counts) {
      while (list->topLevelItemCount() < count)
        list->addTopLevelItem(new QTreeWidgetItem(
            {QStringLiteral("Исполнитель - Название"), QStringLiteral("224 Kb/s")}));
      while (list->topLevelItemCount() > count) delete list->takeTopLevelItem(0);
      test::PumpFor(20ms);
      const bool scrolls = list->verticalScrollBar()->isVisible();
      int total = 0;
      for (int column = 0; column < list->columnCount(); ++column)
        total += list->columnWidth(column);
      // Every column in view, the last one whole.
      EXPECT_LE(total, list->viewport()->width()) << c.list << " " << count;
      EXPECT_EQ(list->columnWidth(0), scrolls ? c.size - 17 : c.size) << c.list << " " << count;
    }
  }
}

// What the pointer resting on `widget` at `at` brings up, as the window
// system's hover does: the tooltip's text, empty for none.
QString TipAt(QWidget* widget, QPoint at) {
  // A tip goes a moment after it is told to.
  QToolTip::hideText();
  test::PumpUntil([] { return !QToolTip::isVisible(); }, 2s);
  QHelpEvent hover(QEvent::ToolTip, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &hover);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST(MainWindow, TooltipsSayWhatTheScreenCannot) {
  AppHarness app;
  TMainForm& form = Form(app);
  form.show();
  test::PumpFor(50ms);
  // Column heads that show only a picture.
  QHeaderView* header = test::Control<QTreeWidget>(form, "MusicView")->header();
  const QPoint duration(header->sectionViewportPosition(1) + 10, header->height() / 2);
  EXPECT_EQ(TipAt(header->viewport(), duration), QStringLiteral("Длительность"));

  // Texts cut by their place show whole; those that fit show nothing more.
  const QString longName = QStringLiteral("Очень длинное имя исполнителя - ") + QString(60, u'я');
  const QString shortName = QStringLiteral("Кино - Звезда");
  QLabel* panel = test::Control<QLabel>(form, "StatusPanel1");
  panel->setText(longName);
  EXPECT_EQ(TipAt(panel, panel->rect().center()), longName);
  panel->setText(shortName);
  EXPECT_EQ(TipAt(panel, panel->rect().center()), QString());

  QTreeWidget* list = test::Control<QTreeWidget>(form, "MusicView");
  list->addTopLevelItem(new QTreeWidgetItem({longName, QStringLiteral("3:20")}));
  list->addTopLevelItem(new QTreeWidgetItem({shortName, QStringLiteral("3:20")}));
  test::PumpFor(20ms);
  for (int row : {0, 1}) {
    const QRect cell = list->visualItemRect(list->topLevelItem(row));
    const QString tip = TipAt(list->viewport(), QPoint(cell.left() + 40, cell.center().y()));
    if (row == 0) {
      EXPECT_EQ(tip, longName);
    } else {
      EXPECT_NE(tip, shortName);
    }
  }
}

TEST(MainWindow, ColumnDividersCannotBeDragged) {
  AppHarness app;
  TMainForm& form = Form(app);
  form.show();
  test::PumpFor(50ms);
  QHeaderView* header = test::Control<QTreeWidget>(form, "MusicView")->header();
  const int before = header->sectionSize(0);
  const QPoint divider(header->sectionViewportPosition(0) + before - 1, header->height() / 2);
  QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, divider);
  QTest::mouseMove(header->viewport(), divider + QPoint(-120, 0));
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      divider + QPoint(-120, 0));
  EXPECT_EQ(header->sectionSize(0), before);
}

TEST(MainWindow, ClickingTheAboutPictureClosesTheWindow) {
  AppHarness app;
  TAboutForm about;
  about.show();
  test::PumpFor(20ms);
  ASSERT_TRUE(about.isVisible());
  EXPECT_FALSE(about.Image->pixmap().isNull());
  QTest::mouseClick(about.Image, Qt::LeftButton, Qt::NoModifier, QPoint(300, 20));
  EXPECT_FALSE(about.isVisible());
}

TEST(MainWindow, MessagesShowTheirTextAsItIsWritten) {
  // Messages carry track names and errors from outside (a page's field that
  // is no number is quoted in one): markup in them is text to read, not a
  // picture to load from disk or a heading to lay out.
  AppHarness app;
  SetMessageHook(nullptr);
  const QString text = QStringLiteral("'<b>3</b><img src=cover.png>' is not a valid integer value");
  QString read;
  QTimer look;
  look.setInterval(10);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    look.stop();
    // What a screen reader reads out is what the box shows.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
      read = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  look.start();
  ShowMessage(text);  // returns once the box is closed
  EXPECT_EQ(read.toStdString(), text.toStdString());
}

TEST(MainWindow, ControlsStandWhereTheLayoutPutsThem) {
  AppHarness app;
  TMainForm& form = Form(app);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Kalvora 2.0.2"));
  EXPECT_EQ(form.width(), 734);
  struct Place {
    const char* name;
    QRect rect;
  };
  const Place places[] = {
      {"SearchGroupBox", {8, 8, 714, 57}},     {"MusicView", {8, 71, 529, 322}},
      {"SettingBtn", {543, 71, 183, 60}},      {"AboutBtn", {543, 137, 183, 60}},
      {"CloseBtn", {543, 203, 183, 60}},       {"EkvPanel", {543, 269, 183, 63}},
      {"Playbutton", {543, 336, 48, 54}},      {"VolumeBtn", {600, 338, 23, 25}},
      {"VolumeTrackBar", {626, 338, 100, 25}}, {"PrevBtn", {594, 369, 24, 24}},
      {"NextBtn", {624, 369, 24, 24}},         {"MLengthLabel", {655, 369, 71, 17}},
      {"MusicProgress", {8, 399, 718, 25}},    {"WebLabel", {434, 421, 292, 13}},
      {"OnlineLoadGauge", {10, 422, 718, 11}}, {"DownloadView", {8, 439, 718, 148}},
      {"PaintBox", {4, 5, 174, 54}},           {"ScanBtn", {675, 23, 23, 22}},
      {"SearchBox", {16, 23, 664, 22}},
  };
  for (const Place& p : places) {
    auto* widget = form.findChild<QWidget*>(QString::fromLatin1(p.name));
    ASSERT_NE(widget, nullptr) << p.name;
    EXPECT_EQ(widget->geometry(), p.rect) << p.name;
  }
  EXPECT_EQ(test::Control<QLabel>(form, "MLengthLabel")->text(), QStringLiteral("0:00\\0:00"));
  EXPECT_EQ(test::Control<QLabel>(form, "StatusPanel0")->text(), QStringLiteral("Начните поиск"));
  EXPECT_EQ(test::Control<QTreeWidget>(form, "MusicView")->headerItem()->text(0),
            QStringLiteral("Название песни"));
  EXPECT_EQ(test::Control<QTreeWidget>(form, "DownloadView")->headerItem()->text(1),
            QStringLiteral("Статус"));
  EXPECT_FALSE(test::Control<QSlider>(form, "MusicProgress")->isEnabled());
  EXPECT_EQ(test::Control<QSlider>(form, "MusicProgress")->maximum(), 1000);
  EXPECT_EQ(test::Control<QSlider>(form, "VolumeTrackBar")->value(), 100);
  EXPECT_EQ(test::Control<QComboBox>(form, "SearchBox")->maxVisibleItems(), 25);
  EXPECT_EQ(form.State.OldMusic, -1);
  EXPECT_EQ(form.State.MusicTable.size(), 1001u);
}

QString AccessibleName(QObject* control) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
  return face ? face->text(QAccessible::Name) : QStringLiteral("<none>");
}

// The column headers of a list as a screen reader reads them.
QStringList HeaderNames(QTreeWidget* list) {
  QStringList names;
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
  if (!table) return names;
  for (int i = 0; i < table->childCount(); ++i) {
    QAccessibleInterface* cell = table->child(i);
    if (cell && cell->role() == QAccessible::ColumnHeader) names << cell->text(QAccessible::Name);
  }
  return names;
}

TEST(MainWindow, PictureOnlyControlsAndListsHaveNamesForScreenReaders) {
  AppHarness app;
  TMainForm& form = Form(app);
  const std::pair<QWidget*, QString> named[] = {
      {test::Control<QComboBox>(form, "SearchBox"), QStringLiteral("Поиск")},
      {test::Control<QToolButton>(form, "ScanBtn"), QStringLiteral("Найти")},
      {test::Control<QTreeWidget>(form, "MusicView"), QStringLiteral("Результаты")},
      {test::Control<QTreeWidget>(form, "DownloadView"), QStringLiteral("Загрузки")},
      {test::Control<QToolButton>(form, "Playbutton"), QStringLiteral("Играть")},
      {test::Control<QToolButton>(form, "PrevBtn"), QStringLiteral("Предыдущая")},
      {test::Control<QToolButton>(form, "NextBtn"), QStringLiteral("Следующая")},
      {test::Control<QToolButton>(form, "VolumeBtn"), QStringLiteral("Без звука")},
  };
  for (const auto& [control, name] : named)
    EXPECT_EQ(AccessibleName(control), name) << control->objectName().toStdString();
  EXPECT_EQ(HeaderNames(test::Control<QTreeWidget>(form, "MusicView")),
            (QStringList{QStringLiteral("Название песни"), QStringLiteral("Длительность"),
                         QStringLiteral("Размер"), QStringLiteral("Битрейт")}));

  // The play button is named for the picture it shows: play, play under the
  // pointer, pause, pause under the pointer.
  const QString names[] = {QStringLiteral("Играть"), QStringLiteral("Играть"),
                           QStringLiteral("Пауза"), QStringLiteral("Пауза")};
  for (int image = 3; image >= 0; --image) {
    test::PlayerRoom(form).SetPlaybuttonImage(image);
    EXPECT_EQ(AccessibleName(test::Control<QToolButton>(form, "Playbutton")), names[image])
        << image;
  }
}

TEST(MainWindow, SearchBoxIsAnnouncedByItsNameWhateverItHolds) {
  AppHarness app;
  TMainForm& form = Form(app);
  test::Control<QComboBox>(form, "SearchBox")->setEditText(QStringLiteral("Кино"));
  QAccessibleInterface* box =
      QAccessible::queryAccessibleInterface(test::Control<QComboBox>(form, "SearchBox"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->role(), QAccessible::ComboBox);
  EXPECT_EQ(box->text(QAccessible::Name), QStringLiteral("Поиск"));
  EXPECT_EQ(box->text(QAccessible::Value), QStringLiteral("Кино"));
  // Its text field, where the typing goes, carries the name too.
  ASSERT_EQ(box->childCount(), 2);
  QAccessibleInterface* edit = box->child(1);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->object(), test::Control<QComboBox>(form, "SearchBox")->lineEdit());
  EXPECT_EQ(box->indexOfChild(edit), 1);
  EXPECT_EQ(edit->parent(), box);
  EXPECT_EQ(edit->text(QAccessible::Name), QStringLiteral("Поиск"));
  EXPECT_EQ(box->child(0)->object(), test::Control<QComboBox>(form, "SearchBox")->view());
  // Opening the list is its action, as on any combo box. Without a service
  // the failed log-in has closed the window.
  test::Control<QComboBox>(form, "SearchBox")->addItem(QStringLiteral("Кинотеатр"));
  form.show();
  QAccessibleActionInterface* actions = box->actionInterface();
  ASSERT_NE(actions, nullptr);
  actions->doAction(QAccessibleActionInterface::showMenuAction());
  EXPECT_TRUE(test::Control<QComboBox>(form, "SearchBox")->view()->isVisible());
  EXPECT_TRUE(box->state().expanded);
  actions->doAction(QAccessibleActionInterface::showMenuAction());
  EXPECT_FALSE(test::Control<QComboBox>(form, "SearchBox")->view()->isVisible());
}

TEST(MainWindow, StartsCentredOnItsScreen) {
  AppHarness app;
  app.Start();  // no service: the window closes after the failed log-in
  TMainForm& form = Form(app);
  ASSERT_NE(form.screen(), nullptr);
  const QRect screen = form.screen()->availableGeometry();
  const QRect place = form.frameGeometry();
  EXPECT_LE(std::abs(place.center().x() - screen.center().x()), 1) << place.x();
  if (place.height() <= screen.height()) {
    EXPECT_LE(std::abs(place.center().y() - screen.center().y()), 1) << place.y();
  } else {
    // Taller than the screen: the title bar stays on it.
    EXPECT_EQ(place.top(), screen.top());
  }
}

// The start-up steps wait for the window's first picture; a window the
// system never paints (shown on a hidden desktop) must not wait for ever.
TEST(MainWindow, AWindowNeverPaintedStillLogsInAndOpensTheSearch) {
  test::DemoService service;
  test::HarnessOptions options;
  options.hostPort = service.hostPort();
  AppHarness app(options);
  // Every paint of the main window is swallowed before it gets there.
  EventSwallower unpainted(QEvent::Paint);
  app.main().installEventFilter(&unpainted);
  app.Start();
  TMainForm& form = app.main();
  EXPECT_TRUE(form.StartupDone());
  EXPECT_TRUE(form.Shown());
  EXPECT_TRUE(test::Control<QComboBox>(form, "SearchBox")->isEnabled());
  EXPECT_EQ(service.requests("/login_done").size(), 1u);
}

TEST(MainWindow, DataFolderIsMadeWithItsMissingParents) {
  AppHarness app;
  TMainForm& form = Form(app);
  // A new account: not even ~/.local exists.
  const auto dataHome = app.root() / "new-home" / ".local" / "share";
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dataHome.string()));
  form.SetKalvoraFolder();
  EXPECT_EQ(form.DataFolder, dataHome / "Kalvora");
  EXPECT_TRUE(std::filesystem::is_directory(dataHome / "Kalvora"));

  // Saving the connection window writes its file there.
  TConnectionForm connection(form, &form);
  auto* save = connection.findChild<QPushButton*>(QStringLiteral("SaveBtn"));
  ASSERT_NE(save, nullptr);
  save->click();
  EXPECT_TRUE(app.messages.empty()) << app.messages.front().text.toStdString();
  EXPECT_TRUE(std::filesystem::is_regular_file(dataHome / "Kalvora" / "connection"));
}

TEST(MainWindow, EachControlsTooltipNamesItsKeys) {
  AppHarness app;
  TMainForm& form = app.main();
  const struct {
    const char* name;
    const char* keys;
  } cases[] = {
      {"SearchBox", "Ctrl+F, F3"}, {"ScanBtn", "Return"},         {"Playbutton", "Space"},
      {"PrevBtn", "Ctrl+Left"},    {"NextBtn", "Ctrl+Right"},     {"VolumeBtn", "Ctrl+M"},
      {"VolumeTrackBar", "5"},     {"MusicProgress", "5"},        {"MusicView", "Ctrl+Return"},
      {"MusicView", "Shift+F10"},  {"DownloadView", "Shift+F10"},
  };
  for (const auto& c : cases) {
    const QWidget* control = test::Control<QWidget>(form, c.name);
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_TRUE(control->toolTip().contains(QString::fromLatin1(c.keys)))
        << c.name << ": " << control->toolTip().toStdString();
    // Every one of them takes the keyboard.
    EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus) << c.name;
  }
}

}  // namespace
}  // namespace kalvora
