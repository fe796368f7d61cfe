/*
 * Matches the search box's text against fixed command words and carries out the one found, through
 * the callbacks and live settings in ServiceWordTargets. A branch that finishes falls through to
 * the end, where the box is emptied and true is returned. Text that matches no word returns false
 * with the box untouched, so the caller can search for it.
 */
#include "search/ui/ServiceWords.h"

#include <QComboBox>
#include <QCoreApplication>

#include "base/Settings.h"
#include "base/ui/MessageBoxes.h"

namespace kalvora {
namespace {

void Done(const QString& text) {
  ShowMessageBox({text, QCoreApplication::translate("kalvora::ServiceWords", "Готово"),
                  MsgIcon::Information, MsgButtons::Ok});
}

}  // namespace

bool RunServiceWord(const ServiceWordTargets& targets, const QString& text) {
  // Dereferenced before the text is compared, so `settings` must be set even when the text turns
  // out to be an ordinary search.
  LiveSettings& settings = *targets.settings;

  if (text == QLatin1String("kalvora:selfmd5")) {
    ShowMessage(QString::fromStdString(targets.selfDigest()));
  } else if (text == QLatin1String("kalvora:forceerror")) {
    // Leaves before the box is cleared, so the word stays in the edit field after the error.
    throw EForcedError(
        QCoreApplication::translate("kalvora::ServiceWords",
                                    "Ошибка вызвана намеренно командой kalvora:forceerror")
            .toStdString());
  } else if (text == QLatin1String("kalvora:default")) {
    targets.resetSettings();
    Done(QCoreApplication::translate("kalvora::ServiceWords", "Настройки сброшены"));
  } else if (text == QLatin1String("kalvora:forceupdate")) {
    targets.openUpdateWindow();
  } else if (text == QLatin1String("kalvora:errormessages")) {
    // In memory only: the file gets it at the next save, and the handler
    // follows it at the next start.
    settings.Change([](SettingsValues& v) { v.errormessages = !v.errormessages; });
    // Read back after the flip, so the message names the new state: a flag that was true gives the
    // warning.
    if (settings.Values().errormessages) {
      Done(QCoreApplication::translate("kalvora::ServiceWords", "Сообщения об ошибках включены"));
    } else {
      ShowMessageBox(
          {QCoreApplication::translate("kalvora::ServiceWords", "Сообщения об ошибках отключены"),
           QCoreApplication::translate("kalvora::ServiceWords", "Внимание"), MsgIcon::Warning,
           MsgButtons::Ok});
    }
  } else if (text == QLatin1String("kalvora:canupdate")) {
    settings.Change([](SettingsValues& v) { v.update = !v.update; });
    Done(settings.Values().update
             ? QCoreApplication::translate("kalvora::ServiceWords",
                                           "Проверка наличия обновлений включена")
             : QCoreApplication::translate("kalvora::ServiceWords",
                                           "Проверка наличия обновлений отключена"));
  } else {
    return false;
  }
  targets.SearchBox->setEditText(QString());
  return true;
}

}  // namespace kalvora
