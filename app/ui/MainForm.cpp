#include "app/ui/MainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <exception>
#include <optional>

#include "app/ui/AboutForm.h"
#include "app/ui/ConnectionForm.h"
#include "app/ui/Forms.h"
#include "app/ui/FramedStatusBar.h"
#include "app/ui/MainKeys.h"
#include "app/ui/MprisService.h"
#include "app/ui/SecretStore.h"
#include "app/ui/SettingsForm.h"
#include "app/ui/TrayIcon.h"
#include "base/Log.h"
#include "base/Version.h"
#include "base/ui/ControlTable.h"
#include "base/ui/ErrorHandling.h"
#include "base/ui/MessageBoxes.h"
#include "base/ui/Pictures.h"
#include "base/ui/ProgramFont.h"
#include "base/ui/ToolTips.h"
#include "download/ui/DownloadPanel.h"
#include "listen/ui/Player.h"
#include "listen/ui/PlayerPanel.h"
#include "search/ui/ResultList.h"
#include "search/ui/SearchPanel.h"
#include "upkeep/ui/UpdateCheck.h"

namespace kalvora {

namespace {

// How long a shown window waits for its first picture before its start-up
// steps run anyway.
constexpr int kFirstFrameWait = 250;

// The window's three large buttons; their pictures follow in CreateControls.
const ControlRow kLargeButtons[] = {
    {"SettingBtn",
     &Make<QPushButton>,
     {543, 71, 183, 60},
     QT_TRANSLATE_NOOP("kalvora::TMainForm", "Настройки")},
    {"AboutBtn",
     &Make<QPushButton>,
     {543, 137, 183, 60},
     QT_TRANSLATE_NOOP("kalvora::TMainForm", "О программе...")},
    {"CloseBtn",
     &Make<QPushButton>,
     {543, 203, 183, 60},
     QT_TRANSLATE_NOOP("kalvora::TMainForm", "Папка с музыкой")},
};

}  // namespace

TMainForm::TMainForm(ProgramWindows& windows, std::shared_ptr<SecretStore> secrets)
    : HTTP(&Cookie), Secrets(std::move(secrets)), windows_(windows) {
  if (!Secrets) Secrets = std::make_shared<KeyringSecretStore>();
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Kalvora ") + QLatin1String(kVersionText));
  const QFont font = ProgramFont();
  QApplication::setFont(font);
  setFont(font);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(734, 612);
  CreateControls();
  WireEvents();
  FormCreate();
}

TMainForm::~TMainForm() {
  // The panels' workers and subscriptions use the state, the cookies and the
  // settings, which go with this object's members, before its children.
  Keys.reset();
  trayFollower_.Reset();
  Tray.reset();
  Mpris.reset();
  Updates.reset();
  delete downloads_;
  delete player_;
  delete search_;
  delete results_;
}

void TMainForm::CreateControls() {
  // In the order a person meets them: the search and the results, the large
  // buttons, the player and the downloads, the status bar on top of them all.
  StatusPanel0 = new QLabel(tr("Начните поиск"));
  StatusPanel1 = new QLabel();
  CreateSearchPanels();
  QPushButton** large[] = {&SettingBtn, &AboutBtn, &CloseBtn};
  const Glyph glyphs[] = {Glyph::Settings, Glyph::About, Glyph::Folder};
  for (int i = 0; i < 3; ++i) {
    *large[i] =
        static_cast<QPushButton*>(MakeControl(this, kLargeButtons[i], "kalvora::TMainForm"));
    (*large[i])->setIcon(QIcon(ButtonGlyph(glyphs[i], 32)));
    (*large[i])->setIconSize(QSize(32, 32));
  }
  CreatePlayerPanels();

  StatusBar = new FramedStatusBar(this);
  SetGivenName(StatusBar, "StatusBar");
  StatusBar->setSizeGripEnabled(false);
  SetGivenName(StatusPanel0, "StatusPanel0");
  StatusPanel0->setAlignment(Qt::AlignCenter);
  StatusPanel0->setFixedWidth(160);
  SetGivenName(StatusPanel1, "StatusPanel1");
  // The panels show names that came with a page: text, never markup.
  StatusPanel0->setTextFormat(Qt::PlainText);
  StatusPanel1->setTextFormat(Qt::PlainText);
  StatusPanel1->setAlignment(Qt::AlignCenter);
  StatusPanel1->setFixedWidth(225);
  StatusBar->addWidget(StatusPanel0);
  StatusBar->addWidget(StatusPanel1);
  // A long track name does not fit its panel: the pointer shows it whole.
  TipWhenCut(StatusPanel0);
  TipWhenCut(StatusPanel1);
  StatusBar->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TMainForm::CentreOnScreen() {
  QScreen* shown = screen();
  if (!shown) return;
  const QRect available = shown->availableGeometry();
  QRect place = frameGeometry();
  place.moveCenter(available.center());
  // A screen lower than the window keeps the title bar on it.
  if (place.top() < available.top()) place.moveTop(available.top());
  move(place.topLeft());
}

void TMainForm::WireEvents() {
  connect(SettingBtn, &QPushButton::clicked, this, GuardedSlot([this] { SettingBtnClick(); }));
  connect(AboutBtn, &QPushButton::clicked, this, GuardedSlot([this] { AboutBtnClick(); }));
  connect(CloseBtn, &QPushButton::clicked, this,
          GuardedSlot([this] { downloads_->Downloads().CloseBtnClick(); }));
  connect(StatusBar, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { downloads_->PopUpStatusMenu(StatusBar->mapToGlobal(at)); });
  WireKeys();
}

void TMainForm::WireKeys() {
  std::vector<QWidget*> order;
  for (const std::vector<QWidget*>& room :
       {search_->TabStops(), std::vector<QWidget*>{results_->Rows()}, player_->TabStops(),
        downloads_->TabStops(), std::vector<QWidget*>{SettingBtn, AboutBtn, CloseBtn}})
    order.insert(order.end(), room.begin(), room.end());
  Player* playing = &player_->Playing();
  MainKeysActions actions;
  actions.focusSearch = [this] { search_->FocusSearch(); };
  actions.playButton = [playing] { playing->PlaybuttonClick(); };
  actions.next = [playing] { playing->NextBtnClick(); };
  actions.previous = [playing] { playing->PrevBtnClick(); };
  actions.mute = [this] { player_->Mute(); };
  Keys = std::make_unique<MainKeys>(this, std::move(order), std::move(actions));
}

QString TMainForm::SearchText() const { return search_->Text(); }

void TMainForm::ShowDownloads(bool shown) { downloads_->ShowList(shown); }

void TMainForm::FormCreate() {
  SetKalvoraFolder();
  try {
    Connection = ConnectionSettings::Load(ConnectionSettings::FilePath(DataFolder));
  } catch (const EConnectionFileError& error) {
    // Told once the window shows, and put right in the connection window.
    connectionProblem_ = error.what();
  }
  State.OldMusic = -1;
  player_->StartUp();
}

void TMainForm::SetKalvoraFolder() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  DataFolder = base.isEmpty() ? std::filesystem::path("/Kalvora")
                              : std::filesystem::path(base.toStdString()) / "Kalvora";
  // A new account may lack the parents too (~/.local/share).
  std::error_code ec;
  if (!std::filesystem::is_directory(DataFolder, ec))
    std::filesystem::create_directories(DataFolder, ec);
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (formShowQueued_) return;
  formShowQueued_ = true;
  CentreOnScreen();
  // A window the system never paints (shown on a hidden desktop) gets its
  // start-up steps all the same, a moment later.
  QTimer::singleShot(kFirstFrameWait, this, [this] { PostStartSteps(); });
}

void TMainForm::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  PostStartSteps();
}

