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
#include "tests/support/DesktopStandIns.h"
#include "tests/support/EventWait.h"
#include "tests/support/PrivateBus.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

// What the desktop's URL opener was given.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  // The handler is process-wide and calls the slot by its name, "open", so the class needs
  // Q_OBJECT and the slot must keep that name. The destructor unregisters it, or Qt would be left
  // pointing at a destroyed object.
  UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
  ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  std::vector<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened.push_back(url); }
};

// Arguments go out with the D-Bus types of their variants, so callers write uint for ids: a plain
// int would give the signal another signature. A failed assertion here ends this helper only, and
// the calling test runs on.
void SendSignal(QDBusConnection& bus, const QString& name, const QVariantList& arguments) {
  QDBusMessage signal = QDBusMessage::createSignal(kNotificationsPath, kNotifications, name);
  signal.setArguments(arguments);
  ASSERT_TRUE(bus.send(signal));
}

TEST(DesktopNotifier, ANotificationReachesTheServerAndItsButtonComesBack) {
  test::PrivateBus bus;
  QDBusConnection serverSide = bus.Connect(QStringLiteral("notification-server"));
  test::NotificationServer server;
  ASSERT_TRUE(server.Serve(serverSide));

  DesktopNotifier notifier(bus.Connect(QStringLiteral("program")));
  int clicks = 0;
  notifier.Notify(QStringLiteral("Загрузка завершена"), QStringLiteral("Кино - Группа крови"),
                  QStringLiteral("Показать в папке"), [&clicks] { ++clicks; });
  ASSERT_TRUE(test::PumpUntil([&] { return server.shown.size() == 1; }, 10s));
  EXPECT_EQ(server.shown[0].app, QStringLiteral("Kalvora"));
  EXPECT_EQ(server.shown[0].summary, QStringLiteral("Загрузка завершена"));
  EXPECT_EQ(server.shown[0].body, QStringLiteral("Кино - Группа крови"));
  // Actions are a flat list of key and label pairs, so two entries make one button: the key at 0
  // comes back in ActionInvoked, the label at 1 is what the user reads.
  ASSERT_EQ(server.shown[0].actions.size(), 2);
  EXPECT_EQ(server.shown[0].actions[1], QStringLiteral("Показать в папке"));
  test::PumpFor(200ms);  // the reply with the id

  // Another notification's button, or another button, does nothing.
  SendSignal(serverSide, QStringLiteral("ActionInvoked"), {uint{7}, server.shown[0].actions[0]});
  SendSignal(serverSide, QStringLiteral("ActionInvoked"), {uint{41}, QStringLiteral("other")});
  // Only here do both the id and the key match. Had either earlier signal counted too, the final
  // check of clicks would find more than 1.
  SendSignal(serverSide, QStringLiteral("ActionInvoked"), {uint{41}, server.shown[0].actions[0]});
  ASSERT_TRUE(test::PumpUntil([&] { return clicks == 1; }, 10s));
  // Once closed, it is forgotten.
  SendSignal(serverSide, QStringLiteral("NotificationClosed"), {uint{41}, uint{2}});
  SendSignal(serverSide, QStringLiteral("ActionInvoked"), {uint{41}, server.shown[0].actions[0]});
  // A click that must not happen gives nothing to wait for, so the loop runs for a fixed time
  // before the count is checked.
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
  // The test never creates this file; only its path matters, with spaces and Cyrillic letters that
  // must survive the conversion to a URL.
  const QString file = QDir::tempPath() + QStringLiteral("/Музыка/Кино - Группа крови.mp3");

  // Nobody answers: the folder opens as any URL does.
  ShowInFileManager(file, bus.Connect(QStringLiteral("program")));
  ASSERT_TRUE(test::PumpUntil([&] { return opener.opened.size() == 1; }, 10s));
  EXPECT_EQ(opener.opened[0], QUrl::fromLocalFile(QDir::tempPath() + QStringLiteral("/Музыка")));

  // Served only now, because the case above needs the bus without a file manager.
  QDBusConnection serverSide = bus.Connect(QStringLiteral("file-manager"));
  test::FileManagerServer server;
  ASSERT_TRUE(server.Serve(serverSide));
  ShowInFileManager(file, bus.Connect(QStringLiteral("program")));
  ASSERT_TRUE(test::PumpUntil([&] { return server.shown.size() == 1; }, 10s));
  EXPECT_EQ(server.shown[0], QStringList{QUrl::fromLocalFile(file).toString()});
  test::PumpFor(300ms);
  // The one entry is from the first case; a second would mean the folder was opened as well.
  EXPECT_EQ(opener.opened.size(), 1u);
}

}  // namespace
}  // namespace kalvora

#include "desktop_services_test.moc"
