/*
 * Leaves through std::_Exit, so buffered stream output may be lost too.
 */
#include "upkeep/core/ProgramEnd.h"

#include <cstdlib>

namespace kalvora {

void EndProcessNow(int code) { std::_Exit(code); }

}  // namespace kalvora