void TMainForm::PostStartSteps() {
  if (!formShowQueued_ || startStepsPosted_) return;
  startStepsPosted_ = true;
  // The start-up steps run from the message loop once the window's first
  // picture has gone to the screen: a person sees the window at once, and
  // it stays on screen while the steps block. The sound output opens then
  // too, so its device scan does not compete with the first picture.
  QMetaObject::invokeMethod(
      this,
      [this] {
        startupBegun_ = true;
        emit startupStepsBegin();
        player_->Playing().OpenOutput();
        Guarded([this] { FormShow(); });
        startupDone_ = true;
        search_->AllowSearching(true);
      },
      Qt::QueuedConnection);
}

void TMainForm::FormShow() {
  shown_ = true;
  if (!connectionProblem_.empty()) {
    ShowMessageBox(
        {QString::fromStdString(connectionProblem_), tr("Ошибка"), MsgIcon::Error, MsgButtons::Ok});
    connectionProblem_.clear();
    if (!TConnectionForm::Edit(*this, this)) {
      close();
      return;
    }
  }
  // A first start left without the connection settings ends quietly: there
  // is nothing to log in to.
  if (!Connection.Complete() && !TConnectionForm::Edit(*this, this)) {
    close();
    return;
  }
  if (Settings.Values().update) Updates->CheckForUpdate();
  if (!LoginIn() || closing_) return;
  LiteHistLoad();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // Only the person's close goes into the tray: the program's own (a failed
  // log-in, the tray's "Выход") still ends it.
  if (event->spontaneous() && Settings.Values().closetotray && Tray && Tray->IsVisible()) {
    event->ignore();
    hide();
    return;
  }
  // Once asked (or with nothing running) the close goes ahead; the end
  // stops the downloads keeping their part files and notes.
  if (!closing_ && !downloads_->ConfirmQuit()) {
    event->ignore();
    return;
  }
  closing_ = true;
  Guarded([this] { FormClose(); });
  event->accept();
  emit closed();
}

