#include "upkeep/ui/UpdateServices.h"

#include "base/TextLines.h"
#include "net/ConnectionSettings.h"
#include "upkeep/core/VersionFile.h"

namespace kalvora {

const std::vector<std::string>& FetchVersionLines(const UpdateServices& services) {
  std::vector<std::string>& lines = *services.versionLines;
  lines.clear();
  lines = SplitLines(services.fetchPage(services.connection->MakerSite + kVersionFilePath).Text());
  return lines;
}

}  // namespace kalvora
