/*
 * Tasks are posted to the application object's event queue and run on its thread inside Guarded,
 * so their errors reach HandleException. Without an application object nothing is posted and the
 * result is false.
 */
#include "base/ui/QtUiDispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include "base/ui/ErrorHandling.h"

namespace kalvora {
namespace {

void StopWithTheApplication() { QtUiDispatcher::Instance().Stop(); }

}  // namespace

// Queued even from the user-interface thread: the task runs on a later turn of the event loop, not
// inside this call.
bool QtUiDispatcher::Deliver(std::function<void()> task) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  return QMetaObject::invokeMethod(
      app, [task = std::move(task)] { Guarded(task); }, Qt::QueuedConnection);
}

bool QtUiDispatcher::DeliverAfter(std::chrono::milliseconds delay, std::function<void()> task) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  // A timer belongs to the thread that starts it: the request crosses first.
  return QMetaObject::invokeMethod(
      app,
      [app, delay, task = std::move(task)]() mutable {
        // The delay counts from here, so time spent waiting in the queue adds to it.
        QTimer::singleShot(delay, app, [task = std::move(task)] { Guarded(task); });
      },
      Qt::QueuedConnection);
}

bool QtUiDispatcher::OnUiThread() const {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void QtUiDispatcher::RunHere(const std::function<void()>& task) { Guarded(task); }

QtUiDispatcher& QtUiDispatcher::Instance() {
  static QtUiDispatcher dispatcher;
  // A static's initialiser runs once, so the routine is registered once however often Instance is
  // called.
  static const bool stopsWithTheApplication = [] {
    qAddPostRoutine(StopWithTheApplication);
    return true;
  }();
  (void)stopsWithTheApplication;
  return dispatcher;
}

}  // namespace kalvora
