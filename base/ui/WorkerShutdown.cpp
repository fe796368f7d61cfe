/*
 * Stops and joins the program's registered workers, at once or when the application emits
 * aboutToQuit.
 */
#include "base/ui/WorkerShutdown.h"

#include <QCoreApplication>
#include <string>

#include "base/Log.h"
#include "base/WorkerRegistry.h"
#include "base/ui/QtUiDispatcher.h"

namespace kalvora {

void StopAndJoinWorkers() {
  WorkerRegistry& workers = WorkerRegistry::Program();
  // Counted before the join, because afterwards the number that had been running could no longer
  // be told.
  const size_t running = workers.Running();
  workers.StopAndJoin(QtUiDispatcher::Instance());
  if (running > 0) {
    LogInfo(LogArea::Base,
            "stopped " + std::to_string(running) + " running worker thread(s) at the end");
  }
}

void JoinWorkersAtQuit(QCoreApplication& app) {
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [] { StopAndJoinWorkers(); });
}

}  // namespace kalvora
