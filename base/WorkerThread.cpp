#include "base/WorkerThread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <string>

namespace kalvora {

namespace {

// The nicest value the system knows.
constexpr int kNicest = 19;

// On Linux a thread has a nice value of its own, named by its thread id.
std::optional<int> ThisThreadNice() {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  if (nice == -1 && errno != 0) return std::nullopt;
  return nice;
}

// Below the thread that started the worker, whatever that runs at: a
// program started under `nice` keeps its workers under its window too.
// Failing (a sandbox may forbid it) only leaves the thread as it was.
void LowerThisThreadPriority(std::optional<int> starterNice) {
  if (!starterNice) return;
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()),
              std::min(*starterNice + kWorkerNice, kNicest));
}

}  // namespace

WorkerThread::WorkerThread(LogArea area) : area_(area), control_(std::make_shared<Control>()) {}

WorkerThread::~WorkerThread() {
  // The last net for a worker that does not free itself: its run uses the
  // object until it has ended. (Its owner should have waited already: the
  // parts of a derived class are gone by now.)
  if (started_ && !FreeOnTerminate) WaitFor();
}

void WorkerThread::WaitFor() { control_->running.wait(true); }

void WorkerThread::Start(WorkerRegistry& registry) {
  started_ = true;
  control_->running.store(true);
  try {
    registry.Start([this, starterNice = ThisThreadNice()] { Run(starterNice); },
                   [control = control_, abort = abort_] {
                     control->programEnd.store(true);
                     control->stop.store(true);
                     if (abort) abort();
                   });
  } catch (...) {
    started_ = false;
    control_->running.store(false);
    throw;
  }
}

void WorkerThread::Run(std::optional<int> starterNice) {
  // Keep the control block alive past a self-delete.
  const std::shared_ptr<Control> control = control_;
  // Background work: twenty downloads at full speed must not keep the window
  // and the sound waiting for a core.
  LowerThisThreadPriority(starterNice);
  try {
    Execute();
  } catch (const std::exception& error) {
    // Nothing of a worker's failure reaches the user; the trace keeps it.
    LogWarning(area_, std::string("a worker thread ended by an error: ") + error.what());
  } catch (...) {
    LogWarning(area_, "a worker thread ended by an error of unknown kind");
  }
  if (FreeOnTerminate) delete this;
  // Past this point the object may be gone (freed above, or by its owner).
  control->running.store(false);
  control->running.notify_all();
}

}  // namespace kalvora
