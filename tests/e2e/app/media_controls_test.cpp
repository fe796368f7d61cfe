// The player as the desktop's media controls see it over D-Bus: a private
// bus daemon of the test's own, the program's side on one connection and a
// controller on another, the engine on the paced null output.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QSlider>
#include <cmath>
#include <vector>

#include "app/ui/AppIcon.h"
#include "app/ui/MainForm.h"
#include "app/ui/MprisService.h"
#include "base/Version.h"
#include "tests/e2e/listen/PlayerFixture.h"
#include "tests/support/EventWait.h"
#include "tests/support/PrivateBus.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;
using test::PlayerApp;
using test::PrivateBus;

// Built from kAppId, so the tests call the name the program should claim; the first test also
// compares it with what BusName() reports.
const QString kName = QStringLiteral("org.mpris.MediaPlayer2.") + QLatin1String(kAppId);
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Records every PropertiesChanged the player interface sends.
class ChangeRecorder : public QObject {
  Q_OBJECT

 public:
  // Grows in order of arrival and is never cleared. A contains() check is therefore met by a
  // report from an earlier step too, and a check for the latest state has to look at the last
  // value.
  std::vector<QVariantMap> changes;
  // The values `name` was reported to take, in order.
  QVariantList values(const QString& name) const {
    // A signal's map holds only the properties it reports, so the others are skipped. Signals of
    // {PlaybackStatus: Playing}, {Volume: 0.5}, {PlaybackStatus: Paused} give Playing, Paused for
    // PlaybackStatus.
    QVariantList seen;
    for (const QVariantMap& change : changes)
      if (change.contains(name)) seen.push_back(change.value(name));
    return seen;
  }

 public slots:
  // Connected by the text in SLOT(), which Qt looks up at run time: a changed name or argument
  // list here still compiles, and only connect() returning false tells. The third argument, the
  // names of invalidated properties, is ignored, so a property sent without its value is not
  // recorded.
  void PropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
    if (interface == kPlayer) changes.push_back(changed);
  }
};

// The controller's side: calls answered while the program's event loop,
// which serves them, keeps running.
class Controller {
 public:
  explicit Controller(QDBusConnection bus) : bus_(std::move(bus)) {}

  // Sends without blocking, then pumps events until the reply is in. A blocking call would stop
  // the loop that has to produce the answer. Once this returns, the program has handled the call,
  // so callers may check its effect at once; signals may still be on their way and need PumpUntil.
  QDBusMessage Call(const QString& interface, const QString& method,
                    const QVariantList& args = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(kName, kPath, interface, method);
    call.setArguments(args);
    QDBusPendingCall pending = bus_.asyncCall(call);
    test::PumpUntil([&] { return pending.isFinished(); }, 10s);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. After a
    // timeout reply() gives an invalid message, so the check of its type fails as well.
    EXPECT_TRUE(pending.isFinished()) << method.toStdString();
    const QDBusMessage reply = pending.reply();
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
        << method.toStdString() << ": " << reply.errorMessage().toStdString();
    return reply;
  }
  // The reply's one argument is the value wrapped in a D-Bus variant, unwrapped here. A failed
  // call yields an invalid QVariant, which reads as false, 0 or an empty string; the failure
  // itself is reported by Call.
  QVariant Get(const QString& interface, const QString& property) {
    const QDBusMessage reply = Call(kProperties, QStringLiteral("Get"), {interface, property});
    return reply.arguments().isEmpty() ? QVariant()
                                       : reply.arguments().first().value<QDBusVariant>().variant();
  }
  void Set(const QString& property, const QVariant& value) {
    // The value goes wrapped in a QDBusVariant because Set takes a variant as its third argument;
    // a bare 0.5 would be sent as a double and not match the method's signature.
    Call(kProperties, QStringLiteral("Set"),
         {kPlayer, property, QVariant::fromValue(QDBusVariant(value))});
  }
  QString Status() { return Get(kPlayer, QStringLiteral("PlaybackStatus")).toString(); }
  // In microseconds, as are the track length and SetPosition: 20'000'000 is 20 seconds.
  qlonglong Position() { return Get(kPlayer, QStringLiteral("Position")).toLongLong(); }
  QVariantMap Metadata() {
    // A map nested in a variant arrives as a QDBusArgument still to be read, which qdbus_cast
    // does; toMap() would give an empty map.
    return qdbus_cast<QVariantMap>(Get(kPlayer, QStringLiteral("Metadata")));
  }

 private:
  QDBusConnection bus_;
};

