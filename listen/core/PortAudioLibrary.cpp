#include "listen/core/PortAudioLibrary.h"

#include "base/SharedLibrary.h"

namespace kalvora {
namespace {

struct LoadedPortAudio {
  SharedLibrary library{"libportaudio.so.2"};
  PortAudioLibrary functions{};

  LoadedPortAudio() {
#define KALVORA_PORTAUDIO_BIND(name) library.Bind(functions.name, "Pa_" #name);
    KALVORA_PORTAUDIO_FUNCTIONS(KALVORA_PORTAUDIO_BIND)
#undef KALVORA_PORTAUDIO_BIND
  }
};

}  // namespace

const PortAudioLibrary* PortAudio() {
  // Never destroyed: an output that outlives main still closes through it.
  static const LoadedPortAudio& portAudio = *new LoadedPortAudio;
  return portAudio.library.Usable() ? &portAudio.functions : nullptr;
}

}  // namespace kalvora
