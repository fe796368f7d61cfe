#pragma once
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace kalvora {

class EndOnce;
struct ConnectionSettings;

// What a report tells the maker besides the user's own words.
struct ErrorReportSources {
  // MakerSite and ReportSender.
  const ConnectionSettings* connection = nullptr;
  // The text of the main window's search box.
  std::function<QString()> searchText;
  // What an orderly close keeps (the history, the settings, the running
  // downloads' part files), run once on the user-interface thread before
  // the window ends the program.
  std::function<void()> beforeEnd;
};

// The error report window: tells the user the program will close and
// offers to send the maker a report first.
class TErrorForm : public QDialog {
  Q_OBJECT
 public:
  explicit TErrorForm(ErrorReportSources sources, QWidget* parent = nullptr);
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

  // Keeps `error` as the last error and shows the window modally, unless it
  // is showing already: a second error then only updates the last one.
  void ShowError(const std::exception_ptr& error);

  // Every way out of the window ends the process at once, after
  // `beforeEnd`, on the user-interface thread (a sender asks for it from its
  // own). Tests replace it before the window is first used, to watch the
  // end instead of dying.
  std::function<void()> EndProgram;
  // The last uncaught error: its message and type name.
  std::string ErrorText;
  std::string ErrorClass;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void End();
  std::shared_ptr<EndOnce> Ender();

  ErrorReportSources sources_;
  std::shared_ptr<EndOnce> end_;
  // Shared by the senders: the first of them to be answered asks this
  // thread, once, to end the run.
  std::shared_ptr<EndOnce> senderEnd_;
};

}  // namespace kalvora
