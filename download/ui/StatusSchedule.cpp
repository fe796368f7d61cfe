#include "download/ui/StatusSchedule.h"

#include <QCoreApplication>
#include <QTimer>
#include <utility>

#include "base/ui/QtUiDispatcher.h"

namespace kalvora {

DownloadHost::Schedule UiThreadSchedule() {
  return [](std::chrono::milliseconds delay, std::function<void()> task) {
    // A timer belongs to the thread that starts it, so the worker's request
    // crosses to the user-interface thread first.
    QtUiDispatcher::Instance().Post([delay, task = std::move(task)]() mutable {
      QTimer::singleShot(delay, QCoreApplication::instance(), std::move(task));
    });
  };
}

}  // namespace kalvora
