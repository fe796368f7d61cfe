#pragma once
// Where the engine's mixed samples go. The output pulls: its own thread (the
// device's callback, or a timer thread) asks for the next frames whenever it
// needs them, so the engine never blocks waiting for the device.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kalvora {

class AudioOutput {
 public:
  // Fills `frames` interleaved frames of signed 16-bit samples, the first of
  // which reaches the listener at `heardAt` (what the device still holds
  // lies between). Runs on the output's thread, so it must not wait for
  // anything held for long.
  using RenderFn = std::function<void(int16_t* samples, size_t frames,
                                      std::chrono::steady_clock::time_point heardAt)>;

  virtual ~AudioOutput() = default;

  // Prepares the device; false when there is none. `render` is kept until Close.
  virtual bool Open(int sampleRate, int channels, RenderFn render) = 0;
  // Starts pulling frames (again, after Stop).
  virtual bool Start() = 0;
  // Stops pulling frames; Start resumes. Once it returns, `render` is not running.
  virtual void Stop() = 0;
  // Releases the device. Safe to call when not open.
  virtual void Close() = 0;
};

using AudioOutputMaker = std::function<std::unique_ptr<AudioOutput>()>;

// The desktop's sound server when one answers, else the system's default
// device through PortAudio (which is then the only one to touch the sound
// devices).
std::unique_ptr<AudioOutput> MakeSystemOutput();
// The first of `candidates` that opens, each made only once the ones before
// it have failed to; every Open chooses afresh.
std::unique_ptr<AudioOutput> MakeFirstOpeningOutput(std::vector<AudioOutputMaker> candidates);
// The sound server the desktop runs (PulseAudio, or PipeWire's PulseAudio
// server), spoken to directly; never starts one.
std::unique_ptr<AudioOutput> MakePulseAudioOutput();
// The system's default device through PortAudio.
std::unique_ptr<AudioOutput> MakePortAudioOutput();
// No device: frames are consumed at real time on a thread of its own, paced
// by the steady clock, so positions move as they would when heard.
std::unique_ptr<AudioOutput> MakeNullOutput();

}  // namespace kalvora
