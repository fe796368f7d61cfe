/*
 * Fetches the version file and keeps its lines in the program state, which callers then read by
 * reference.
 */
#include "upkeep/ui/UpdateServices.h"

#include "base/ProgramState.h"
#include "base/TextLines.h"
#include "net/ConnectionSettings.h"
#include "upkeep/core/VersionFile.h"

namespace kalvora {

const std::vector<std::string>& FetchVersionLines(const UpdateServices& services) {
  ProgramState& state = *services.state;
  // Old lines go first, so a throwing fetch cannot leave them behind.
  state.VersionLines.clear();
  state.VersionLinesCreated = true;
  state.VersionLines =
      SplitLines(services.fetchPage(services.connection->MakerSite + kVersionFilePath).Text());
  return state.VersionLines;
}

}  // namespace kalvora
