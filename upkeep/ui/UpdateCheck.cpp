#include "upkeep/ui/UpdateCheck.h"

#include "app/ui/MainForm.h"

namespace kalvora {

void UpdateCheck::CheckForUpdate() {}

}  // namespace kalvora
