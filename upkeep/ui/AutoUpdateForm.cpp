#include "upkeep/ui/AutoUpdateForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QProcess>
#include <algorithm>
#include <climits>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "base/ScopeExit.h"
#include "base/Tick.h"
#include "base/ui/BlockingCall.h"
#include "base/ui/ControlTable.h"
#include "base/ui/ErrorHandling.h"
#include "base/ui/MessageBoxes.h"
#include "net/ConnectionSettings.h"
#include "net/HttpTransfer.h"
#include "upkeep/core/FileDigest.h"
#include "upkeep/core/ProgramEnd.h"
#include "upkeep/core/UpdateDownload.h"
#include "upkeep/core/UpdatePlace.h"
#include "upkeep/core/UpdateScript.h"
#include "upkeep/core/UpdateSignature.h"
#include "upkeep/core/VersionFile.h"

namespace kalvora {
namespace {

namespace fs = std::filesystem;

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& place) {
  auto* label = new QLabel(text, parent);
  SetGivenName(label, name);
  label->setGeometry(place);
  return label;
}

void StartScriptHidden(const fs::path& script) {
#ifdef Q_OS_WIN
  const bool started = QProcess::startDetached(
      QStringLiteral("cmd.exe"), {QStringLiteral("/c"), QString::fromStdWString(script.wstring())},
      QString::fromStdWString(script.parent_path().wstring()));
#else
  const bool started =
      QProcess::startDetached(QStringLiteral("/bin/sh"), {QString::fromStdString(script.string())},
                              QString::fromStdString(script.parent_path().string()));
#endif
  if (!started)
    throw std::runtime_error(
        QCoreApplication::translate("kalvora::TAutoUpdateForm", "Не удалось запустить %1")
            .arg(QString::fromStdString(script.filename().string()))
            .toStdString());
}

// Why a downloaded file is not installed; nothing when it may be.
// A progress text of the core, its words before the time translated.
QString TranslatedWords(const std::string& text, const char* words) {
  const std::string_view before(words);
  if (text.rfind(before, 0) != 0) return QString::fromStdString(text);
  return QCoreApplication::translate("kalvora::UpdateProgress", words) +
         QString::fromStdString(text.substr(before.size()));
}

std::optional<QString> Refusal(const fs::path& file, const std::vector<std::string>& lines,
                               const std::string& updateKey) {
  if (!SameDigestText(FileDigest(file), lines[kDigestLine])) {
    return QCoreApplication::translate(
        "kalvora::TAutoUpdateForm",
        "Загруженный файл повреждён: его контрольная сумма не совпадает с указанной на сайте. "
        "Обновление не установлено.");
  }
  const std::string signature =
      lines.size() > kSignatureLine ? lines[kSignatureLine] : std::string();
  switch (CheckFileSignature(file, signature, updateKey)) {
    case SignatureCheck::Valid:
      return std::nullopt;
    case SignatureCheck::NoKey:
      return QCoreApplication::translate(
          "kalvora::TAutoUpdateForm",
          "В настройках подключения не задан ключ проверки обновлений. "
          "Обновление не установлено.");
    case SignatureCheck::BadKey:
      return QCoreApplication::translate(
          "kalvora::TAutoUpdateForm",
          "Ключ проверки обновлений в настройках подключения неверен. "
          "Обновление не установлено.");
    case SignatureCheck::NoSignature:
      return QCoreApplication::translate("kalvora::TAutoUpdateForm",
                                         "Файл обновления не подписан. Обновление не установлено.");
    case SignatureCheck::Invalid:
      break;
  }
  return QCoreApplication::translate(
      "kalvora::TAutoUpdateForm", "Подпись файла обновления неверна. Обновление не установлено.");
}

}  // namespace

