#pragma once
// A thread object in the manner the program's workers need: configured
// before it starts, running Execute once, with a stop flag that the run
// polls, and optionally freeing itself when the run ends.
#include <atomic>
#include <memory>
#include <thread>

namespace kalvora {

class WorkerThread {
 public:
  // State that outlives the object, so the user-interface thread can ask a
  // worker that may have freed itself whether it still runs, or stop it.
  struct Control {
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
  };

  WorkerThread();
  virtual ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // When true (the default) the object deletes itself after Execute returns,
  // on its own thread; nobody may touch it after Start except through
  // control(). When false, the destructor joins the thread.
  bool FreeOnTerminate = true;

  void Start();
  void Terminate() { control_->stop.store(true); }
  bool Terminated() const { return control_->stop.load(); }
  std::shared_ptr<Control> control() const { return control_; }

 protected:
  virtual void Execute() = 0;

 private:
  void Run();

  std::shared_ptr<Control> control_;
  std::thread thread_;
};

}  // namespace kalvora
