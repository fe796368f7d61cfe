#include "upkeep/ui/UpdateCheck.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <utility>

#include "base/Log.h"
#include "base/ProgramState.h"
#include "base/ui/ErrorHandling.h"
#include "base/ui/MessageBoxes.h"
#include "net/ConnectionSettings.h"
#include "upkeep/core/FileDigest.h"
#include "upkeep/core/UpdatePlace.h"
#include "upkeep/core/VersionFile.h"

namespace kalvora {

UpdateCheck::UpdateCheck(UpdateServices services,
                         std::function<void(const QString& caption)> offerUpdate)
    : services_(std::move(services)), offerUpdate_(std::move(offerUpdate)) {}

void UpdateCheck::CheckForUpdate() {
  const std::filesystem::path folder = UpdateWorkFolder(*services_.dataFolder);
  const std::string& key = services_.connection->UpdateKey;
  // The last run's replacement failed: said once, and that version is not
  // downloaded again at every start.
  if (const std::optional<InstallNote> note = TakeInstallNote(folder)) {
    std::filesystem::path program;
    try {
      program = SelfExecutablePath();
    } catch (...) {
    }
    LogWarning(LogArea::Upkeep, "the last update was not installed: " + note->step);
    RememberTold(folder, note->digest, key);
    ShowMessageBox({QString::fromStdString(InstallFailureMessage(*note, program)),
                    QStringLiteral("Ошибка"), MsgIcon::Error, MsgButtons::Ok});
  }
  try {
    const std::vector<std::string>& lines = FetchVersionLines(services_);
    if (lines.empty() || SameDigestText(lines[kDigestLine], SelfDigest())) return;
    if (lines.size() <= kVersionNameLine) return;
    if (AlreadyTold(folder, lines[kDigestLine], key)) return;
    if (!SayIfNotInstallable(services_, SelfExecutablePath())) return;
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
