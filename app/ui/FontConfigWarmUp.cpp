#include "app/ui/FontConfigWarmUp.h"

#ifdef KALVORA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace kalvora {

FontConfigWarmUp::FontConfigWarmUp() {
#ifdef KALVORA_HAVE_FONTCONFIG
  // fontconfig keeps one configuration for the process and makes it safely
  // from any thread: should the fonts be asked for before this is done, the
  // asker makes its own and the first one made is kept.
  thread_ = std::jthread([] { FcInit(); });
#endif
}

}  // namespace kalvora
