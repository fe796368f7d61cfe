#pragma once
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <exception>
#include <functional>
#include <memory>

namespace kalvora {

class EndOnce;

// The error report window: tells the user the program will close and
// offers to send the maker a report first.
class TErrorForm : public QDialog {
  Q_OBJECT
 public:
  explicit TErrorForm(QWidget* parent = nullptr);
  ~TErrorForm() override;

  QGroupBox* ErrorBox = nullptr;
  QLabel* ErrorImage = nullptr;
  QLabel* ErrorLabel = nullptr;
  QGroupBox* InfoBox = nullptr;
  QGroupBox* NameBox = nullptr;
  QLineEdit* NameEdit = nullptr;
  QGroupBox* MailBox = nullptr;
  QLineEdit* MailEdit = nullptr;
  QGroupBox* DescriptionBox = nullptr;
  QPlainTextEdit* DescriptionMemo = nullptr;
  QPushButton* SendBtn = nullptr;
  QPushButton* CloseBtn = nullptr;

  void SendBtnClick();
  void CloseBtnClick();

  // Every way out of the window ends the process at once, without the
  // saves; a sender calls it from its own thread. Tests replace it before
  // the window is first used, to watch the end instead of dying.
  std::function<void()> EndProgram;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void End();
  std::shared_ptr<EndOnce> Ender();
  // Shared with the senders: the first of them, or a button, ends the run.
  std::shared_ptr<EndOnce> end_;
};

// The application-wide handler of uncaught errors of the user-interface
// thread, installed at start-up when error reports are on.
void ProgExcept(std::exception_ptr error);

}  // namespace kalvora
