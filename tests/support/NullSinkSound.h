#pragma once
// A PulseAudio server for the run with one null sink: what a program plays
// through the desktop's sound server lands there, paced in real time as a
// sound card would pace it, and `parec -d nullsink.monitor` can record it.
// PULSE_SERVER is set for this process and the children it starts.
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/BackgroundProcess.h"

namespace kalvora::test {

class NullSinkSound {
 public:
  static constexpr const char* kSinkName = "nullsink";
  static constexpr const char* kMonitorName = "nullsink.monitor";

  // Starts the server when pulseaudio is on PATH; running() says whether
  // it took connections in time.
  NullSinkSound();
  ~NullSinkSound();
  NullSinkSound(const NullSinkSound&) = delete;
  NullSinkSound& operator=(const NullSinkSound&) = delete;

  bool running() const { return server_ != nullptr; }
  // The PULSE_SERVER value that reaches it ("unix:/.../pulse.socket").
  const std::string& address() const { return address_; }

 private:
  std::filesystem::path folder_;  // holds the server's socket
  std::string address_;
  std::unique_ptr<BackgroundProcess> server_;
};

}  // namespace kalvora::test
