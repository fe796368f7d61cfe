#pragma once
// Where the player's engine sends its samples. The program uses the sound
// card; window tests choose the paced null output before the windows exist.
#include <functional>
#include <memory>

#include "listen/core/AudioEngine.h"

namespace kalvora {

class AudioOutput;
class CookieStore;

using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;

// Process-wide, user-interface thread only; an empty factory restores the
// sound card.
void SetAudioOutputFactory(AudioOutputFactory factory);

// An engine on the chosen output (not yet initialised).
std::unique_ptr<AudioEngine> CreateAudioEngine(CookieStore* cookies);

}  // namespace kalvora
