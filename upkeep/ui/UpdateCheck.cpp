#include "upkeep/ui/UpdateCheck.h"

#include <exception>
#include <utility>

#include "base/Log.h"
#include "base/ui/ErrorHandling.h"
#include "upkeep/core/FileDigest.h"
#include "upkeep/core/VersionFile.h"

namespace kalvora {

UpdateCheck::UpdateCheck(UpdateServices services,
                         std::function<void(const QString& caption)> offerUpdate)
    : services_(std::move(services)), offerUpdate_(std::move(offerUpdate)) {}

void UpdateCheck::CheckForUpdate() {
  try {
    const std::vector<std::string>& lines = FetchVersionLines(services_);
    if (lines.empty() || SameDigestText(lines[kDigestLine], SelfDigest())) return;
    if (lines.size() <= kVersionNameLine) return;
    offerUpdate_(QCoreApplication::translate("kalvora::UpdateCheck", "Обновление до версии ") +
                 QString::fromStdString(lines[kVersionNameLine]));
  } catch (...) {
    // The check never stands in the way of the start; the trace keeps why
    // it failed.
    LogWarning(LogArea::Upkeep,
               "update check failed: " + ExceptionMessage(std::current_exception()));
  }
}

}  // namespace kalvora
