#pragma once
// A session bus daemon of the test's own, ended with it: the program's side
// and the test's stand-ins for desktop services meet there, never on the
// machine's bus.
#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <vector>

namespace kalvora::test {

class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const QString& address() const { return address_; }
  // A new connection to the bus under `name`, closed with the bus.
  QDBusConnection Connect(const QString& name);

 private:
  QProcess daemon_;
  QString address_;
  std::vector<QString> connections_;
};

}  // namespace kalvora::test
