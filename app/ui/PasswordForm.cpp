/*
 * Asks for the account password in a small modal window with a masked field. Ask builds the form
 * on the stack, runs it and returns the text, so the window lives no longer than the call.
 */
#include "app/ui/PasswordForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvora {

TPasswordForm::TPasswordForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PasswordForm"));
  setWindowTitle(tr("Пароль"));
  setFixedSize(300, 110);
  auto* layout = new QVBoxLayout(this);
  // The account's e-mail stays out of sight here as everywhere.
  layout->addWidget(new QLabel(tr("Пароль учётной записи:"), this));
  PasswordEdit = new QLineEdit(this);
  PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
  PasswordEdit->setEchoMode(QLineEdit::Password);
  PasswordEdit->setAccessibleName(tr("Пароль"));
  layout->addWidget(PasswordEdit);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  auto* ok = new QPushButton(tr("Войти"), this);
  ok->setObjectName(QStringLiteral("OkBtn"));
  // Makes Enter in the password field press this button.
  ok->setDefault(true);
  auto* cancel = new QPushButton(tr("Отмена"), this);
  cancel->setObjectName(QStringLiteral("CloseBtn"));
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<std::string> TPasswordForm::Ask(QWidget* parent) {
  TPasswordForm form(parent);
  // Cancelling or closing the window gives nullopt. Accepting an empty field gives an empty string
  // instead, so callers have to tell the two apart.
  if (form.exec() != QDialog::Accepted) return std::nullopt;
  return form.PasswordEdit->text().toStdString();
}

}  // namespace kalvora
