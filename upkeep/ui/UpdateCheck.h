#pragma once
#include <QString>
#include <functional>

#include "upkeep/ui/UpdateServices.h"

namespace kalvora {

// The start-up comparison with the maker's version file.
class UpdateCheck {
 public:
  // `offerUpdate` shows the update window modally with `caption`.
  UpdateCheck(UpdateServices services, std::function<void(const QString& caption)> offerUpdate);
  void CheckForUpdate();

 private:
  UpdateServices services_;
  std::function<void(const QString& caption)> offerUpdate_;
};

}  // namespace kalvora
