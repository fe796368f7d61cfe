/*
 * Fills the function table through OpenOnce and returns its address only when the library is
 * usable.
 */
#include "listen/core/PortAudioLibrary.h"

#include "base/SharedLibrary.h"

namespace kalvora {

const PortAudioLibrary* PortAudio() {
  const auto& portAudio = OpenOnce<PortAudioLibrary>(
      "libportaudio.so.2", [](SharedLibrary& library, PortAudioLibrary& pa) {
// For Initialize, this binds pa.Initialize to the symbol "Pa_Initialize".
#define KALVORA_PORTAUDIO_BIND(name) library.Bind(pa.name, "Pa_" #name);
        KALVORA_PORTAUDIO_FUNCTIONS(KALVORA_PORTAUDIO_BIND)
#undef KALVORA_PORTAUDIO_BIND
      });
  return portAudio.library.Usable() ? &portAudio.functions : nullptr;
}

}  // namespace kalvora
