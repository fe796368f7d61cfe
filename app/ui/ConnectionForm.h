#pragma once
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>

namespace kalvora {

class TMainForm;

// Edits where the service, the account and the maker's site are. The
// password goes to the secret store, never to the file.
class TConnectionForm : public QDialog {
  Q_OBJECT
 public:
  // `main` holds the connection settings, the secret store and the data
  // folder the file goes to.
  explicit TConnectionForm(TMainForm& main, QWidget* parent = nullptr);

  QLineEdit* LoginHostEdit = nullptr;
  QLineEdit* MobileHostEdit = nullptr;
  QLineEdit* SearchHostEdit = nullptr;
  QLineEdit* FileHostPatternEdit = nullptr;
  QLineEdit* AccountEmailEdit = nullptr;
  QLineEdit* AccountPasswordEdit = nullptr;
  // The account has no password: none is asked for before the log-in.
  QCheckBox* NoPasswordBox = nullptr;
  QLineEdit* MakerSiteEdit = nullptr;
  QLineEdit* ReportSenderEdit = nullptr;
  QLineEdit* UpdateKeyEdit = nullptr;

  // Shows the window for the main window's settings; on "Сохранить" writes
  // the file and the password. Returns whether it was saved.
  static bool Edit(TMainForm& main, QWidget* parent);

 private:
  void SaveBtnClick();

  TMainForm& main_;
};

}  // namespace kalvora
