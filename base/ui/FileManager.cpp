/*
 * Asks the desktop's file manager over D-Bus to show a file, and opens the file's folder instead
 * when the bus is not connected or the call comes back with an error.
 */
#include "base/ui/FileManager.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "base/ui/ErrorHandling.h"

namespace kalvora {

void ShowInFileManager(const QString& file, const QDBusConnection& bus) {
  const QString folder = QFileInfo(file).absolutePath();
  // Holds its own copy of the folder, because it may run after this function has returned.
  const auto openFolder = [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
  if (!bus.isConnected()) {
    openFolder();
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"),
      QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // ShowItems takes a list of URIs, not paths, and a startup id, which is left empty.
  call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
  // Not waited for: a file manager that takes its time to start must not
  // hold the window.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
  // The watcher is its own context object, and its parent is the application, so it outlives this
  // call.
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, openFolder] {
    Guarded([&] {
      watcher->deleteLater();
      if (watcher->isError()) openFolder();
    });
  });
}

}  // namespace kalvora
