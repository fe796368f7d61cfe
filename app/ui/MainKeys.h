#pragma once
// The keyboard for every action of the main window, so that a person who
// uses no mouse reaches them all:
//   Ctrl+F, F3        the search box, its text selected
//   Tab               search box, search button, result list, play, previous,
//                     next, mute, volume, seek bar, download list, the three
//                     large buttons; every button pressed by Space or Enter
//   Enter             in the result list: the current row plays (a right
//                     click); Ctrl+Enter: it downloads (a double click)
//   Space             wherever no text box or button has the focus: play or
//                     pause (the play button)
//   Ctrl+Right/Left   the next and the previous track
//   Left/Right        on the seek bar 5 s, on the volume 5 steps
//   Ctrl+M            mute
//   Delete            in the download list: stop or remove the row
//   Menu, Shift+F10   the download row's menu
// Each is named in its control's tooltip.
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <vector>

class QComboBox;
class QKeyEvent;
class QKeySequence;
class QShortcut;
class QSlider;
class QTreeWidget;
class QWidget;

namespace kalvora {

struct MainKeysControls {
  QWidget* window = nullptr;
  QComboBox* searchBox = nullptr;
  QTreeWidget* results = nullptr;
  QTreeWidget* downloads = nullptr;
  QSlider* seekBar = nullptr;
  QSlider* volume = nullptr;
  // The picture buttons, for the keys their tooltips name.
  QWidget* searchButton = nullptr;
  QWidget* playButton = nullptr;
  QWidget* previousButton = nullptr;
  QWidget* nextButton = nullptr;
  QWidget* muteButton = nullptr;
  // Every control that takes the focus, in the order Tab walks them.
  std::vector<QWidget*> tabOrder;
};

struct MainKeysActions {
  std::function<void()> playButton;
  std::function<void()> next;
  std::function<void()> previous;
  std::function<void()> mute;
  // Enter and Ctrl+Enter in the result list: what a right click and a
  // double click on the current row do.
  std::function<void()> rowEnter;
  std::function<void()> rowCtrlEnter;
  // The stream moved by so many seconds (negative: back).
  std::function<void(int seconds)> seekBy;
  // The download list's current row: stopped or removed, as its menu does;
  // its menu opened at a point of the list's viewport.
  std::function<void()> downloadDelete;
  std::function<void(const QPoint& at)> downloadMenu;
};

class MainKeys : public QObject {
  Q_OBJECT

 public:
  static constexpr int kSeekSeconds = 5;
  static constexpr int kVolumeStep = 5;

  MainKeys(MainKeysControls controls, MainKeysActions actions);
  ~MainKeys() override;
  MainKeys(const MainKeys&) = delete;
  MainKeys& operator=(const MainKeys&) = delete;

  // The search box focused with its text selected (Ctrl+F, F3).
  void FocusSearch();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool KeyPress(QWidget* target, QKeyEvent* key);
  bool Inside(QObject* object) const;
  void DownloadRowMenu();
  void AddShortcut(const QKeySequence& keys, std::function<void()> action);
  void NameKeysInTooltips();

  MainKeysControls controls_;
  MainKeysActions actions_;
  std::vector<QShortcut*> shortcuts_;
};

// A control's tooltip with its keys after it, as "Играть (Пробел)".
QString WithKeys(const QString& tip, const QString& keys);

}  // namespace kalvora