TAutoUpdateForm::TAutoUpdateForm(UpdateServices services, std::function<void()> closeMainWindow,
                                 QWidget* parent)
    : QDialog(parent),
      services_(std::move(services)),
      closeMainWindow_(std::move(closeMainWindow)) {
  setObjectName(QStringLiteral("AutoUpdateForm"));
  setWindowTitle(tr("Обновление"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(424, 92);

  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setGeometry(0, 0, 424, 24);
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->setTextVisible(false);

  ProgressLabel = MakeLabel(this, "ProgressLabel", QStringLiteral("0.0%"), QRect(8, 36, 124, 44));
  QFont bold = ProgressLabel->font();
  bold.setBold(true);
  bold.setPixelSize(20);
  ProgressLabel->setFont(bold);
  TimeLabel = MakeLabel(this, "TimeLabel", tr("Прошло времени: 0 секунд"), QRect(140, 38, 276, 18));
  TimeToEndLabel =
      MakeLabel(this, "TimeToEndLabel", tr("Осталось времени: 0:00"), QRect(140, 60, 276, 18));

  check = new QTimer(this);
  check->setObjectName(QStringLiteral("check"));
  check->setInterval(1);
  connect(check, &QTimer::timeout, this, GuardedSlot([this] { checkTimer(); }));

  effects.endProgram = [] { EndProcessNow(); };
  effects.startScript = StartScriptHidden;
  effects.programFile = SelfExecutablePath;
  effects.processId = [] { return static_cast<int64_t>(QCoreApplication::applicationPid()); };
}

// Defined here, where HttpTransfer is a complete type; the header merely declares it, and a
// unique_ptr cannot delete an incomplete type.
TAutoUpdateForm::~TAutoUpdateForm() = default;

void TAutoUpdateForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Guarded([this] { FormShow(); });
}

void TAutoUpdateForm::closeEvent(QCloseEvent* event) {
  Guarded([this] { FormClose(); });
  QDialog::closeEvent(event);
}

void TAutoUpdateForm::keyPressEvent(QKeyEvent* event) {
  // The window has no cancel button: Escape does not dismiss it.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TAutoUpdateForm::FormShow() {
  closing_ = false;
  givenUp_ = false;
  check->start();
}

void TAutoUpdateForm::FormClose() {
  closing_ = true;
  check->stop();
  if (transfer_) transfer_->Abort();
  // An update that failed has closed its own window: the program goes on.
  if (givenUp_) return;
  effects.endProgram();
}

void TAutoUpdateForm::checkTimer() {
  if (!isActiveWindow()) return;
  check->stop();
  try {
    Download();
  } catch (...) {
    // The message first, then the window goes, so a failing update can
    // never stand between the user and the program (or its settings). Not
    // the error report window: every way out of that ends the program.
    ShowStandardErrorBox(std::current_exception());
    GiveUp();
  }
}

void TAutoUpdateForm::GiveUp() {
  if (closing_) return;
  givenUp_ = true;
  close();
}

fs::path TAutoUpdateForm::WorkFolder() const { return UpdateWorkFolder(*services_.dataFolder); }

void TAutoUpdateForm::Download() {
  progress_.Start(MillisecondTick());
  complete_ = false;
  const std::vector<std::string>& lines = *services_.versionLines;
  if (lines.size() <= kFileUrlLine) {
    // Opened by the service word with no version file in hand (the check
    // was off or failed): fetch it now; a failure goes to the error handler.
    FetchVersionLines(services_);
    if (lines.size() <= kFileUrlLine)
      throw std::runtime_error(
          QCoreApplication::translate("kalvora::TAutoUpdateForm",
                                      "В файле версии нет адреса файла обновления")
              .toStdString());
  }
  // Nothing is downloaded that could not be installed afterwards.
  if (!SayIfNotInstallable(services_, effects.programFile())) {
    GiveUp();
    return;
  }
  const std::string url = lines[kFileUrlLine];
  const fs::path folder = WorkFolder();
  MakeUpdateWorkFolder(folder);
  const fs::path target = folder / kUpdateFileName;

  std::ofstream file = CreateFreshStream(target);
  if (!file)
    throw std::runtime_error(
        QCoreApplication::translate("kalvora::TAutoUpdateForm", "Не удалось создать файл \"%1\"")
            .arg(QString::fromStdString(target.string()))
            .toStdString());
  // Whatever ends the download short, none of it is left behind to fill
  // the disk; only a complete file goes on to its checks.
  bool keep = false;
  ScopeExit removePartial([&] {
    if (keep) return;
    file.close();
    std::error_code ec;
    fs::remove(target, ec);
  });
  QCoreApplication::processEvents();

  transfer_ = std::make_unique<HttpTransfer>(nullptr);
  ScopeExit release([this] { transfer_.reset(); });

  // The transfer runs on a helper thread while this thread keeps serving
  // the window; its progress comes back as queued calls, all of them
  // handled before the wait ends.
  DownloadEvents events;
  events.onBegin = [this](int64_t total) {
    QMetaObject::invokeMethod(this, GuardedSlot([this, total] { HTTPWorkBegin(total); }),
                              Qt::QueuedConnection);
  };
  events.onWork = [this](int64_t received) {
    QMetaObject::invokeMethod(this, GuardedSlot([this, received] { HTTPWork(received); }),
                              Qt::QueuedConnection);
  };
  HttpTransfer& transfer = *transfer_;
  std::exception_ptr failure;
  RunKeepingUiAlive(
      [&] {
        try {
          DownloadToStream(transfer, url, file, events);
        } catch (...) {
          failure = std::current_exception();
        }
      },
      [&transfer] { transfer.Abort(); });
  file.close();
  if (closing_) return;
  // Every announced byte arrived: that alone makes the download complete.
  if (complete_ && file) {
    keep = true;
    Install();
    return;
  }
  if (failure) {
    LogWarning(LogArea::Upkeep,
               "update download from " + UrlForLog(url) + " failed: " + ExceptionMessage(failure));
    std::rethrow_exception(failure);
  }
  LogWarning(LogArea::Upkeep,
             "update download from " + UrlForLog(url) + " ended before the whole file arrived");
  throw std::runtime_error(
      QCoreApplication::translate("kalvora::TAutoUpdateForm",
                                  "Загрузка обновления прервана: файл получен не полностью. "
                                  "Обновление не установлено.")
          .toStdString());
}

void TAutoUpdateForm::HTTPWorkBegin(int64_t total) {
  progress_.Begin(total);
  // QProgressBar counts in int, so a total of 3000000000 bytes is clamped to 2147483647. A total
  // of 0 makes the range 0 to 0, which Qt shows as a busy bar.
  ProgressBar->setMaximum(static_cast<int>(std::clamp<int64_t>(total, 0, INT_MAX)));
}

void TAutoUpdateForm::HTTPWork(int64_t received) {
  if (const auto view =
          progress_.Work(received, MillisecondTick(), QLocale().decimalPoint().toStdString())) {
    ProgressBar->setValue(static_cast<int>(std::clamp<int64_t>(received, 0, INT_MAX)));
    ProgressLabel->setText(QString::fromStdString(view->percent));
    TimeLabel->setText(TranslatedWords(view->elapsed, kElapsedWords));
    TimeToEndLabel->setText(TranslatedWords(view->remaining, kRemainingWords));
    progress_.Refreshed(MillisecondTick());
  }
  if (progress_.Complete(received)) complete_ = true;
}

void TAutoUpdateForm::Install() {
  const fs::path folder = WorkFolder();
  const fs::path downloaded = folder / kUpdateFileName;
  const std::vector<std::string>& lines = *services_.versionLines;
  const std::string& key = services_.connection->UpdateKey;
  if (const auto refusal = Refusal(downloaded, lines, key)) {
    LogWarning(LogArea::Upkeep, "update refused: " + refusal->toStdString());
    std::error_code ec;
    fs::remove(downloaded, ec);
    ShowMessageBox({*refusal, tr("Ошибка"), MsgIcon::Error, MsgButtons::Ok});
    GiveUp();
    return;
  }
  UpdateScriptPlan plan;
  plan.folder = folder;
  plan.program = effects.programFile();
  plan.pid = effects.processId();
  plan.digest = lines[kDigestLine];
  effects.startScript(WriteUpdateScript(plan));
  // The main window's close saves the history and the settings; closing
  // this window then ends the process.
  closeMainWindow_();
  close();
}

}  // namespace kalvora
