// A second peer for the start: the main window's controls, of the same
// kinds, captions, font and places, in a program that links Qt Widgets and
// nothing else. It does none of the program's own work (no settings, no
// history, no pictures drawn, no players or lists behind the controls), so
// what it costs over the empty window is what Qt itself takes to make, lay
// out and paint such a window; what the program costs over it is its own.
//   bench_start_bare_controls WIDTH HEIGHT   shows the window until ended
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>
#include <cstdlib>

namespace {

// One colour for every picture: the peer pays for icons, not for drawing.
QIcon Plain(int size) {
  QPixmap picture(size, size);
  picture.fill(Qt::darkBlue);
  return QIcon(picture);
}

QTreeWidget* List(QWidget* parent, const QRect& place, const QStringList& captions,
                  const QList<int>& widths) {
  auto* list = new QTreeWidget(parent);
  list->setGeometry(place);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setColumnCount(static_cast<int>(captions.size()));
  for (int column = 0; column < captions.size(); ++column) {
    list->headerItem()->setText(column, captions[column]);
    list->headerItem()->setIcon(column, Plain(16));
    list->header()->setSectionResizeMode(column, QHeaderView::Fixed);
    list->setColumnWidth(column, widths[column]);
  }
  return list;
}

QToolButton* ToolButton(QWidget* parent, const QRect& place, int iconSize) {
  auto* button = new QToolButton(parent);
  button->setGeometry(place);
  button->setIcon(Plain(iconSize));
  button->setIconSize(QSize(iconSize, iconSize));
  return button;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  QApplication app(argc, argv);
  QFont font;
  font.setFamilies(
      {QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setPointSize(8);
  QApplication::setFont(font);

  QWidget window;
  window.setFixedSize(std::atoi(argv[1]), std::atoi(argv[2]));
  auto* group = new QGroupBox(QStringLiteral("Имя песни"), &window);
  group->setGeometry(8, 8, 714, 57);
  auto* search = new QComboBox(group);
  search->setGeometry(16, 23, 664, 22);
  search->setEditable(true);
  ToolButton(group, QRect(675, 23, 23, 22), 16);

  List(&window, QRect(8, 71, 529, 322), {QStringLiteral("Название песни"), {}, {}, {}},
       {365, 50, 55, 55});
  const QString captions[] = {QStringLiteral("Настройки"), QStringLiteral("О программе..."),
                              QStringLiteral("Папка с музыкой")};
  for (int i = 0; i < 3; ++i) {
    auto* button = new QPushButton(captions[i], &window);
    button->setGeometry(543, 71 + 66 * i, 183, 60);
    button->setIcon(Plain(32));
    button->setIconSize(QSize(32, 32));
  }
  auto* panel = new QFrame(&window);
  panel->setGeometry(543, 269, 183, 63);
  panel->setFrameShape(QFrame::StyledPanel);
  (new QWidget(panel))->setGeometry(4, 5, 174, 54);

  ToolButton(&window, QRect(543, 336, 48, 54), 48)->setAutoRaise(true);
  ToolButton(&window, QRect(600, 338, 23, 25), 22)->setAutoRaise(true);
  auto* volume = new QSlider(Qt::Horizontal, &window);
  volume->setGeometry(626, 338, 100, 25);
  volume->setRange(0, 100);
  volume->setValue(100);
  ToolButton(&window, QRect(594, 369, 24, 24), 18);
  ToolButton(&window, QRect(624, 369, 24, 24), 18);
  (new QLabel(QStringLiteral("0:00\\0:00"), &window))->setGeometry(655, 369, 52, 17);
  auto* seek = new QSlider(Qt::Horizontal, &window);
  seek->setGeometry(8, 399, 718, 25);
  seek->setRange(0, 1000);
  seek->setEnabled(false);
  auto* web = new QLabel(
      QStringLiteral("<a href=\"site\" style=\"color:#0000ff\">Идеи, вопросы, или пожелания? Наш "
                     "официальный сайт.</a>"),
      &window);
  web->setGeometry(434, 421, 292, 13);
  web->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* gauge = new QProgressBar(&window);
  gauge->setGeometry(10, 422, 718, 11);
  gauge->setTextVisible(false);
  gauge->hide();
  List(&window, QRect(8, 439, 718, 148), {QStringLiteral("Имя песни"), QStringLiteral("Статус")},
       {500, 214})
      ->hide();

  auto* status = new QStatusBar(&window);
  status->setSizeGripEnabled(false);
  status->setGeometry(0, window.height() - 19, window.width(), 19);
  for (const QString& text : {QStringLiteral("Начните поиск"), QString()}) {
    auto* label = new QLabel(text, status);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedWidth(text.isEmpty() ? 225 : 160);
    status->addWidget(label);
  }
  window.show();
  return app.exec();
}
