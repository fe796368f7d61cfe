#include "base/ui/QtUiDispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "base/ui/ErrorHandling.h"

namespace kalvora {

void QtUiDispatcher::Post(std::function<void()> task) {
  QMetaObject::invokeMethod(
      qApp, [task = std::move(task)] { Guarded(task); }, Qt::QueuedConnection);
}

void QtUiDispatcher::Send(std::function<void()> task) {
  if (QThread::currentThread() == qApp->thread()) {
    Guarded(task);
    return;
  }
  QMetaObject::invokeMethod(
      qApp, [&task] { Guarded(task); }, Qt::BlockingQueuedConnection);
}

QtUiDispatcher& QtUiDispatcher::Instance() {
  static QtUiDispatcher dispatcher;
  return dispatcher;
}

}  // namespace kalvora
