// The desktop's notifications and file manager as the program calls them:
// stand-ins on a bus of the test's own record what reaches them.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <QVariantMap>
#include <vector>

#include "base/ui/DesktopNotifier.h"
#include "base/ui/FileManager.h"
#include "tests/support/EventWait.h"
#include "tests/support/PrivateBus.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kFileManager = QStringLiteral("org.freedesktop.FileManager1");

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

 public slots:
  uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap& hints, int) {
    shown.push_back({app, summary, body, actions, hints});
    return static_cast<uint>(shown.size()) + 40;
  }
};

class FileManagerServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  std::vector<QStringList> shown;

 public slots:
  void ShowItems(const QStringList& uris, const QString&) { shown.push_back(uris); }
};

// What the desktop's URL opener was given.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
  ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  std::vector<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened.push_back(url); }
};

void SendSignal(QDBusConnection& bus, const QString& name, const QVariantList& arguments) {
  QDBusMessage signal = QDBusMessage::createSignal(kNotificationsPath, kNotifications, name);
  signal.setArguments(arguments);
  ASSERT_TRUE(bus.send(signal));
}

TEST(DesktopNotifier, ANotificationReachesTheServerAndItsButtonComesBack) {
  test::PrivateBus bus;
  QDBusConnection serverSide = bus.Connect(QStringLiteral("notification-server"));
  NotificationServer server;
  ASSERT_TRUE(
      serverSide.registerObject(kNotificationsPath, &server, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(serverSide.registerService(kNotifications));

  DesktopNotifier notifier(bus.Connect(QStringLiteral("program")));
  int clicks = 0;
  notifier.Notify(QStringLiteral("Загрузка завершена"), QStringLiteral("Кино - Группа крови"),
                  QStringLiteral("Показать в папке"), [&clicks] { ++clicks; });
  ASSERT_TRUE(test::PumpUntil([&] { return server.shown.size() == 1; }, 10s));
  EXPECT_EQ(server.shown[0].app, QStringLiteral("Kalvora"));
  EXPECT_EQ(server.shown[0].summary, QStringLiteral("Загрузка завершена"));
  EXPECT_EQ(server.shown[0].body, QStringLiteral("Кино - Группа крови"));
  ASSERT_EQ(server.shown[0].actions.size(), 2);
  EXPECT_EQ(server.shown[0].actions[1], QStringLiteral("Показать в папке"));
  test::PumpFor(200ms);  // the reply with the id

  // Another notification's button, or another button, does nothing.
  SendSignal(serverSide, QStringLiteral("ActionInvoked"), {uint{7}, server.shown[0].actions[0]});
  SendSignal(serverSide, QStringLiteral("ActionInvoked"), {uint{41}, QStringLiteral("other")});
  SendSignal(serverSide, QStringLiteral("ActionInvoked"), {uint{41}, server.shown[0].actions[0]});
  ASSERT_TRUE(test::PumpUntil([&] { return clicks == 1; }, 10s));
  // Once closed, it is forgotten.
  SendSignal(serverSide, QStringLiteral("NotificationClosed"), {uint{41}, uint{2}});
  SendSignal(serverSide, QStringLiteral("ActionInvoked"), {uint{41}, server.shown[0].actions[0]});
  test::PumpFor(300ms);
  EXPECT_EQ(clicks, 1);

  // Without a button, none is offered.
  notifier.Notify(QStringLiteral("Ошибка загрузки"), QStringLiteral("a"));
  ASSERT_TRUE(test::PumpUntil([&] { return server.shown.size() == 2; }, 10s));
  EXPECT_TRUE(server.shown[1].actions.isEmpty());
}

TEST(ShowInFileManager, TheFileManagerShowsTheFileElseTheFolderOpens) {
  test::PrivateBus bus;
  UrlRecorder opener;
  const QString file = QDir::tempPath() + QStringLiteral("/Музыка/Кино - Группа крови.mp3");

  // Nobody answers: the folder opens as any URL does.
  ShowInFileManager(file, bus.Connect(QStringLiteral("program")));
  ASSERT_TRUE(test::PumpUntil([&] { return opener.opened.size() == 1; }, 10s));
  EXPECT_EQ(opener.opened[0], QUrl::fromLocalFile(QDir::tempPath() + QStringLiteral("/Музыка")));

  QDBusConnection serverSide = bus.Connect(QStringLiteral("file-manager"));
  FileManagerServer server;
  ASSERT_TRUE(serverSide.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &server,
                                        QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(serverSide.registerService(kFileManager));
  ShowInFileManager(file, bus.Connect(QStringLiteral("program")));
  ASSERT_TRUE(test::PumpUntil([&] { return server.shown.size() == 1; }, 10s));
  EXPECT_EQ(server.shown[0], QStringList{QUrl::fromLocalFile(file).toString()});
  test::PumpFor(300ms);
  EXPECT_EQ(opener.opened.size(), 1u);
}

}  // namespace
}  // namespace kalvora

#include "desktop_services_test.moc"
