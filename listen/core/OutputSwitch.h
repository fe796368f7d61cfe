#pragma once
// Keeps the audio output running only while something plays. A running
// output pulls frames all the time, silence included (about 1 % of a core
// through a sound server), and starting or stopping a device takes tens of
// milliseconds, so both happen on a thread of this switch's own, never on
// the caller's.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kalvora {

class AudioOutput;

class OutputSwitch {
 public:
  // `output` is open and stopped, and outlives the switch. `playing` tells
  // whether anything is to be heard now; it is asked on the switch's thread,
  // every `idleCheck` while the output runs, and the output stops the first
  // time it answers false.
  OutputSwitch(AudioOutput& output, std::function<bool()> playing,
               std::chrono::milliseconds idleCheck);
  // Leaves the output as it is.
  ~OutputSwitch();
  OutputSwitch(const OutputSwitch&) = delete;
  OutputSwitch& operator=(const OutputSwitch&) = delete;

  // Something has begun to play: the output starts, unless it runs.
  // Returns at once.
  void Wake();
  // Whether the output runs now (it may be about to start or stop).
  bool Running() const;

 private:
  void Run();

  AudioOutput& output_;
  const std::function<bool()> playing_;
  const std::chrono::milliseconds idleCheck_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool woken_ = false;
  bool running_ = false;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace kalvora
