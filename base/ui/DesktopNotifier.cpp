/*
 * Sends desktop notifications over D-Bus and runs the caller's function when the notification's
 * button is clicked. Notify sends without blocking; the reply brings the id under which the
 * function is kept in actions_. ActionInvoked looks it up by that id and NotificationClosed drops
 * it.
 */
#include "base/ui/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <utility>

#include "base/Version.h"
#include "base/ui/ErrorHandling.h"

namespace kalvora {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// Notify sends this key with the button's label and ActionInvoked compares against it, so both
// must use the same one.
const QString kActionKey = QStringLiteral("default-action");

}  // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus) : bus_(std::move(bus)) {
  bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
               SLOT(ActionInvoked(uint, QString)));
  bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
               SLOT(NotificationClosed(uint, uint)));
}

DesktopNotifier::~DesktopNotifier() {
  bus_.disconnect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(ActionInvoked(uint, QString)));
  bus_.disconnect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(NotificationClosed(uint, uint)));
}

void DesktopNotifier::Notify(const QString& summary, const QString& body,
                             const QString& actionLabel, std::function<void()> onAction) {
  if (!bus_.isConnected()) return;
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  QStringList actions;
  // The list holds pairs of key and label; left empty, it gives the notification no button.
  if (!actionLabel.isEmpty()) actions << kActionKey << actionLabel;
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(kAppId));
  // The argument types make up the call's D-Bus signature, so the uint and int must stay as they
  // are. The 0 replaces no earlier notification, and -1 leaves the display time to the server.
  call << QStringLiteral("Kalvora") << uint{0} << QString::fromLatin1(kAppId) << summary << body
       << actions << hints << int{-1};
  // Not waited for: a server slow to answer must not hold the window.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, watcher, onAction = std::move(onAction)] {
            Guarded([&] {
              // Deleted later, because the watcher is still emitting the signal that runs this.
              watcher->deleteLater();
              const QDBusPendingReply<uint> reply = *watcher;
              // An error reply carries no id, so nothing is kept for it.
              if (reply.isValid() && onAction) actions_[reply.value()] = onAction;
            });
          });
}

void DesktopNotifier::ActionInvoked(uint id, const QString& key) {
  Guarded([&] {
    const auto action = actions_.find(id);
    if (action == actions_.end() || key != kActionKey) return;
    // Copied because the action may run an event loop, in which NotificationClosed can erase the
    // entry while its function is still running.
    const std::function<void()> run = action->second;
    run();
  });
}

void DesktopNotifier::NotificationClosed(uint id, uint) {
  Guarded([&] { actions_.erase(id); });
}

}  // namespace kalvora
