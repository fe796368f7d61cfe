/*
 * Starts a dbus-daemon child, reads its address from the first line it prints, and opens named
 * connections to that address until destruction.
 */
#include "tests/support/PrivateBus.h"

#include "tests/support/EventWait.h"

namespace kalvora::test {

PrivateBus::PrivateBus() {
  daemon_.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
  PumpUntil([&] { return daemon_.canReadLine() || daemon_.state() == QProcess::NotRunning; },
            std::chrono::seconds(10));
  // Without a line from the daemon, the address is empty.
  address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
  // Connections are closed while the daemon still runs; killing it comes after.
  for (const QString& name : connections_) QDBusConnection::disconnectFromBus(name);
  daemon_.kill();
  daemon_.waitForFinished();
}

QDBusConnection PrivateBus::Connect(const QString& name) {
  connections_.push_back(name);
  return QDBusConnection::connectToBus(address_, name);
}

}  // namespace kalvora::test
