#include "search/ui/ServiceWords.h"

#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "base/ui/MessageBoxes.h"
#include "app/ui/SettingsForm.h"
#include "upkeep/core/FileDigest.h"
#include "upkeep/ui/AutoUpdateForm.h"

namespace kalvora {
namespace {

void Done(const QString& text) {
  ShowMessageBox({text, QStringLiteral("Готово"), MsgIcon::Information, MsgButtons::Ok});
}

}  // namespace

bool RunServiceWord(TMainForm& form, const QString& text) {
  const auto emptySearchBox = [&form] { form.SearchBox->setEditText(QString()); };
  ProgramState& state = form.State;

  if (text == QLatin1String("kalvora:selfmd5")) {
    ShowMessage(QString::fromStdString(SelfDigest()));
  } else if (text == QLatin1String("kalvora:forceerror")) {
    throw EForcedError("Ошибка вызвана намеренно командой kalvora:forceerror");
  } else if (text == QLatin1String("kalvora:default")) {
    SettingsForm->ClearSettings();
    SettingsForm->Load();
    Done(QStringLiteral("Настройки сброшены"));
  } else if (text == QLatin1String("kalvora:forceupdate")) {
    AutoUpdateForm->exec();
  } else if (text == QLatin1String("kalvora:errormessages")) {
    state.ErrorReportsEnabled = !state.ErrorReportsEnabled;
    if (state.ErrorReportsEnabled) {
      Done(QStringLiteral("Сообщения об ошибках включены"));
    } else {
      ShowMessageBox({QStringLiteral("Сообщения об ошибках отключены"), QStringLiteral("Внимание"), MsgIcon::Warning,
                      MsgButtons::Ok});
    }
  } else if (text == QLatin1String("kalvora:canupdate")) {
    state.UpdateCheckEnabled = !state.UpdateCheckEnabled;
    Done(state.UpdateCheckEnabled ? QStringLiteral("Проверка наличия обновлений включена")
                                  : QStringLiteral("Проверка наличия обновлений отключена"));
  } else {
    return false;
  }
  emptySearchBox();
  return true;
}

}  // namespace kalvora
