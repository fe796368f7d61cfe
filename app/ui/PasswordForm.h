#pragma once
#include <QDialog>
#include <QLineEdit>
#include <optional>
#include <string>

namespace kalvora {

// Asks for the account password where nothing holds one: it goes to the
// secret store for this run (or the keyring), never to a file.
class TPasswordForm : public QDialog {
  Q_OBJECT
 public:
  explicit TPasswordForm(QWidget* parent = nullptr);

  QLineEdit* PasswordEdit = nullptr;

  // The typed password, or nothing when the window was left without it.
  static std::optional<std::string> Ask(QWidget* parent);
};

}  // namespace kalvora
