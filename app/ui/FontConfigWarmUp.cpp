#include "app/ui/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace kalvora {

FontConfigWarmUp::FontConfigWarmUp() {
  // fontconfig keeps one configuration for the process and makes it safely
  // from any thread: should the fonts be asked for before this is done, the
  // asker makes its own and the first one made is kept.
  thread_ = std::jthread([] { FcInit(); });
}

}  // namespace kalvora
