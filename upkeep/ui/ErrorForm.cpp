#include "upkeep/ui/ErrorForm.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <utility>

#include "base/Log.h"
#include "base/ui/ControlTable.h"
#include "base/ui/ErrorHandling.h"
#include "net/ConnectionSettings.h"
#include "upkeep/core/ErrorReport.h"
#include "upkeep/core/ProgramEnd.h"
#include "upkeep/core/SendError.h"

namespace kalvora {
namespace {

// Least text lengths for sending a report, counted in UTF-16 units with spaces included: a name of
// 4 passes, one of 3 does not.
constexpr int kMinDescription = 10;
constexpr int kMinName = 4;

// The length a text has in the posted report, where each line break is
// the two characters CR LF.
qsizetype PostedLength(const QString& text) { return text.length() + text.count(u'\n'); }

// Drawn in code, so no image file is needed: a white cross on a red disc, the corners left
// transparent.
QPixmap ErrorPicture() {
  QPixmap picture(64, 64);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x8b, 0x10, 0x10), 2));
  painter.setBrush(QColor(0xd9, 0x2b, 0x2b));
  painter.drawEllipse(QRectF(3, 3, 58, 58));
  painter.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(21, 21), QPointF(43, 43));
  painter.drawLine(QPointF(43, 21), QPointF(21, 43));
  return picture;
}

QGroupBox* MakeBox(QWidget* parent, const char* name, const QString& title, const QRect& place) {
  auto* box = new QGroupBox(title, parent);
  SetGivenName(box, name);
  box->setGeometry(place);
  return box;
}

QLineEdit* MakeEdit(QGroupBox* box, const char* name) {
  auto* edit = new QLineEdit(box);
  SetGivenName(edit, name);
  edit->setGeometry(10, 20, box->width() - 20, 22);
  return edit;
}

}  // namespace

TErrorForm::TErrorForm(ErrorReportSources sources, QWidget* parent)
    : QDialog(parent), sources_(std::move(sources)) {
  setObjectName(QStringLiteral("ErrorForm"));
  setWindowTitle(tr("Произошла ошибка"));
  // No border icons: the buttons are the only ways out.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint);
  setFixedSize(484, 357);

  ErrorBox = MakeBox(this, "ErrorBox", QString(), QRect(8, 4, 468, 100));
  ErrorImage = new QLabel(ErrorBox);
  ErrorImage->setObjectName(QStringLiteral("ErrorImage"));
  ErrorImage->setGeometry(12, 18, 64, 64);
  ErrorImage->setPixmap(ErrorPicture());
  ErrorLabel = new QLabel(tr("Произошел программный сбой.\n"
                             "Сбой может повлечь за собой другие сбои, или проблемы.\n"
                             "По этой причине программа будет закрыта.\n"
                             "Вы можете отослать отчет об ошибке, добавив ваши действия."),
                          ErrorBox);
  ErrorLabel->setObjectName(QStringLiteral("ErrorLabel"));
  ErrorLabel->setGeometry(86, 16, 376, 72);
  QFont bold = ErrorLabel->font();
  bold.setBold(true);
  ErrorLabel->setFont(bold);
  ErrorLabel->setWordWrap(false);

  InfoBox = MakeBox(this, "InfoBox", QString(), QRect(8, 108, 468, 206));
  NameBox = MakeBox(InfoBox, "NameBox", tr("Ваше имя"), QRect(10, 10, 219, 52));
  NameEdit = MakeEdit(NameBox, "NameEdit");
  MailBox = MakeBox(InfoBox, "MailBox", tr("Ваша почта"), QRect(239, 10, 219, 52));
  MailEdit = MakeEdit(MailBox, "MailEdit");
  DescriptionBox = MakeBox(InfoBox, "DescriptionBox", tr("Опишите ваши действия перед ошибкой"),
                           QRect(10, 66, 448, 132));
  DescriptionMemo = new QPlainTextEdit(DescriptionBox);
  DescriptionMemo->setObjectName(QStringLiteral("DescriptionMemo"));
  DescriptionMemo->setGeometry(10, 20, 428, 102);

  SendBtn = new QPushButton(tr("Отправить"), this);
  SendBtn->setObjectName(QStringLiteral("SendBtn"));
  SendBtn->setGeometry(296, 322, 87, 27);
  CloseBtn = new QPushButton(tr("Отмена"), this);
  CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
  CloseBtn->setGeometry(389, 322, 87, 27);
  SendBtn->setAutoDefault(false);
  CloseBtn->setAutoDefault(false);
  connect(SendBtn, &QPushButton::clicked, this, GuardedSlot([this] { SendBtnClick(); }));
  connect(CloseBtn, &QPushButton::clicked, this, GuardedSlot([this] { CloseBtnClick(); }));

  EndProgram = [] { EndProcessNow(); };
}

TErrorForm::~TErrorForm() = default;

// Without this, a close from the window manager would dismiss the window while the failed program
// ran on.
void TErrorForm::closeEvent(QCloseEvent* event) { event->ignore(); }

void TErrorForm::keyPressEvent(QKeyEvent* event) {
  // QDialog turns Escape into a reject, which would dismiss the window without End.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

std::shared_ptr<EndOnce> TErrorForm::Ender() {
  if (!end_) {
    end_ = std::make_shared<EndOnce>([this] {
      if (sources_.beforeEnd) {
        // Whatever fails in the saves, the end still comes: the window
        // promised it, and another report window would stand in its way.
        try {
          sources_.beforeEnd();
        } catch (...) {
          LogWarning(LogArea::Upkeep,
                     "saving before the end failed: " + ExceptionMessage(std::current_exception()));
        }
      }
      EndProgram();
    });
  }
  return end_;
}

void TErrorForm::End() {
  (*Ender())();
  // Reached only when the end was replaced (tests): the window then goes
  // away as the process would have.
  done(QDialog::Rejected);
}

void TErrorForm::CloseBtnClick() { End(); }

void TErrorForm::SendBtnClick() {
  if (PostedLength(DescriptionMemo->toPlainText()) < kMinDescription ||
      PostedLength(NameEdit->text()) < kMinName) {
    End();
    return;
  }
  // One report at a time: the button comes back only if this one fails.
  SendBtn->setEnabled(false);
  SendErrorJob job;
  job.makerSite = sources_.connection->MakerSite;
  job.reportSender = sources_.connection->ReportSender;
  job.report.userName = NameEdit->text().toStdString();
  job.report.userMail = MailEdit->text().toStdString();
  job.report.description = DescriptionMemo->toPlainText().toStdString();
  job.report.errorText = ErrorText;
  job.report.errorClass = ErrorClass;
  job.report.searchText = sources_.searchText().toStdString();
  // The window lives for the whole run, and every sender is joined before
  // it goes.
  if (!senderEnd_) {
    senderEnd_ = std::make_shared<EndOnce>([this] {
      QMetaObject::invokeMethod(
          this, [this] { End(); }, Qt::QueuedConnection);
    });
  }
  job.end = senderEnd_;
  job.failed = [this] {
    QMetaObject::invokeMethod(
        this, [this] { SendBtn->setEnabled(true); }, Qt::QueuedConnection);
  };
  // The sender owns itself and ends the process once its post is answered;
  // the window stays open meanwhile, and a failed post leaves it so.
  (new TSendError(std::move(job)))->Start();
}

void TErrorForm::ShowError(const std::exception_ptr& error) {
  ErrorText = ExceptionMessage(error);
  ErrorClass = ExceptionClassName(error);
  if (isVisible()) return;
  exec();
}

}  // namespace kalvora
