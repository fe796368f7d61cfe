#include "listen/ui/SoundInfoControl.h"

#include "app/ui/MainForm.h"

namespace kalvora {

void SoundInfoControl::StartSoundInfo() {}

void SoundInfoControl::TerminateGetSoundInfo() {}

}  // namespace kalvora
