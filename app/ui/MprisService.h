#pragma once
// The player offered to the desktop's media keys and media controls over
// D-Bus (MPRIS 2). It works the player only through the operations of its
// buttons and bars, and reports its state as the rules of MprisState say.
// Where no bus answers it stays unregistered and the program goes on as
// before.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/core/MprisState.h"

class QSlider;
class QTimer;
class QTreeWidget;

namespace kalvora {

struct ProgramState;

// The main window's controls the media controls watch or move.
struct MprisControls {
  QTreeWidget* MusicView = nullptr;
  QSlider* VolumeTrackBar = nullptr;
  QSlider* MusicProgress = nullptr;
  QTimer* PlayerLength = nullptr;
};

// What they use of the player and the program.
struct MprisServices {
  const ProgramState* state = nullptr;
  // The address of the track last started, empty before the first.
  std::function<std::string()> currentUrl;
  // The current stream: what it does, its length and position in
  // microseconds (negative while unknown), and a move to a position.
  std::function<PlayerActivity()> activity;
  std::function<int64_t()> length;
  std::function<int64_t()> position;
  std::function<void(int64_t)> setPosition;
  // The play button's action on a row (on the current track's row it
  // pauses and resumes), and the play, previous and next buttons' clicks.
  std::function<void(int row)> play;
  std::function<void()> playButton;
  std::function<void()> previousButton;
  std::function<void()> nextButton;
  // The main window brought forward, and the program's orderly end.
  std::function<void()> raise;
  std::function<void()> quit;
};

class MprisService : public QObject {
  Q_OBJECT

 public:
  MprisService(MprisControls controls, MprisServices services, QDBusConnection bus);
  ~MprisService() override;
  MprisService(const MprisService&) = delete;
  MprisService& operator=(const MprisService&) = delete;

  // The bus name taken, empty when none was (no bus, or refused).
  const QString& BusName() const { return busName_; }

  // Compares the player with what was last reported and signals each
  // property that changed.
  void Refresh();

  // For the adaptors.
  const MprisProperties& Properties() const { return reported_; }
  QVariantMap Metadata() const;
  qlonglong Position() const;
  void PlayPause();
  void Play();
  void Pause();
  void Stop();
  void Next();
  void Previous();
  void Seek(qlonglong offset);
  void SetPosition(const QString& trackId, qlonglong position);
  void SetVolume(double volume);
  void Raise();
  void Quit();

 signals:
  void Seeked(qlonglong position);
  // Something Properties() holds has changed (bus or none).
  void changed();

 private:
  PlayerSnapshot Snapshot();
  int CurrentRow(const std::string& url) const;
  void MoveTo(int64_t position);

  MprisControls controls_;
  MprisServices services_;
  QDBusConnection bus_;
  QString busName_;
  std::string appPath_;
  MprisProperties reported_;
  // The name of the current track, kept for when a new search has taken its
  // row away.
  std::string titleUrl_;
  std::string title_;
};

}  // namespace kalvora
