/*
 * Lets the user edit the connection settings and the account's password in a modal window. The
 * constructor fills the fields from the main window and its secret store; saving sends the
 * settings to their file and then to the main window, and the password only to the store. The two
 * static functions open the window and differ in how an empty password box is treated.
 */
#include "app/ui/ConnectionForm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/MainForm.h"
#include "app/ui/SecretStore.h"
#include "base/ui/ControlTable.h"
#include "base/ui/ErrorHandling.h"

namespace kalvora {

TConnectionForm::TConnectionForm(TMainForm& main, QWidget* parent, bool afterFailedLogIn)
    : QDialog(parent), main_(main), afterFailedLogIn_(afterFailedLogIn) {
  setObjectName(QStringLiteral("ConnectionForm"));
  setWindowTitle(tr("Подключение"));
  setFixedSize(420, 356);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  // Takes the member pointer by reference, so that one call both makes the box and sets the
  // member; the order of the calls is the order of the rows.
  auto add = [&](QLineEdit*& edit, const char* name, const QString& label) {
    edit = new QLineEdit(this);
    SetGivenName(edit, name);
    form->addRow(label, edit);
  };
  add(LoginHostEdit, "LoginHostEdit", tr("Сервер входа"));
  add(MobileHostEdit, "MobileHostEdit", tr("Мобильный сайт"));
  add(SearchHostEdit, "SearchHostEdit", tr("Сервер поиска"));
  add(FileHostPatternEdit, "FileHostPatternEdit", tr("Файловые серверы"));
  add(AccountEmailEdit, "AccountEmailEdit", tr("Почта"));
  add(AccountPasswordEdit, "AccountPasswordEdit", tr("Пароль"));
  AccountPasswordEdit->setEchoMode(QLineEdit::Password);
  NoPasswordBox = new QCheckBox(tr("Вход без пароля"), this);
  NoPasswordBox->setObjectName(QStringLiteral("NoPasswordBox"));
  form->addRow(QString(), NoPasswordBox);
  // Connected before the saved state is set further down: checking the box there then disables the
  // password field as well.
  connect(NoPasswordBox, &QCheckBox::toggled, AccountPasswordEdit, &QLineEdit::setDisabled);
  add(MakerSiteEdit, "MakerSiteEdit", tr("Сайт программы"));
  add(ReportSenderEdit, "ReportSenderEdit", tr("Адрес отчётов"));
  add(UpdateKeyEdit, "UpdateKeyEdit", tr("Ключ обновлений"));
  FileHostPatternEdit->setToolTip(tr("{server} — место номера сервера"));
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  auto* save = new QPushButton(tr("Сохранить"), this);
  save->setObjectName(QStringLiteral("SaveBtn"));
  auto* cancel = new QPushButton(tr("Отмена"), this);
  cancel->setObjectName(QStringLiteral("CloseBtn"));
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(save, &QPushButton::clicked, this, GuardedSlot([this] { SaveBtnClick(); }));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  const ConnectionSettings& c = main_.Connection;
  LoginHostEdit->setText(QString::fromStdString(c.LoginHost));
  MobileHostEdit->setText(QString::fromStdString(c.MobileHost));
  SearchHostEdit->setText(QString::fromStdString(c.SearchHost));
  FileHostPatternEdit->setText(QString::fromStdString(c.FileHostPattern));
  AccountEmailEdit->setText(QString::fromStdString(c.AccountEmail));
  MakerSiteEdit->setText(QString::fromStdString(c.MakerSite));
  ReportSenderEdit->setText(QString::fromStdString(c.ReportSender));
  UpdateKeyEdit->setText(QString::fromStdString(c.UpdateKey));
  NoPasswordBox->setChecked(c.NoPassword);
  // Saving writes what the box holds, so an ordinary edit has to show the stored password first,
  // or an untouched box would erase it. After a failed log-in the box stays empty, and
  // SaveBtnClick tells that case apart.
  if (main_.Secrets && !afterFailedLogIn_) {
    AccountPasswordEdit->setText(
        QString::fromStdString(main_.Secrets->ReadPassword().value_or("")));
  }
}

void TConnectionForm::SaveBtnClick() {
  ConnectionSettings c;
  c.LoginHost = LoginHostEdit->text().trimmed().toStdString();
  c.MobileHost = MobileHostEdit->text().trimmed().toStdString();
  c.SearchHost = SearchHostEdit->text().trimmed().toStdString();
  c.FileHostPattern = FileHostPatternEdit->text().trimmed().toStdString();
  c.AccountEmail = AccountEmailEdit->text().trimmed().toStdString();
  c.MakerSite = MakerSiteEdit->text().trimmed().toStdString();
  c.ReportSender = ReportSenderEdit->text().trimmed().toStdString();
  c.UpdateKey = UpdateKeyEdit->text().trimmed().toStdString();
  c.NoPassword = NoPasswordBox->isChecked();
  // The file comes first: if writing it throws, the main window's settings and the stored password
  // are still the old ones and the window stays open.
  c.Save(ConnectionSettings::FilePath(main_.DataFolder));
  main_.Connection = c;
  // Not trimmed like the other fields, since blanks can be part of a password.
  const std::string typed = AccountPasswordEdit->text().toStdString();
  // After a failed log-in an empty box means "unchanged", unless the account is marked as having
  // no password: then an empty one replaces what is stored. In an ordinary edit an emptied box
  // clears it.
  const bool keepStored = afterFailedLogIn_ && typed.empty() && !c.NoPassword;
  if (main_.Secrets && !keepStored)
    main_.Secrets->WritePassword(c.NoPassword ? std::string() : typed);
  accept();
}

bool TConnectionForm::Edit(TMainForm& main, QWidget* parent) {
  TConnectionForm form(main, parent);
  // Closing the window or cancelling gives false, and nothing has been written by then.
  return form.exec() == QDialog::Accepted;
}

bool TConnectionForm::EditAfterFailedLogIn(TMainForm& main, QWidget* parent) {
  TConnectionForm form(main, parent, true);
  return form.exec() == QDialog::Accepted;
}

}  // namespace kalvora
