/*
 * Mirrors the player's state to D-Bus and turns incoming media commands into the operations of the
 * player's own buttons and bars. Signals of the widgets lead to Refresh, which takes a Snapshot,
 * derives the properties from it, compares them with reported_ and announces the differences.
 * Commands whose outcome depends on the state, such as Pause, Stop and Seek, call Refresh first,
 * so that they decide on current values and not on the last report. Without a bus name the local
 * changed() signal still works, and only the D-Bus message is left out.
 */
#include "app/ui/MprisService.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSlider>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <utility>

#include "app/ui/MprisAdaptors.h"
#include "base/ProgramState.h"
#include "base/Version.h"
#include "base/ui/ErrorHandling.h"
#include "listen/core/CurrentTrack.h"

namespace kalvora {
namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// A name that matches none of the tests falls through to canSeek, so a property newly added to the
// compared set needs its own line here.
QVariant PropertyValue(const MprisService& service, const std::string& name) {
  const MprisProperties& p = service.Properties();
  if (name == "PlaybackStatus") return QString::fromStdString(p.playbackStatus);
  if (name == "Metadata") return service.Metadata();
  if (name == "Volume") return p.volume;
  if (name == "CanPlay") return p.canPlay;
  if (name == "CanPause") return p.canPause;
  if (name == "CanGoNext") return p.canGoNext;
  if (name == "CanGoPrevious") return p.canGoPrevious;
  return p.canSeek;
}

}  // namespace

MprisService::MprisService(MprisControls controls, MprisServices services, QDBusConnection bus)
    : controls_(controls),
      services_(std::move(services)),
      bus_(std::move(bus)),
      appPath_(AppObjectPath(kAppId)) {
  // The starting state is the baseline, so the first Refresh announces only what has changed since
  // construction.
  reported_ = MprisPropertiesFor(Snapshot(), appPath_);
  // Followed with or without a bus: the tray icon shows the same state.
  const auto refresh = GuardedSlot([this] { Refresh(); });
  connect(controls_.VolumeTrackBar, &QSlider::valueChanged, this, refresh);
  connect(controls_.MusicProgress, &QSlider::valueChanged, this, refresh);
  connect(controls_.MusicProgress, &QSlider::rangeChanged, this, refresh);
  connect(controls_.PlayerLength, &QTimer::timeout, this, refresh);
  connect(controls_.MusicView, &QTreeWidget::currentItemChanged, this, refresh);
  connect(controls_.MusicView, &QTreeWidget::itemSelectionChanged, this, refresh);
  QAbstractItemModel* rows = controls_.MusicView->model();
  connect(rows, &QAbstractItemModel::rowsInserted, this, refresh);
  connect(rows, &QAbstractItemModel::rowsRemoved, this, refresh);
  connect(rows, &QAbstractItemModel::modelReset, this, refresh);
  if (!bus_.isConnected()) return;
  new MprisRootAdaptor(this);
  new MprisPlayerAdaptor(this);
  // The object is registered before the name, so a client that sees the name appear can call it at
  // once.
  if (!bus_.registerObject(kObjectPath, this)) return;
  // A second running copy takes a name of its own, as MPRIS asks.
  const QString name = QStringLiteral("org.mpris.MediaPlayer2.") + QLatin1String(kAppId);
  const QString instance =
      name + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid());
  for (const QString& candidate : {name, instance}) {
    if (bus_.registerService(candidate)) {
      busName_ = candidate;
      break;
    }
  }
  // An empty busName_ means nothing is registered. Refresh and the destructor rely on that, so the
  // object is withdrawn when neither name could be taken.
  if (busName_.isEmpty()) bus_.unregisterObject(kObjectPath);
}

MprisService::~MprisService() {
  if (busName_.isEmpty()) return;
  bus_.unregisterService(busName_);
  bus_.unregisterObject(kObjectPath);
}

int MprisService::CurrentRow(const std::string& url) const {
  const ProgramState& state = *services_.state;
  return CurrentTrackRow(state.MusicTable, state.MusicCount, state.OldMusic, url);
}

PlayerSnapshot MprisService::Snapshot() {
  PlayerSnapshot p;
  p.url = services_.currentUrl();
  p.currentRow = CurrentRow(p.url);
  // While the track has a row, its title is remembered with its address. Once the row is gone the
  // same address still finds the title, but a different address without a row gets an empty one.
  if (p.currentRow >= 0) {
    titleUrl_ = p.url;
    title_ = services_.state->MusicTable[static_cast<size_t>(p.currentRow)].Name;
  }
  p.title = titleUrl_ == p.url ? title_ : std::string();
  p.activity = p.url.empty() ? PlayerActivity::Stopped : services_.activity();
  // Microseconds become seconds: 215000000 gives 215.0. An unknown length stays negative.
  p.lengthSeconds = static_cast<double>(services_.length()) / 1e6;
  QTreeWidgetItem* item = controls_.MusicView->currentItem();
  // The current item of a tree can be unselected, and it then counts as no selection, -1.
  p.selectedRow = item && item->isSelected() ? controls_.MusicView->indexOfTopLevelItem(item) : -1;
  // The rows the window shows: a search empties the list before it empties
  // the table, and a failed one says nothing more once the table is empty.
  p.rowCount =
      ShownTrackCount(services_.state->MusicCount, controls_.MusicView->topLevelItemCount());
  p.volume = controls_.VolumeTrackBar->value();
  return p;
}

