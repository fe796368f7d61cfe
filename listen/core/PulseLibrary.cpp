/*
 * Expands the header's function list into one Bind call per entry, so a name added there gets both
 * its field and its lookup.
 */
#include "listen/core/PulseLibrary.h"

#include "base/SharedLibrary.h"

namespace kalvora {

const PulseLibrary* Pulse() {
  const auto& pulse =
      OpenOnce<PulseLibrary>("libpulse.so.0", [](SharedLibrary& library, PulseLibrary& pa) {
#define KALVORA_PULSE_BIND(name) library.Bind(pa.name, "pa_" #name);
        KALVORA_PULSE_FUNCTIONS(KALVORA_PULSE_BIND)
#undef KALVORA_PULSE_BIND
      });
  return pulse.library.Usable() ? &pulse.functions : nullptr;
}

}  // namespace kalvora
