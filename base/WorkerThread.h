#pragma once
// A thread object in the manner the program's workers need: configured
// before it starts, running Execute once, with a stop flag that the run
// polls, and optionally freeing itself when the run ends. Its thread belongs
// to a WorkerRegistry, which joins it once the run has returned and stops
// and joins it when the program ends.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "base/Log.h"
#include "base/WorkerRegistry.h"

namespace kalvora {

// How much workers give way to the window's and the sound's threads: each
// run's nice value is this much above that of the thread that started it.
inline constexpr int kWorkerNice = 10;

class WorkerThread {
 public:
  // State that outlives the object, so the user-interface thread can ask a
  // worker that may have freed itself whether it still runs, or stop it.
  struct Control {
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
    // Set before `stop` when the program's end asks the run to stop (the
    // registry's StopAll), not a person: a run may keep its work then.
    std::atomic<bool> programEnd{false};
  };

  // `area` is where an error that ends the run is logged.
  explicit WorkerThread(LogArea area = LogArea::Base);
  virtual ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // When true (the default) the object deletes itself after Execute returns,
  // on its own thread; nobody may touch it after Start except through
  // control(). When false, its owner deletes it once WaitFor has returned.
  bool FreeOnTerminate = true;

  // Starts the run on a thread that `registry` owns. Throws when no thread
  // can be made; the object is then still the caller's.
  void Start(WorkerRegistry& registry = WorkerRegistry::Program());
  // For a worker that does not free itself: waits until its run has ended.
  void WaitFor();
  void Terminate() { control_->stop.store(true); }
  bool Terminated() const { return control_->stop.load(); }
  // Whether the stop is the program's end's; true only once Terminated is.
  bool StoppedByProgramEnd() const { return control_->programEnd.load(); }
  std::shared_ptr<Control> control() const { return control_; }

 protected:
  virtual void Execute() = 0;
  // Set before Start (in the constructor): what, besides the stop flag, ends
  // a run that waits on something, such as cutting its connection. It is
  // called when the program's end stops the worker, from another thread and
  // possibly after the object has freed itself: it may only use state it
  // shares with the run, never the object.
  void SetAbort(std::function<void()> abort) { abort_ = std::move(abort); }

 private:
  // `starterNice`: the starting thread's nice value, when it could be read.
  void Run(std::optional<int> starterNice);

  LogArea area_;
  std::shared_ptr<Control> control_;
  std::function<void()> abort_;
  bool started_ = false;
};

}  // namespace kalvora
