#pragma once
// The window-wide part of the keyboard, so that a person who uses no mouse
// reaches every action (each room handles the keys of its own controls and
// names them in their tooltips):
//   Ctrl+F, F3        the search box, its text selected
//   Tab               walks the rooms' controls in the order given; every
//                     button takes the focus and is pressed by Space or Enter
//   Space             wherever no text box or button has the focus: play or
//                     pause (the play button)
//   Ctrl+Right/Left   the next and the previous track
//   Ctrl+M            mute
#include <QObject>
#include <functional>
#include <vector>

class QKeyEvent;
class QKeySequence;
class QWidget;

namespace kalvora {

struct MainKeysActions {
  std::function<void()> focusSearch;
  std::function<void()> playButton;
  std::function<void()> next;
  std::function<void()> previous;
  std::function<void()> mute;
};

class MainKeys : public QObject {
  Q_OBJECT

 public:
  // `tabOrder`: every control of `window` that takes the focus, in the
  // order Tab walks them; the first has it at start.
  MainKeys(QWidget* window, std::vector<QWidget*> tabOrder, MainKeysActions actions);
  ~MainKeys() override;
  MainKeys(const MainKeys&) = delete;
  MainKeys& operator=(const MainKeys&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool KeyPress(QWidget* target, QKeyEvent* key);
  void AddShortcut(const QKeySequence& keys, std::function<void()> action);

  QWidget* window_;
  MainKeysActions actions_;
};

}  // namespace kalvora
