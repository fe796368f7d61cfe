#pragma once
// PortAudio's functions, from the library opened only where no sound
// server answers, instead of at the program's start (see
// base/SharedLibrary.h): it brings the JACK and ALSA libraries with it.
#include <portaudio.h>

namespace kalvora {

// Each entry is the PortAudio function of that name with "Pa_" before it.
// clang-format off
#define KALVORA_PORTAUDIO_FUNCTIONS(X) \
  X(Initialize) X(Terminate) X(GetDefaultOutputDevice) X(GetDeviceInfo) \
  X(OpenStream) X(CloseStream) X(StartStream) X(StopStream) \
  X(IsStreamActive) X(IsStreamStopped) X(GetStreamInfo)
// clang-format on

struct PortAudioLibrary {
// `name` stands for the member's name, not a value: no parentheses.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define KALVORA_PORTAUDIO_ENTRY(name) decltype(&::Pa_##name) name;
  KALVORA_PORTAUDIO_FUNCTIONS(KALVORA_PORTAUDIO_ENTRY)
#undef KALVORA_PORTAUDIO_ENTRY
};

// The functions, the library opened on the first call from whichever
// thread; null when the system has no usable PortAudio.
const PortAudioLibrary* PortAudio();

}  // namespace kalvora
