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
  // folder the file goes to. `afterFailedLogIn`: the password box starts
  // empty, and left empty it keeps the password the store holds; one typed
  // replaces it.
  explicit TConnectionForm(TMainForm& main, QWidget* parent = nullptr,
                           bool afterFailedLogIn = false);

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
  // The same after a failed log-in, to put right what was sent: "Сохранить"
  // tries the log-in again, "Отмена" ends the program.
  static bool EditAfterFailedLogIn(TMainForm& main, QWidget* parent);

 private:
  void SaveBtnClick();

  TMainForm& main_;
  bool afterFailedLogIn_ = false;
};

}  // namespace kalvora
