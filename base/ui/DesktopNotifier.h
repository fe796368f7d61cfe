#pragma once
// The desktop's notifications (org.freedesktop.Notifications over the
// session bus): a message beside the windows for what happened while the
// user looked elsewhere. Where no notification server answers, nothing is
// shown and nothing is said.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <map>

namespace kalvora {

class DesktopNotifier final : public QObject {
  Q_OBJECT

 public:
  explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus());
  ~DesktopNotifier() override;
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  // Returns at once. With an `actionLabel`, the notification carries a
  // button of that caption, whose click runs `onAction` on this thread.
  void Notify(const QString& summary, const QString& body, const QString& actionLabel = {},
              std::function<void()> onAction = {});

 private slots:
  void ActionInvoked(uint id, const QString& key);
  void NotificationClosed(uint id, uint reason);

 private:
  QDBusConnection bus_;
  // The actions of the notifications shown and not yet closed, by their id.
  std::map<uint, std::function<void()>> actions_;
};

}  // namespace kalvora
