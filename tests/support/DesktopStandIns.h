#pragma once
// Stand-ins for the desktop's notification server and file manager, served
// on a test's own bus: they record what reaches them.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace kalvora::test {

class NotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Shown {
    QString app, summary, body;
    QStringList actions;
    QVariantMap hints;
  };
  std::vector<Shown> shown;

  // Serves org.freedesktop.Notifications on `bus`; whether it could.
  bool Serve(QDBusConnection bus);

 public slots:
  // The ids given out are 41, 42, ...
  uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap& hints, int);
};

class FileManagerServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  std::vector<QStringList> shown;

  // Serves org.freedesktop.FileManager1 on `bus`; whether it could.
  bool Serve(QDBusConnection bus);

 public slots:
  void ShowItems(const QStringList& uris, const QString&);
};

}  // namespace kalvora::test
