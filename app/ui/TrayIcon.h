#pragma once
// The program's icon in the desktop's tray: a StatusNotifierItem where the
// desktop runs a watcher, the older tray protocol of X elsewhere. A click
// shows or hides the main window; the menu plays or pauses, goes to the
// next or previous track, shows or hides the window and ends the program;
// the tooltip names the track playing. It works the player through the
// media controls, which already speak for its buttons.
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <functional>

class QAction;
class QWidget;

namespace kalvora {

class MprisService;

class TrayIcon : public QObject {
  Q_OBJECT

 public:
  // `quit` is the program's orderly end (the main window's close, with
  // its saves).
  TrayIcon(QWidget* window, MprisService& player, std::function<void()> quit);
  ~TrayIcon() override;
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  void SetVisible(bool visible);
  bool IsVisible() const { return icon_.isVisible(); }

  // The window shown (and brought forward) when hidden or minimised, else
  // hidden: what a click on the icon does.
  void ShowHideWindow();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Refresh();
  bool WindowShown() const;

  QWidget* window_;
  MprisService& player_;
  QMenu menu_;
  QAction* play_ = nullptr;
  QAction* showHide_ = nullptr;
  QSystemTrayIcon icon_;
};

}  // namespace kalvora
