#include "base/WorkerThread.h"

namespace kalvora {

WorkerThread::WorkerThread() : control_(std::make_shared<Control>()) {}

WorkerThread::~WorkerThread() {
  if (thread_.joinable()) thread_.join();
}

void WorkerThread::Start() {
  control_->running.store(true);
  if (FreeOnTerminate) {
    // Nobody joins a self-freeing worker; detaching here, before the run can
    // end, keeps the run from racing with this assignment.
    std::thread([this] { Run(); }).detach();
  } else {
    thread_ = std::thread([this] { Run(); });
  }
}

void WorkerThread::Run() {
  // Keep the control block alive past a self-delete.
  const std::shared_ptr<Control> control = control_;
  try {
    Execute();
  } catch (...) {
    // Workers fail silently: nothing of theirs reaches the user.
  }
  const bool freeSelf = FreeOnTerminate;
  if (freeSelf) delete this;
  control->running.store(false);
}

}  // namespace kalvora
