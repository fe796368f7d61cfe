#include "search/ui/ServiceWords.h"

namespace kalvora {

// No service word is known yet: every text is searched for.
bool RunServiceWord(TMainForm&, const QString&) { return false; }

}  // namespace kalvora