// A metadata map as it arrives inside a PropertiesChanged signal.
QVariantMap AsMap(const QVariant& value) { return qdbus_cast<QVariantMap>(value); }

// The row's name again from the metadata's one artist and title.
std::string Named(const QVariantMap& metadata) {
  const QStringList artists = metadata.value(QStringLiteral("xesam:artist")).toStringList();
  return (artists.join(QStringLiteral(", ")) + QStringLiteral(" - ") +
          metadata.value(QStringLiteral("xesam:title")).toString())
      .toStdString();
}

// One session in which each step starts from the state the step before left: stopped, playing row
// 0, paused, playing row 1, then volume and seeking. Steps cannot be moved or dropped on their
// own.
TEST(MediaControls, DriveThePlayerOverThePrivateSessionBus) {
  PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon gave no address";
  PlayerApp app;
  app.Search(QStringLiteral("n:3/dur:40,41,42"), 3);
  app.form().StartMediaControls(bus.Connect(QStringLiteral("kalvora-program")));
  ASSERT_TRUE(app.form().Mpris);
  EXPECT_EQ(app.form().Mpris->BusName(), kName);

  QDBusConnection client = bus.Connect(QStringLiteral("kalvora-controller"));
  ASSERT_TRUE(client.isConnected());
  ChangeRecorder recorder;
  // Connected before Play, so that the first change to Playing and its metadata are recorded.
  ASSERT_TRUE(client.connect(kName, kPath, kProperties, QStringLiteral("PropertiesChanged"),
                             &recorder,
                             SLOT(PropertiesChanged(QString, QVariantMap, QStringList))));
  Controller controller(client);

  EXPECT_EQ(controller.Get(kRoot, QStringLiteral("Identity")).toString(),
            QStringLiteral("Kalvora"));
  EXPECT_EQ(controller.Get(kRoot, QStringLiteral("DesktopEntry")).toString(),
            QLatin1String(kAppId));
  EXPECT_TRUE(controller.Get(kRoot, QStringLiteral("CanRaise")).toBool());
  EXPECT_TRUE(controller.Get(kRoot, QStringLiteral("CanQuit")).toBool());
  EXPECT_EQ(controller.Status(), QStringLiteral("Stopped"));

  // Play starts the selected row, as the play button does.
  app.Select(0);
  controller.Call(kPlayer, QStringLiteral("Play"));
  ASSERT_TRUE(app.WaitPlaying(0));
  EXPECT_TRUE(test::PumpUntil([&] { return controller.Status() == QStringLiteral("Playing"); }));
  // The status read by a call and the announced one travel separately, so each is waited for.
  EXPECT_TRUE(test::PumpUntil([&] {
    return recorder.values(QStringLiteral("PlaybackStatus"))
        .contains(QVariant(QStringLiteral("Playing")));
  }));

  const QVariantMap first = controller.Metadata();
  EXPECT_EQ(first.value(QStringLiteral("xesam:artist")).toStringList().size(), 1);
  EXPECT_EQ(Named(first), app.Slot(0).Name);
  EXPECT_EQ(first.value(QStringLiteral("xesam:url")).toString().toStdString(), app.Slot(0).Url);
  const qlonglong length = first.value(QStringLiteral("mpris:length")).toLongLong();
  // Row 0 was asked for with 40 seconds, so 40'000'000 microseconds; half a second of tolerance
  // still tells it from row 1 with 41.
  EXPECT_NEAR(static_cast<double>(length), 40e6, 0.5e6);
  // Kept for later: Next must give another id, and SetPosition with this one must then be ignored.
  const auto firstId = first.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>();
  EXPECT_TRUE(firstId.path().startsWith(QStringLiteral("/io/github/kalvora/Kalvora/track/")))
      << firstId.path().toStdString();
  const QVariantList announced = recorder.values(QStringLiteral("Metadata"));
  ASSERT_FALSE(announced.isEmpty());
  EXPECT_EQ(Named(AsMap(announced.back())), app.Slot(0).Name);

  // PlayPause pauses the current track, and its position stands still.
  ASSERT_TRUE(test::PumpUntil([&] { return controller.Position() > 200'000; }));
  controller.Call(kPlayer, QStringLiteral("PlayPause"));
  EXPECT_EQ(app.active(), ChannelActive::Paused);
  EXPECT_EQ(controller.Status(), QStringLiteral("Paused"));
  EXPECT_TRUE(test::PumpUntil([&] {
    return recorder.values(QStringLiteral("PlaybackStatus"))
        .contains(QVariant(QStringLiteral("Paused")));
  }));
  EXPECT_FALSE(controller.Get(kPlayer, QStringLiteral("CanPause")).toBool());
  // The two readings must be equal exactly: a track still playing would move on by about 400'000
  // in the wait.
  const qlonglong stopped = controller.Position();
  test::PumpFor(400ms);
  EXPECT_EQ(controller.Position(), stopped);

  // Next plays the next row, as the next button does, and says so.
  controller.Call(kPlayer, QStringLiteral("Next"));
  ASSERT_TRUE(app.WaitPlaying(1));
  EXPECT_TRUE(test::PumpUntil([&] { return controller.Status() == QStringLiteral("Playing"); }));
  EXPECT_EQ(Named(controller.Metadata()), app.Slot(1).Name);
  EXPECT_TRUE(test::PumpUntil([&] {
    const QVariantList seen = recorder.values(QStringLiteral("Metadata"));
    return !seen.isEmpty() && Named(AsMap(seen.back())) == app.Slot(1).Name;
  }));
  EXPECT_NE(controller.Metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>(),
            firstId);

  // Volume moves the track bar, and the track bar's moves are announced.
  controller.Set(QStringLiteral("Volume"), 0.5);
  // The bus counts volume from 0 to 1 and the track bar from 0 to 100, so 0.5 is 50 here and 20
  // below is announced as 0.2.
  EXPECT_EQ(test::Control<QSlider>(app.form(), "VolumeTrackBar")->value(), 50);
  EXPECT_DOUBLE_EQ(controller.Get(kPlayer, QStringLiteral("Volume")).toDouble(), 0.5);
  EXPECT_TRUE(
      test::PumpUntil([&] { return recorder.values(QStringLiteral("Volume")).contains(0.5); }));
  test::Control<QSlider>(app.form(), "VolumeTrackBar")->setValue(20);
  EXPECT_TRUE(
      test::PumpUntil([&] { return recorder.values(QStringLiteral("Volume")).contains(0.2); }));

  // SetPosition moves within the current track only.
  const QVariant currentId = controller.Metadata().value(QStringLiteral("mpris:trackid"));
  controller.Call(kPlayer, QStringLiteral("SetPosition"), {currentId, qlonglong{20'000'000}});
  // The track plays on between the two calls, so the position is only near the one asked for.
  EXPECT_NEAR(static_cast<double>(controller.Position()), 20e6, 1e6);
  controller.Call(kPlayer, QStringLiteral("SetPosition"),
                  {QVariant::fromValue(firstId), qlonglong{5'000'000}});
  // Had the old track's id been accepted, this would read about 5'000'000.
  EXPECT_GT(controller.Position(), 19'000'000);
}

// The program's side and a controller on a private bus, the recorder
// listening to what is announced.
struct ControlledPlayer {
  // Runs after all the members below are built. The service has to be started before a test's
  // first call, or nobody answers at kName.
  ControlledPlayer() {
    app.form().StartMediaControls(bus.Connect(QStringLiteral("kalvora-program")));
    client.connect(kName, kPath, kProperties, QStringLiteral("PropertiesChanged"), &recorder,
                   SLOT(PropertiesChanged(QString, QVariantMap, QStringList)));
  }
  bool Flag(const char* name) { return controller.Get(kPlayer, QLatin1String(name)).toBool(); }

  // The order of the members matters: the client needs the bus, and the controller needs the
  // client. They are destroyed in reverse, so the bus daemon outlives everything that talks to it.
  PrivateBus bus;
  PlayerApp app;
  QDBusConnection client = bus.Connect(QStringLiteral("kalvora-controller"));
  ChangeRecorder recorder;
  Controller controller{client};
};

TEST(MediaControls, TheArtistAndTitleOfANameWithAnEntityReadAsTheRowDoes) {
  // The page writes "Rock &amp; Roll Union".
  ControlledPlayer p;
  p.app.harness->Search(QStringLiteral("n:100/Rock & Roll Union"));
  // Waits for the scan to end and for a first row, which is null until one is listed.
  ASSERT_TRUE(test::PumpUntil([&] {
    return !test::SearchRoom(p.app.form()).Driver().Scanning() && p.app.row(0) != nullptr;
  }));
  p.app.Select(0);
  p.controller.Call(kPlayer, QStringLiteral("Play"));
  ASSERT_TRUE(p.app.WaitPlaying(0));
  const QVariantMap metadata = p.controller.Metadata();
  EXPECT_EQ(metadata.value(QStringLiteral("xesam:artist")).toStringList(),
            QStringList{QStringLiteral("Rock & Roll Union")});
  const QString row = p.app.row(0)->text(0);
  // Artist and title joined again must equal the row's text, so an entity left undecoded in only
  // one of the two places fails.
  EXPECT_EQ(QStringLiteral("Rock & Roll Union - ") +
                metadata.value(QStringLiteral("xesam:title")).toString(),
            row);
}

TEST(MediaControls, StopLeavesATrackItCannotPauseWhereItIs) {
  // A new search that lists the playing track no more leaves nothing to
  // pause it with: Stop has nothing to do then, rather than sending the
  // music that goes on back to its start.
  ControlledPlayer p;
  p.app.Search(QStringLiteral("n:3/dur:40,41,42"), 3);
  p.app.Select(0);
  p.controller.Call(kPlayer, QStringLiteral("Play"));
  ASSERT_TRUE(p.app.WaitPlaying(0));
  p.app.Search(QStringLiteral("short:2"), 2);
  // A second into the track, a jump back to the start would show clearly against the position read
  // next.
  ASSERT_TRUE(test::PumpUntil([&] { return p.controller.Position() > 1'000'000; }));
  // Makes sure the case is the intended one: the track still plays, yet cannot be paused.
  ASSERT_FALSE(p.Flag("CanPause"));

  const qlonglong before = p.controller.Position();
  p.controller.Call(kPlayer, QStringLiteral("Stop"));
  EXPECT_GE(p.controller.Position(), before);
  // The same check on the player's own clock, which counts seconds: 1'200'000 becomes 1.2.
  EXPECT_GE(p.app.seconds(), static_cast<double>(before) / 1e6);
  EXPECT_EQ(p.controller.Status(), QStringLiteral("Playing"));
}

TEST(MediaControls, AFailedSearchLeavesNoRowToStepTo) {
  // The failed search empties the list; the flags say so, as the next
  // button then does nothing.
  ControlledPlayer p;
  p.app.Search(QStringLiteral("n:3/dur:40,41,42"), 3);
  // The flag must be true first, so that the false below is a change made by the failed search.
  ASSERT_TRUE(test::PumpUntil([&] { return p.Flag("CanGoNext"); }));

  p.app.service.setFaults({"marker-at-end"});
  p.app.harness->Search(QStringLiteral("n:150"));
  // The end of the scan alone would not show that the search failed; the message does.
  ASSERT_TRUE(test::PumpUntil([&] {
    return !test::SearchRoom(p.app.form()).Driver().Scanning() && !p.app.harness->messages.empty();
  }));
  ASSERT_EQ(test::Control<QTreeWidget>(p.app.form(), "MusicView")->topLevelItemCount(), 0);
  EXPECT_FALSE(p.Flag("CanGoNext"));
  EXPECT_FALSE(p.Flag("CanPlay"));
  EXPECT_TRUE(test::PumpUntil([&] {
    const QVariantList seen = p.recorder.values(QStringLiteral("CanGoNext"));
    // An earlier true stays in the record, so only the last value counts.
    return !seen.isEmpty() && !seen.back().toBool();
  }));
  p.controller.Call(kPlayer, QStringLiteral("Next"));
  EXPECT_EQ(p.app.form().State.OldMusic, -1);
}

TEST(MediaControls, WithoutABusThePlayerGoesOnSilently) {
  PlayerApp app;
  app.Search(QStringLiteral("n:2/dur:40,41"), 2);
  // Nothing listens at this path, so the connection comes back unconnected. The service object is
  // still made, but holds no bus name.
  app.form().StartMediaControls(QDBusConnection::connectToBus(
      QStringLiteral("unix:path=/nonexistent/kalvora-bus"), QStringLiteral("kalvora-no-bus")));
  ASSERT_TRUE(app.form().Mpris);
  EXPECT_TRUE(app.form().Mpris->BusName().isEmpty());
  app.Select(0);
  QTest::mouseClick(test::Control<QToolButton>(app.form(), "Playbutton"), Qt::LeftButton);
  EXPECT_TRUE(app.WaitPlaying(0));
  // Qt keeps connections by name for the whole process; this takes the entry out again.
  QDBusConnection::disconnectFromBus(QStringLiteral("kalvora-no-bus"));
}

TEST(MediaControls, TheWindowsShowTheLaunchersIcon) {
  // The window tests run from the build tree's bin/, beside its share/.
  const QIcon icon = AppIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_FALSE(icon.pixmap(48, 48).isNull());
  // QIcon scales pictures down but not up, so the full size shows that a picture this large was
  // found.
  EXPECT_EQ(icon.pixmap(256, 256).size(), QSize(256, 256));
}

}  // namespace
}  // namespace kalvora

#include "media_controls_test.moc"
