#pragma once
// One running copy of the program a session: a later start hands over to
// the copy that runs (over the session bus, whose name for the program it
// holds), which brings its main window forward, and ends. Without a session
// bus every start runs on its own, as before.
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>
#include <functional>

namespace kalvora {

class RunningCopy : public QObject {
  Q_OBJECT

 public:
  // Takes the program's name on `bus`, or, when another copy holds it, asks
  // that one to come forward.
  explicit RunningCopy(QDBusConnection bus);
  ~RunningCopy() override;
  RunningCopy(const RunningCopy&) = delete;
  RunningCopy& operator=(const RunningCopy&) = delete;

  // Another copy runs and has been asked to show itself: this start ends.
  bool HandedOver() const { return handedOver_; }
  // What a later start's request does here; until it is set, such a request
  // is answered and does nothing (the window is on its way anyway).
  void OnActivate(std::function<void()> raise) { raise_ = std::move(raise); }

  // For the adaptor.
  void Activate();

 private:
  QDBusConnection bus_;
  bool owner_ = false;
  bool handedOver_ = false;
  std::function<void()> raise_;
};

// The desktop's interface for bringing a running application forward.
class RunningCopyAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

 public:
  explicit RunningCopyAdaptor(RunningCopy* copy);

 public slots:
  void Activate(const QVariantMap& platformData);

 private:
  RunningCopy* copy_;
};

}  // namespace kalvora
