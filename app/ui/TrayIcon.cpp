/*
 * Puts an icon with a menu in the system tray and turns clicks into calls on the player service
 * and the main window. Refresh alone sets the changing menu texts and the tooltip; it runs at
 * construction, on the player's changed signal and on the window's show, hide and state events.
 * The window and the player are not owned, and the window must still exist when this object is
 * destroyed.
 */
#include "app/ui/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <utility>

#include "app/ui/AppIcon.h"
#include "app/ui/MprisService.h"
#include "base/ui/ErrorHandling.h"

namespace kalvora {

TrayIcon::TrayIcon(QWidget* window, MprisService& player, std::function<void()> quit)
    : window_(window), player_(player), icon_(AppIcon()) {
  // Copies the action into a slot that runs it through Guarded, so `quit` lives as long as its
  // connection.
  const auto guarded = [](auto body) { return [body] { Guarded(body); }; };
  play_ = menu_.addAction(QString(), this, guarded([this] { player_.PlayPause(); }));
  menu_.addAction(tr("Следующая"), this, guarded([this] { player_.Next(); }));
  menu_.addAction(tr("Предыдущая"), this, guarded([this] { player_.Previous(); }));
  menu_.addSeparator();
  showHide_ = menu_.addAction(QString(), this, guarded([this] { ShowHideWindow(); }));
  menu_.addAction(tr("Выход"), this, guarded(std::move(quit)));
  icon_.setContextMenu(&menu_);
  connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    // Other reasons, such as the context click that opens the menu, must not toggle the window.
    if (why == QSystemTrayIcon::Trigger) Guarded([this] { ShowHideWindow(); });
  });
  connect(&menu_, &QMenu::aboutToShow, this, [this] { Guarded([this] { player_.Refresh(); }); });
  connect(&player_, &MprisService::changed, this, [this] { Guarded([this] { Refresh(); }); });
  // The menu's "show" or "hide" follows the window however it came or went.
  window_->installEventFilter(this);
  Refresh();
}

TrayIcon::~TrayIcon() { window_->removeEventFilter(this); }

void TrayIcon::SetVisible(bool visible) {
  icon_.setVisible(visible);
  // With the icon gone a hidden window could not come back.
  if (!visible && !window_->isVisible()) window_->show();
}

bool TrayIcon::WindowShown() const {
  // Qt still calls a minimised window visible, hence the second test.
  return window_->isVisible() && !(window_->windowState() & Qt::WindowMinimized);
}

void TrayIcon::ShowHideWindow() {
  if (WindowShown()) {
    window_->hide();
    return;
  }
  // Clears only the minimised bit, so a maximised window comes back maximised.
  window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->show();
  window_->raise();
  window_->activateWindow();
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide ||
                             event->type() == QEvent::WindowStateChange))
    Guarded([this] { Refresh(); });
  // The filter only watches; the event still goes on to the window.
  return QObject::eventFilter(watched, event);
}

void TrayIcon::Refresh() {
  const MprisProperties& now = player_.Properties();
  play_->setText(now.playbackStatus == "Playing" ? tr("Пауза") : tr("Играть"));
  showHide_->setText(WindowShown() ? tr("Скрыть") : tr("Показать"));
  // The name as the list and the status bar show it: the media controls
  // carry it split into artist and title.
  const MprisTrack& track = now.metadata;
  // Artist "A" and title "B" give "A - B"; without an artist the title stands alone.
  const QString title = QString::fromStdString(
      track.artist.empty() ? track.title : track.artist + " - " + track.title);
  icon_.setToolTip(title.isEmpty() ? QApplication::applicationDisplayName() : title);
}

}  // namespace kalvora
