#pragma once
// A PulseAudio server for the run with one null sink: what the program
// plays through the system's default output (PortAudio's ALSA default, which
// goes to PulseAudio) lands there, paced in real time as a sound card would
// pace it, and `parec -d nullsink.monitor` can record it. PULSE_SERVER is
// set for this process and the children it starts.
#include <filesystem>
#include <memory>

#include "bench/support/ChildProcess.h"

namespace kalvora::bench {

class NullSinkSound {
 public:
  static constexpr const char* kSinkName = "nullsink";

  // Starts the server when pulseaudio is on PATH; running() says whether
  // it took connections in time.
  NullSinkSound();
  ~NullSinkSound();
  NullSinkSound(const NullSinkSound&) = delete;
  NullSinkSound& operator=(const NullSinkSound&) = delete;

  bool running() const { return server_ != nullptr; }

 private:
  std::filesystem::path folder_;  // holds the server's socket
  std::unique_ptr<BackgroundProcess> server_;
};

}  // namespace kalvora::bench
