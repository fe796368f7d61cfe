#include "base/WorkerRegistry.h"

#include <exception>
#include <string>

#include "base/Log.h"
#include "base/UiDispatcher.h"

namespace kalvora {
namespace {

void JoinEach(std::vector<std::thread>& threads) {
  for (std::thread& thread : threads) thread.join();
}

}  // namespace

WorkerRegistry::~WorkerRegistry() {
  StopAll();
  JoinAll();
}

WorkerRegistry& WorkerRegistry::Program() {
  static WorkerRegistry registry;
  return registry;
}

void WorkerRegistry::Start(std::function<void()> run, std::function<void()> stop) {
  std::vector<std::thread> ended;
  {
    std::unique_lock lock(mutex_);
    if (stopping_ && stop) {
      // Outside the lock: a stop may take locks of its own.
      lock.unlock();
      stop();
      lock.lock();
    }
    ended = TakeEnded(0);
    const uint64_t id = nextId_++;
    Worker& worker = workers_.emplace_back();
    worker.id = id;
    worker.stop = std::move(stop);
    try {
      // Made under the lock, so that nobody can take the thread out of its
      // entry before it is in there; the run's end waits for the lock.
      worker.thread = std::thread([this, id, run = std::move(run)] {
        try {
          run();
        } catch (const std::exception& error) {
          LogWarning(LogArea::Base,
                     std::string("a worker thread ended by an error: ") + error.what());
        } catch (...) {
          LogWarning(LogArea::Base, "a worker thread ended by an error of unknown kind");
        }
        Ended(id);
      });
    } catch (...) {
      workers_.pop_back();
      lock.unlock();
      JoinEach(ended);
      throw;
    }
  }
  JoinEach(ended);
}

void WorkerRegistry::Ended(uint64_t id) {
  std::vector<std::thread> ended;
  {
    std::lock_guard lock(mutex_);
    // Only workers that ended before this one are taken, and this one is
    // marked in the same step: so no two ending threads ever wait for each
    // other, and this thread is joined by whoever comes next.
    ended = TakeEnded(id);
    for (Worker& worker : workers_) {
      if (worker.id != id) continue;
      worker.ended = true;
      worker.stop = nullptr;  // lets go of the state it shared with the run
      break;
    }
  }
  JoinEach(ended);
}

std::vector<std::thread> WorkerRegistry::TakeEnded(uint64_t keep) {
  std::vector<std::thread> ended;
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->ended && it->id != keep) {
      ended.push_back(std::move(it->thread));
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
  return ended;
}

size_t WorkerRegistry::Reap() {
  std::vector<std::thread> ended;
  {
    std::lock_guard lock(mutex_);
    ended = TakeEnded(0);
  }
  JoinEach(ended);
  return ended.size();
}

void WorkerRegistry::StopAll() {
  std::vector<std::function<void()>> stops;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (const Worker& worker : workers_) {
      if (!worker.ended && worker.stop) stops.push_back(worker.stop);
    }
  }
  // Outside the lock: a stop takes the locks of its worker's shared state,
  // which the worker may hold while it ends.
  for (const auto& stop : stops) stop();
}

void WorkerRegistry::JoinAll() {
  const std::thread::id self = std::this_thread::get_id();
  for (;;) {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->thread.get_id() == self) {
          // A worker ending the program cannot wait for itself; its thread
          // is joined by the next one to come.
          ++it;
          continue;
        }
        threads.push_back(std::move(it->thread));
        it = workers_.erase(it);
      }
    }
    if (threads.empty()) return;
    JoinEach(threads);
  }
}

void WorkerRegistry::StopAndJoin(UiDispatcher& ui) {
  StopAll();
  ui.Stop();
  JoinAll();
}

size_t WorkerRegistry::Live() const {
  std::lock_guard lock(mutex_);
  return workers_.size();
}

size_t WorkerRegistry::Running() const {
  std::lock_guard lock(mutex_);
  size_t running = 0;
  for (const Worker& worker : workers_) {
    if (!worker.ended) ++running;
  }
  return running;
}

}  // namespace kalvora
