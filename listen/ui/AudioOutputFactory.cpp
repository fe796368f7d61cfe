/*
 * Builds the audio engine on the output that the stored factory makes, or on the system output
 * while that factory is empty, as it is at first.
 */
#include "listen/ui/AudioOutputFactory.h"

#include "listen/core/AudioOutput.h"

namespace kalvora {

namespace {

AudioOutputFactory& Factory() {
  static AudioOutputFactory factory;
  return factory;
}

}  // namespace

void SetAudioOutputFactory(AudioOutputFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<AudioEngine> CreateAudioEngine(CookieStore* cookies) {
  const AudioOutputFactory& factory = Factory();
  return std::make_unique<AudioEngine>(cookies, factory ? factory() : MakeSystemOutput());
}

}  // namespace kalvora
