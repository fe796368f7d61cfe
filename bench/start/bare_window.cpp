// The peer the program's start is measured against: a plain Qt widgets
// window of the main window's size, in a program that links Qt Widgets and
// nothing else, so its start pays only Qt's own loading and set-up.
//   bench_start_bare WIDTH HEIGHT   shows the window until it is ended
//   bench_start_bare --exit-at-main returns as soon as main is reached
#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--exit-at-main") == 0) return 0;
  if (argc != 3) return 2;
  QApplication app(argc, argv);
  QWidget window;
  window.resize(std::atoi(argv[1]), std::atoi(argv[2]));
  window.show();
  return app.exec();
}
