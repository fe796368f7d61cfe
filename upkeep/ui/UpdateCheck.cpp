#include "upkeep/ui/UpdateCheck.h"

#include <exception>

#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "base/Log.h"
#include "base/TextLines.h"
#include "base/ui/ErrorHandling.h"
#include "upkeep/core/FileDigest.h"
#include "upkeep/core/VersionFile.h"
#include "upkeep/ui/AutoUpdateForm.h"

namespace kalvora {

void UpdateCheck::CheckForUpdate() {
  try {
    ProgramState& state = form_.State;
    // Created before the request, so it exists (empty) when the request fails.
    state.VersionLines.clear();
    state.VersionLinesCreated = true;
    state.VersionLines = SplitLines(form_.FetchPage(form_.Connection.MakerSite + kVersionFilePath).Text());
    const std::vector<std::string>& lines = state.VersionLines;
    if (lines.empty() || SameDigestText(lines[kDigestLine], SelfDigest())) return;
    if (lines.size() <= kVersionNameLine) return;
    AutoUpdateForm->setWindowTitle(QStringLiteral("Обновление до версии ") +
                                   QString::fromStdString(lines[kVersionNameLine]));
    AutoUpdateForm->exec();
  } catch (...) {
    // The check never stands in the way of the start; the trace keeps why
    // it failed.
    LogWarning(LogArea::Upkeep,
               "update check failed: " + ExceptionMessage(std::current_exception()));
  }
}

}  // namespace kalvora
