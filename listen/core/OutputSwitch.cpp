/*
 * Starts and stops the output from one worker thread, so Wake only sets a flag and notifies. The
 * loop handles a wake first; otherwise it sleeps until woken while stopped, or for idleCheck_
 * while running, and then asks playing_ whether to go on. The mutex guards the flags and is
 * released around the calls to the output and playing_.
 */
#include "listen/core/OutputSwitch.h"

#include <utility>

#include "listen/core/AudioOutput.h"

namespace kalvora {

OutputSwitch::OutputSwitch(AudioOutput& output, std::function<bool()> playing,
                           std::chrono::milliseconds idleCheck)
    : output_(output), playing_(std::move(playing)), idleCheck_(idleCheck) {
  thread_ = std::thread([this] { Run(); });
}

OutputSwitch::~OutputSwitch() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void OutputSwitch::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  changed_.notify_all();
}

bool OutputSwitch::Running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

void OutputSwitch::Run() {
  std::unique_lock lock(mutex_);
  while (!ending_) {
    if (woken_) {
      // Cleared before Start is called, so a wake arriving during that call is kept for the next
      // turn.
      woken_ = false;
      if (running_) continue;
      lock.unlock();
      const bool started = output_.Start();
      lock.lock();
      // After a failed start the loop sleeps until another Wake.
      running_ = started;
      continue;
    }
    if (!running_) {
      // Nothing to watch: asleep until woken.
      changed_.wait(lock, [this] { return woken_ || ending_; });
      continue;
    }
    if (changed_.wait_for(lock, idleCheck_, [this] { return woken_ || ending_; })) continue;
    lock.unlock();
    const bool stillPlaying = playing_();
    if (!stillPlaying) output_.Stop();
    lock.lock();
    // A wake that came meanwhile starts the output again on the next turn.
    if (!stillPlaying) running_ = false;
  }
}

}  // namespace kalvora
