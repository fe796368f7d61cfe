#pragma once
// The owner of the program's worker threads. Every worker runs on a thread
// held here, never a detached one: a thread whose run has returned is joined
// soon after (by the next worker that starts or ends, or by Reap), and when
// the program ends every worker is asked to stop and joined, so that none
// outlives the windows and objects it reports to.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace kalvora {

class UiDispatcher;

class WorkerRegistry {
 public:
  WorkerRegistry() = default;
  // Stops and joins whatever still runs.
  ~WorkerRegistry();
  WorkerRegistry(const WorkerRegistry&) = delete;
  WorkerRegistry& operator=(const WorkerRegistry&) = delete;

  // The program's registry, which WorkerThread::Start uses unless told
  // otherwise.
  static WorkerRegistry& Program();

  // Runs `run` on a new thread held here. `stop` asks the run to end soon;
  // it may be called from any thread, also once the run has returned, so it
  // may only use state it shares with the run (a worker that frees itself is
  // gone by then). After StopAll a new worker is asked to stop before its
  // run begins. Throws std::system_error when no thread can be made.
  void Start(std::function<void()> run, std::function<void()> stop);

  // Joins the threads whose run has returned; returns how many it joined.
  size_t Reap();
  // Asks every worker whose run has not returned to stop; returns at once.
  void StopAll();
  // Waits for every run to end and joins every thread but the caller's own.
  // A worker that waits in a synchronised call to the user-interface thread
  // must be released first, when that thread is the one joining: see
  // StopAndJoin.
  void JoinAll();
  // The program's end, on the user-interface thread: StopAll; then `ui`
  // refuses further hand-overs and releases the workers that wait for one;
  // then JoinAll.
  void StopAndJoin(UiDispatcher& ui);

  // Threads not joined yet.
  size_t Live() const;
  // Runs that have not returned yet.
  size_t Running() const;

 private:
  struct Worker {
    uint64_t id = 0;
    std::thread thread;
    std::function<void()> stop;
    bool ended = false;  // the run has returned
  };
  // Run on a worker's own thread once its run has returned.
  void Ended(uint64_t id);
  // Moves the threads of ended workers out of the list, all but `keep`'s.
  // The caller holds mutex_ and joins them after letting it go.
  std::vector<std::thread> TakeEnded(uint64_t keep);

  mutable std::mutex mutex_;
  std::list<Worker> workers_;
  uint64_t nextId_ = 1;
  bool stopping_ = false;
};

}  // namespace kalvora
