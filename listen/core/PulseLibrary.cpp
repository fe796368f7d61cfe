#include "listen/core/PulseLibrary.h"

#include "base/SharedLibrary.h"

namespace kalvora {
namespace {

struct LoadedPulse {
  SharedLibrary library{"libpulse.so.0"};
  PulseLibrary functions{};

  LoadedPulse() {
#define KALVORA_PULSE_BIND(name) library.Bind(functions.name, "pa_" #name);
    KALVORA_PULSE_FUNCTIONS(KALVORA_PULSE_BIND)
#undef KALVORA_PULSE_BIND
  }
};

}  // namespace

const PulseLibrary* Pulse() {
  // Never destroyed: an output that outlives main still closes through it.
  static const LoadedPulse& pulse = *new LoadedPulse;
  return pulse.library.Usable() ? &pulse.functions : nullptr;
}

}  // namespace kalvora