void MprisService::Refresh() {
  MprisProperties now = MprisPropertiesFor(Snapshot(), appPath_);
  const std::vector<std::string> names = ChangedMprisProperties(reported_, now);
  // Stored before anything is sent, because PropertyValue and the listeners of changed() read
  // reported_. A Refresh called from such a listener also finds nothing left to announce.
  reported_ = std::move(now);
  if (names.empty()) return;
  emit changed();
  if (busName_.isEmpty()) return;
  QVariantMap values;
  for (const std::string& name : names)
    values.insert(QString::fromStdString(name), PropertyValue(*this, name));
  QDBusMessage message =
      QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                 QStringLiteral("PropertiesChanged"));
  // The arguments of PropertiesChanged in order: the interface, the new values, and the names sent
  // without a value, of which there are none here.
  message << kPlayerInterface << values << QStringList();
  bus_.send(message);
}

QVariantMap MprisService::Metadata() const {
  const MprisTrack& track = reported_.metadata;
  QVariantMap map;
  map.insert(QStringLiteral("mpris:trackid"),
             QVariant::fromValue(QDBusObjectPath(QString::fromStdString(track.trackId))));
  // The track id is put in even when there is no track, the other texts only with an address.
  if (!track.url.empty()) {
    map.insert(QStringLiteral("xesam:title"), QString::fromStdString(track.title));
    if (!track.artist.empty())
      map.insert(QStringLiteral("xesam:artist"), QStringList{QString::fromStdString(track.artist)});
    map.insert(QStringLiteral("xesam:url"), QString::fromStdString(track.url));
  }
  if (track.lengthMicroseconds > 0)
    map.insert(QStringLiteral("mpris:length"), qlonglong{track.lengthMicroseconds});
  return map;
}

qlonglong MprisService::Position() const {
  if (services_.currentUrl().empty()) return 0;
  // The position is negative while unknown, and clients get 0 instead.
  return std::max<qlonglong>(services_.position(), 0);
}

void MprisService::PlayPause() {
  Guarded([this] {
    const std::string url = services_.currentUrl();
    const int row = url.empty() ? -1 : CurrentRow(url);
    // On the current track's row play() pauses or resumes. Without such a row, before the first
    // track or after a new search, the play button decides what to start.
    if (row >= 0) {
      services_.play(row);
    } else {
      services_.playButton();
    }
    Refresh();
  });
}

void MprisService::Play() {
  Guarded([this] {
    Refresh();
    // play() on the current row toggles, so calling it on a playing track would pause it.
    if (reported_.playbackStatus == "Playing") return;
    const std::string url = services_.currentUrl();
    const int row = url.empty() ? -1 : CurrentRow(url);
    // Only a paused track that still has its row can be resumed through play(); anything else goes
    // to the play button.
    if (reported_.playbackStatus == "Paused" && row >= 0) {
      services_.play(row);
    } else {
      services_.playButton();
    }
    Refresh();
  });
}

void MprisService::Pause() {
  Guarded([this] {
    Refresh();
    // This check also keeps play() from resuming a track that is already paused.
    if (!reported_.canPause) return;
    services_.play(CurrentRow(services_.currentUrl()));
    Refresh();
  });
}

void MprisService::Stop() {
  // The player has no stop of its own: the track pauses at its start, and
  // a later Play starts it from there.
  Guarded([this] {
    Refresh();
    // A track the play button cannot pause (a new search took its row away)
    // plays on whatever is done here: a move to its start would only make
    // the music that goes on jump back.
    if (reported_.playbackStatus == "Playing" && !reported_.canPause) return;
    if (reported_.canPause) services_.play(CurrentRow(services_.currentUrl()));
    // reported_ still holds the state from before the pause, since Refresh runs only at the end.
    if (reported_.canSeek) MoveTo(0);
    Refresh();
  });
}

void MprisService::Next() {
  Guarded([this] {
    services_.nextButton();
    Refresh();
  });
}

void MprisService::Previous() {
  Guarded([this] {
    services_.previousButton();
    Refresh();
  });
}

void MprisService::Seek(qlonglong offset) {
  Guarded([this, offset] {
    Refresh();
    if (!reported_.canSeek) return;
    // The offset is relative to the present position, and the stream's length is handed over so
    // the target can be worked out against it.
    MoveTo(MprisSeekTarget(services_.position(), offset, services_.length()));
  });
}

void MprisService::SetPosition(const QString& trackId, qlonglong position) {
  Guarded([this, &trackId, position] {
    Refresh();
    // A position for a track no longer current, or outside it, is ignored.
    if (!reported_.canSeek || trackId.toStdString() != reported_.metadata.trackId) return;
    // Both ends are allowed: for a length of 1000, positions 0 and 1000 pass while -1 and 1001 are
    // ignored.
    if (position < 0 || position > services_.length()) return;
    MoveTo(position);
  });
}

void MprisService::MoveTo(int64_t position) {
  services_.setPosition(position);
  // Reports the position read back from the player, not the one asked for, so clients follow where
  // the stream really is.
  emit Seeked(Position());
}

void MprisService::SetVolume(double volume) {
  Guarded([this, volume] {
    // The track bar's own handler applies it to the stream and the settings.
    controls_.VolumeTrackBar->setValue(VolumeTrackBarPosition(volume));
    Refresh();
  });
}

void MprisService::Raise() {
  Guarded([this] { services_.raise(); });
}

void MprisService::Quit() {
  // Queued: the reply goes out before the program starts its end.
  QTimer::singleShot(0, this, GuardedSlot([this] { services_.quit(); }));
}

}  // namespace kalvora
