/*
 * Both servers claim a well-known desktop name on the given bus and append the arguments of each
 * incoming call to `shown`, which a test reads afterwards.
 */
#include "tests/support/DesktopStandIns.h"

namespace kalvora::test {

bool NotificationServer::Serve(QDBusConnection bus) {
  // The object goes up before the name is claimed, so a caller that sees the name finds the object
  // there.
  return bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                            QDBusConnection::ExportAllSlots) &&
         bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

uint NotificationServer::Notify(const QString& app, uint, const QString&, const QString& summary,
                                const QString& body, const QStringList& actions,
                                const QVariantMap& hints, int) {
  shown.push_back({app, summary, body, actions, hints});
  // Counted after the push: the first call gives 1 + 40 = 41.
  return static_cast<uint>(shown.size()) + 40;
}

bool FileManagerServer::Serve(QDBusConnection bus) {
  return bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this,
                            QDBusConnection::ExportAllSlots) &&
         bus.registerService(QStringLiteral("org.freedesktop.FileManager1"));
}

void FileManagerServer::ShowItems(const QStringList& uris, const QString&) {
  shown.push_back(uris);
}

}  // namespace kalvora::test
