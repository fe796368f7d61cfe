#include "upkeep/ui/UpdateServices.h"

#include <QCoreApplication>

#include "base/Log.h"
#include "base/TextLines.h"
#include "base/ui/MessageBoxes.h"
#include "net/ConnectionSettings.h"
#include "upkeep/core/UpdatePlace.h"
#include "upkeep/core/VersionFile.h"

namespace kalvora {

const std::vector<std::string>& FetchVersionLines(const UpdateServices& services) {
  std::vector<std::string>& lines = *services.versionLines;
  lines.clear();
  lines = SplitLines(
      services.fetchPage(services.connection->MakerSite + kVersionFilePath, *services.versionLimits)
          .Text());
  return lines;
}

bool SayIfNotInstallable(const UpdateServices& services, const std::filesystem::path& program) {
  const std::vector<std::string>& lines = *services.versionLines;
  if (lines.size() <= kDigestLine) return false;
  const std::string& key = services.connection->UpdateKey;
  const QString version = lines.size() > kVersionNameLine
                              ? QString::fromStdString(lines[kVersionNameLine])
                              : QStringLiteral("?");
  const QString site = QString::fromStdString(services.connection->MakerSite);
  QString text;
  if (key.empty()) {
    text = QCoreApplication::translate(
               "kalvora::UpdateCheck",
               "Вышла новая версия программы: %1. В настройках подключения не задан ключ "
               "проверки обновлений, поэтому она не загружена. Новую версию можно взять на "
               "сайте программы: %2")
               .arg(version, site);
  } else if (const auto reason = CannotReplace(program)) {
    text = QCoreApplication::translate(
               "kalvora::UpdateCheck",
               "Вышла новая версия программы: %1. Установить её отсюда нельзя: %2. Новую "
               "версию можно получить из пакета вашей системы или на сайте программы: %3")
               .arg(version, QString::fromStdString(*reason), site);
  } else {
    return true;
  }
  LogWarning(LogArea::Upkeep, "update not downloaded: " + text.toStdString());
  // Told once: the next start stays silent about this version.
  RememberTold(UpdateWorkFolder(*services.dataFolder), lines[kDigestLine], key);
  ShowMessageBox({text, QCoreApplication::translate("kalvora::UpdateCheck", "Внимание"),
                  MsgIcon::Information, MsgButtons::Ok});
  return false;
}

}  // namespace kalvora