void TMainForm::FormClose() {
  // The settings are saved whatever the history does, and only then is its
  // failure told: a report window would end the program before the
  // settings were saved. A full disk or a read-only file is no program
  // failure, so it is a plain message.
  std::exception_ptr historyFailure;
  if (HistoryLoaded) {
    try {
      LiteHistSave();
    } catch (...) {
      historyFailure = std::current_exception();
    }
  }
  if (SettingsLoaded) Guarded([this] { TSettingsForm::SaveValues(DataFolder, Settings.Values()); });
  if (historyFailure) {
    LogWarning(LogArea::App,
               "the search history was not saved: " + ExceptionMessage(historyFailure));
    ShowMessageBox({tr("Не удалось сохранить историю поиска: ") +
                        QString::fromStdString(ExceptionMessage(historyFailure)),
                    tr("Ошибка"), MsgIcon::Error, MsgButtons::Ok});
  }
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  StatusBar->setGeometry(0, height() - 19, width(), 19);
}

// The client is laid out at the design's heights, 612 with the download
// list shown, so that the status bar sits under the last control.
void TMainForm::SetOuterHeight(int h) { setFixedHeight(h - kTitleAndBorder); }

void TMainForm::keyPressEvent(QKeyEvent* event) {
  // The search box is held while a search runs and has let the keyboard go:
  // its Escape comes to the window.
  if (event->key() == Qt::Key_Escape && search_->Driver().Scanning()) {
    Guarded([this] { search_->Driver().SearchBoxKeyPress(QChar(27)); });
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TMainForm::ShowHide() {
  // Download workers wait in a synchronised call while this runs, so it
  // neither runs other window events nor walks the window through the
  // in-between heights: nothing is painted between steps taken at once, and
  // each one would only have the window system resize and expose the window
  // again after the call. The pending events run right after it returns.
  if (downloads_->HasRows() && OuterHeight() == 640) return;
  if (OuterHeight() == 480) {
    downloads_->ShowList(true);
    SetOuterHeight(640);
  } else if (OuterHeight() == 640) {
    downloads_->ShowList(false);
    SetOuterHeight(480);
  }
}

void TMainForm::AboutBtnClick() {
  windows_.CreateLater();
  windows_.about->exec();
}

void TMainForm::SettingBtnClick() {
  windows_.CreateLater();
  windows_.settings->exec();
}

void TMainForm::WebLabelClick() {
  if (!IsWebAddress(Connection.MakerSite)) {
    ShowMessageBox({tr("В настройках подключения нет веб-адреса сайта программы "
                       "(http:// или https://)."),
                    tr("Внимание"), MsgIcon::Warning, MsgButtons::Ok});
    return;
  }
  QDesktopServices::openUrl(QUrl(QString::fromStdString(Connection.MakerSite)));
}

}  // namespace kalvora
