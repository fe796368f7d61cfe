#include "app/ui/MainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include "app/ui/AboutForm.h"
#include "app/ui/ConnectionForm.h"
#include "app/ui/FlatGauge.h"
#include "app/ui/Forms.h"
#include "app/ui/FramedStatusBar.h"
#include "app/ui/HistoryCompletion.h"
#include "app/ui/ListGridDelegate.h"
#include "app/ui/MainKeys.h"
#include "app/ui/MprisService.h"
#include "app/ui/NamedComboBox.h"
#include "app/ui/PasswordForm.h"
#include "app/ui/Pictures.h"
#include "app/ui/SecretStore.h"
#include "app/ui/SeekBar.h"
#include "app/ui/SettingsForm.h"
#include "app/ui/TrayIcon.h"
#include "base/ScopeExit.h"
#include "base/Version.h"
#include "base/ui/BlockingCall.h"
#include "base/ui/ErrorHandling.h"
#include "base/ui/MessageBoxes.h"
#include "base/ui/PaintBoxWidget.h"
#include "base/ui/Palette.h"
#include "download/ui/DownloadManager.h"
#include "listen/ui/Player.h"
#include "listen/ui/SoundInfoControl.h"
#include "listen/ui/SpectrumDisplay.h"
#include "search/ui/SearchDriver.h"
#include "upkeep/ui/UpdateCheck.h"

namespace kalvora {

TMainForm* MainForm = nullptr;
TAboutForm* AboutForm = nullptr;
TSettingsForm* SettingsForm = nullptr;
TErrorForm* ErrorForm = nullptr;
TAutoUpdateForm* AutoUpdateForm = nullptr;

namespace {

// How long a shown window waits for its first picture before its start-up
// steps run anyway.
constexpr int kFirstFrameWait = 250;

QTreeWidget* MakeList(QWidget* parent, const char* name, const QRect& place) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setGeometry(place);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setIconSize(QSize(16, 16));
  list->setItemDelegate(new ListGridDelegate(list));
  list->header()->setSectionsMovable(false);
  list->header()->setSectionsClickable(false);
  list->header()->setStretchLastSection(false);
  return list;
}

void SetColumn(QTreeWidget* list, int column, const QString& caption, int image, int width,
               bool centred) {
  list->headerItem()->setText(column, caption);
  list->headerItem()->setIcon(column, QIcon(GeneralImage(image)));
  if (centred) list->headerItem()->setTextAlignment(column, Qt::AlignCenter);
  list->header()->setSectionResizeMode(column, QHeaderView::Fixed);
  list->setColumnWidth(column, width);
}

QToolButton* MakeToolButton(QWidget* parent, const char* name, const QRect& place) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(place);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QPushButton* MakeLargeButton(QWidget* parent, const char* name, const QString& caption, Glyph glyph,
                             int top) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(543, top, 183, 60);
  button->setIcon(QIcon(ButtonGlyph(glyph, 32)));
  button->setIconSize(QSize(32, 32));
  return button;
}

}  // namespace

TMainForm::TMainForm(std::shared_ptr<SecretStore> secrets)
    : HTTP(&Cookie), Secrets(std::move(secrets)) {
  if (!Secrets) Secrets = std::make_shared<KeyringSecretStore>();
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Kalvora ") + QLatin1String(kVersionText));
  // Tahoma 8 where it exists; Liberation Sans keeps its narrow metrics elsewhere.
  QFont font;
  font.setFamilies(
      {QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setPointSize(8);
  QApplication::setFont(font);
  setFont(font);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(734, 612);
  CreateControls();
  CreateControllers();
  WireEvents();
  FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::CreateControls() {
  SearchGroupBox = new QGroupBox(QStringLiteral("Имя песни"), this);
  SearchGroupBox->setObjectName(QStringLiteral("SearchGroupBox"));
  SearchGroupBox->setGeometry(8, 8, 714, 57);
  SearchBox = new NamedComboBox(SearchGroupBox);
  SearchBox->setObjectName(QStringLiteral("SearchBox"));
  SearchBox->setGeometry(16, 23, 664, 22);
  SearchBox->setEditable(true);
  SearchBox->setInsertPolicy(QComboBox::NoInsert);
  SearchBox->setMaxVisibleItems(25);
  SearchBox->setFocusPolicy(Qt::ClickFocus);
  SearchBox->setCurrentIndex(-1);
  new HistoryCompletion(SearchBox);
  ScanBtn = MakeToolButton(SearchGroupBox, "ScanBtn", QRect(675, 23, 23, 22));
  ScanBtn->setIcon(QIcon(ButtonGlyph(Glyph::Search, 16)));

  MusicView = MakeList(this, "MusicView", QRect(8, 71, 529, 322));
  MusicView->setColumnCount(4);
  SetColumn(MusicView, 0, QStringLiteral("Название песни"), 0, 365, false);
  SetColumn(MusicView, 1, QString(), 1, 50, true);
  SetColumn(MusicView, 2, QString(), 3, 55, true);
  SetColumn(MusicView, 3, QString(), 4, 55, true);

  SettingBtn =
      MakeLargeButton(this, "SettingBtn", QStringLiteral("Настройки"), Glyph::Settings, 71);
  AboutBtn = MakeLargeButton(this, "AboutBtn", QStringLiteral("О программе..."), Glyph::About, 137);
  CloseBtn =
      MakeLargeButton(this, "CloseBtn", QStringLiteral("Папка с музыкой"), Glyph::Folder, 203);

  EkvPanel = new QFrame(this);
  EkvPanel->setObjectName(QStringLiteral("EkvPanel"));
  EkvPanel->setGeometry(543, 269, 183, 63);
  EkvPanel->setFrameShape(QFrame::StyledPanel);
  PaintBox = new PaintBoxWidget(EkvPanel);
  PaintBox->setObjectName(QStringLiteral("PaintBox"));
  PaintBox->setGeometry(4, 5, 174, 54);

  Playbutton = MakeToolButton(this, "Playbutton", QRect(543, 336, 48, 54));
  Playbutton->setAutoRaise(true);
  Playbutton->setIconSize(QSize(48, 48));
  VolumeBtn = MakeToolButton(this, "VolumeBtn", QRect(600, 338, 23, 25));
  VolumeBtn->setIconSize(QSize(22, 22));
  VolumeBtn->setAutoRaise(true);
  SetPlaybuttonImage(0);
  SetVolumeBtnImage(1);
  VolumeTrackBar = new QSlider(Qt::Horizontal, this);
  VolumeTrackBar->setObjectName(QStringLiteral("VolumeTrackBar"));
  VolumeTrackBar->setGeometry(626, 338, 100, 25);
  VolumeTrackBar->setRange(0, 100);
  VolumeTrackBar->setValue(100);
  VolumeTrackBar->setTickPosition(QSlider::NoTicks);
  PrevBtn = MakeToolButton(this, "PrevBtn", QRect(594, 369, 24, 24));
  PrevBtn->setIcon(QIcon(ButtonGlyph(Glyph::Previous, 18)));
  NextBtn = MakeToolButton(this, "NextBtn", QRect(624, 369, 24, 24));
  NextBtn->setIcon(QIcon(ButtonGlyph(Glyph::Next, 18)));
  MLengthLabel = new QLabel(QStringLiteral("0:00\\0:00"), this);
  MLengthLabel->setObjectName(QStringLiteral("MLengthLabel"));
  MLengthLabel->setGeometry(655, 369, 52, 17);

  MusicProgress = new SeekBar(Qt::Horizontal, this);
  MusicProgress->setObjectName(QStringLiteral("MusicProgress"));
  MusicProgress->setGeometry(8, 399, 718, 25);
  MusicProgress->setRange(0, 1000);
  MusicProgress->setSingleStep(5);
  MusicProgress->setEnabled(false);

  WebLabel = new QLabel(this);
  WebLabel->setObjectName(QStringLiteral("WebLabel"));
  WebLabel->setGeometry(434, 421, 292, 13);
  // Blue as given on a light palette; a dark one's own link colour, which
  // it keeps readable on its window.
  const QString linkColour = IsDarkPalette(palette())
                                 ? palette().color(QPalette::Active, QPalette::Link).name()
                                 : QStringLiteral("#0000ff");
  WebLabel->setText(QStringLiteral("<a href=\"site\" style=\"color:%1\">Идеи, вопросы, или "
                                   "пожелания? Наш официальный сайт.</a>")
                        .arg(linkColour));
  WebLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  WebLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The caption was measured for Tahoma 8; a wider stand-in font must not cut it.
  QFont webFont = WebLabel->font();
  while (webFont.pointSizeF() > 6 &&
         QFontMetrics(webFont).horizontalAdvance(
             QStringLiteral("Идеи, вопросы, или пожелания? Наш официальный сайт.")) > 290) {
    webFont.setPointSizeF(webFont.pointSizeF() - 0.25);
  }
  WebLabel->setFont(webFont);
  OnlineLoadGauge = new FlatGauge(this);
  OnlineLoadGauge->setObjectName(QStringLiteral("OnlineLoadGauge"));
  OnlineLoadGauge->setGeometry(10, 422, 718, 11);
  OnlineLoadGauge->setTextVisible(false);
  OnlineLoadGauge->setRange(0, 1);
  OnlineLoadGauge->setValue(0);

  DownloadView = MakeList(this, "DownloadView", QRect(8, 439, 718, 148));
  DownloadView->setColumnCount(2);
  SetColumn(DownloadView, 0, QStringLiteral("Имя песни"), 0, 500, false);
  SetColumn(DownloadView, 1, QStringLiteral("Статус"), 8, 214, true);

  StatusBar = new FramedStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  StatusPanel0 = new QLabel(QStringLiteral("Начните поиск"), StatusBar);
  StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
  StatusPanel0->setAlignment(Qt::AlignCenter);
  StatusPanel0->setFixedWidth(160);
  StatusPanel1 = new QLabel(StatusBar);
  StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
  // The panels show names that came with a page: text, never markup.
  StatusPanel0->setTextFormat(Qt::PlainText);
  StatusPanel1->setTextFormat(Qt::PlainText);
  StatusPanel1->setAlignment(Qt::AlignCenter);
  StatusPanel1->setFixedWidth(225);
  StatusBar->addWidget(StatusPanel0);
  StatusBar->addWidget(StatusPanel1);
  StatusBar->setContextMenuPolicy(Qt::CustomContextMenu);
  StatusPopUp = new QMenu(this);
  StatusPopUp->setObjectName(QStringLiteral("StatusPopUp"));
  N1 = StatusPopUp->addAction(QStringLiteral("Скопировать имя музыки"));
  N1->setObjectName(QStringLiteral("N1"));

  PlayerLength = new QTimer(this);
  PlayerLength->setObjectName(QStringLiteral("PlayerLength"));
  PlayerLength->setInterval(100);
  Ekv = new QTimer(this);
  Ekv->setObjectName(QStringLiteral("Ekv"));
  Ekv->setInterval(25);
  OnlineLoad = new QTimer(this);
  OnlineLoad->setObjectName(QStringLiteral("OnlineLoad"));
  OnlineLoad->setInterval(100);

  NameForScreenReaders();
  // Searching waits for the start-up steps: a search before the log-in would
  // go without its cookie, and its history entry would be lost when the
  // history loads.
  SearchBox->setEnabled(false);
  ScanBtn->setEnabled(false);
}

void TMainForm::NameForScreenReaders() {
  // The controls that show only a picture, and the lists, get the names a
  // screen reader reads out.
  SearchBox->setAccessibleName(QStringLiteral("Поиск"));
  // So is the text field inside the box, which a screen reader meets first:
  // it has the keyboard while one types.
  SearchBox->lineEdit()->setAccessibleName(QStringLiteral("Поиск"));
  ScanBtn->setAccessibleName(QStringLiteral("Найти"));
  MusicView->setAccessibleName(QStringLiteral("Результаты"));
  DownloadView->setAccessibleName(QStringLiteral("Загрузки"));
  PrevBtn->setAccessibleName(QStringLiteral("Предыдущая"));
  NextBtn->setAccessibleName(QStringLiteral("Следующая"));
  VolumeBtn->setAccessibleName(QStringLiteral("Без звука"));
  VolumeTrackBar->setAccessibleName(QStringLiteral("Громкость"));
  MusicProgress->setAccessibleName(QStringLiteral("Позиция"));
  const QString headers[] = {QStringLiteral("Длительность"), QStringLiteral("Размер"),
                             QStringLiteral("Битрейт")};
  for (int column = 1; column <= 3; ++column) {
    MusicView->headerItem()->setData(column, Qt::AccessibleTextRole, headers[column - 1]);
  }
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
  auto on = [this](auto&& body) { return [this, body] { Guarded(body); }; };
  // A key reaches the box itself (the focus widget), which hands it to its
  // line edit past that one's filters; one sent to the line edit alone
  // (the suggestion list does that) is seen there.
  SearchBox->installEventFilter(this);
  SearchBox->lineEdit()->installEventFilter(this);
  connect(ScanBtn, &QToolButton::clicked, this, on([this] { Search->ScanBtnClick(); }));

  connect(MusicView, &QTreeWidget::itemClicked, this, on([this] { Player_->MusicViewClick(); }));
  connect(MusicView, &QTreeWidget::itemDoubleClicked, this,
          on([this] { Player_->MusicViewDblClick(); }));
  MusicView->viewport()->installEventFilter(this);
  MusicView->header()->viewport()->installEventFilter(this);
  auto balanceMusic = [this](int removed) {
    ColumnBalance(MusicView, 18, MusicView->topLevelItemCount() - removed, 365);
  };
  connect(MusicView->model(), &QAbstractItemModel::rowsInserted, this,
          [balanceMusic] { balanceMusic(0); });
  connect(MusicView->model(), &QAbstractItemModel::dataChanged, this,
          [balanceMusic] { balanceMusic(0); });
  connect(
      MusicView->model(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
      [balanceMusic](const QModelIndex&, int first, int last) { balanceMusic(last - first + 1); });

  auto balanceDownloads = [this](int removed) {
    ColumnBalance(DownloadView, 8, DownloadView->topLevelItemCount() - removed, 500);
  };
  connect(DownloadView->model(), &QAbstractItemModel::rowsInserted, this,
          [balanceDownloads] { balanceDownloads(0); });
  connect(DownloadView->model(), &QAbstractItemModel::dataChanged, this,
          [balanceDownloads] { balanceDownloads(0); });
  connect(DownloadView->model(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
          [balanceDownloads](const QModelIndex&, int first, int last) {
            balanceDownloads(last - first + 1);
          });
  DownloadView->viewport()->installEventFilter(this);

  connect(SettingBtn, &QPushButton::clicked, this, on([this] { SettingBtnClick(); }));
  connect(AboutBtn, &QPushButton::clicked, this, on([this] { AboutBtnClick(); }));
  connect(CloseBtn, &QPushButton::clicked, this, on([this] { Downloads->CloseBtnClick(); }));
  connect(N1, &QAction::triggered, this, on([this] { Downloads->N1Click(); }));
  connect(StatusBar, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { StatusPopUp->popup(StatusBar->mapToGlobal(at)); });

  connect(Playbutton, &QToolButton::clicked, this, on([this] { Player_->PlaybuttonClick(); }));
  Playbutton->installEventFilter(this);
  connect(PrevBtn, &QToolButton::clicked, this, on([this] { Player_->PrevBtnClick(); }));
  connect(NextBtn, &QToolButton::clicked, this, on([this] { Player_->NextBtnClick(); }));
  connect(VolumeBtn, &QToolButton::clicked, this, on([this] { Player_->VolumeBtnClick(); }));
  connect(VolumeTrackBar, &QSlider::valueChanged, this,
          on([this] { Player_->VolumeTrackBarChange(); }));
  // The seek bar repaints what its handle crossed by itself (SeekBar), in the
  // same turn of the event loop as the time label and the spectrum.
  MusicProgress->installEventFilter(this);
  connect(PlayerLength, &QTimer::timeout, this, on([this] { Player_->PlayerLengthTimer(); }));
  connect(OnlineLoad, &QTimer::timeout, this, on([this] { Player_->OnlineLoadTimer(); }));
  connect(Ekv, &QTimer::timeout, this, on([this] {
            if (!Spectrum->EkvTimer()) Ekv->stop();
          }));
  PaintBox->onPaint = [this](QPainter& painter) { Spectrum->PaintBoxPaint(painter); };
  connect(WebLabel, &QLabel::linkActivated, this, on([this] { WebLabelClick(); }));
  WireKeys();
}

void TMainForm::WireKeys() {
  MainKeysControls controls;
  controls.window = this;
  controls.searchBox = SearchBox;
  controls.results = MusicView;
  controls.downloads = DownloadView;
  controls.seekBar = MusicProgress;
  controls.volume = VolumeTrackBar;
  controls.searchButton = ScanBtn;
  controls.playButton = Playbutton;
  controls.previousButton = PrevBtn;
  controls.nextButton = NextBtn;
  controls.muteButton = VolumeBtn;
  controls.tabOrder = {SearchBox,  ScanBtn,   MusicView,      Playbutton,    PrevBtn,
                       NextBtn,    VolumeBtn, VolumeTrackBar, MusicProgress, DownloadView,
                       SettingBtn, AboutBtn,  CloseBtn};
  MainKeysActions actions;
  actions.playButton = [this] { Player_->PlaybuttonClick(); };
  actions.next = [this] { Player_->NextBtnClick(); };
  actions.previous = [this] { Player_->PrevBtnClick(); };
  actions.mute = [this] { Player_->VolumeBtnClick(); };
  // As the mouse's buttons do, `invert` included.
  actions.rowEnter = [this] { Player_->MusicViewMouseDown(Qt::RightButton); };
  actions.rowCtrlEnter = [this] { Player_->MusicViewDblClick(); };
  actions.seekBy = [this](int seconds) { Player_->SeekBy(seconds); };
  actions.downloadDelete = [this] { Downloads->DownloadViewDelete(); };
  actions.downloadMenu = [this](const QPoint& at) { Downloads->DownloadViewContextMenu(at); };
  Keys = std::make_unique<MainKeys>(std::move(controls), std::move(actions));
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == SearchBox || watched == SearchBox->lineEdit()) &&
      event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      Guarded([this] { Search->SearchBoxKeyPress(QChar(13)); });
      return true;
    }
  } else if (watched == MusicView->viewport() && (event->type() == QEvent::MouseButtonPress ||
                                                  event->type() == QEvent::MouseButtonRelease ||
                                                  event->type() == QEvent::MouseButtonDblClick)) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const Qt::MouseButton button = mouse->button();
    // Only the left and right buttons act on the list: the middle and extra
    // ones neither move the selection nor play or download.
    if (button != Qt::LeftButton && button != Qt::RightButton) return true;
    if (button == Qt::RightButton && event->type() == QEvent::MouseButtonPress) {
      // A right press selects the row under it first, as the list does for
      // the left button.
      if (QTreeWidgetItem* item = MusicView->itemAt(mouse->position().toPoint()))
        MusicView->setCurrentItem(item);
      Guarded([this, button] { Player_->MusicViewMouseDown(button); });
      return true;
    }
  } else if (watched == MusicView->header()->viewport()) {
    // Column dividers of the result list cannot be dragged.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
        event->type() == QEvent::MouseButtonDblClick) {
      return true;
    }
  } else if (watched == DownloadView->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const bool handled = QObject::eventFilter(watched, event);
    QMetaObject::invokeMethod(
        this, [this] { Guarded([this] { Downloads->DownloadViewDblClick(); }); },
        Qt::QueuedConnection);
    return handled;
  } else if (watched == Playbutton) {
    if (event->type() == QEvent::Enter) Guarded([this] { Player_->PlaybuttonMouseEnter(); });
    if (event->type() == QEvent::Leave) Guarded([this] { Player_->PlaybuttonMouseLeave(); });
  } else if (watched == MusicProgress && event->type() == QEvent::MouseButtonRelease) {
    const int x = static_cast<int>(static_cast<QMouseEvent*>(event)->position().x());
    Guarded([this, x] { Player_->MusicProgressMouseUp(x); });
  }
  return QWidget::eventFilter(watched, event);
}

void TMainForm::SetPlaybuttonImage(int index) {
  PlaybuttonImageIndex = index;
  Playbutton->setIcon(QIcon(PlayBtnImage(index)));
  // Pictures 2 and 3 are the pause sign.
  Playbutton->setAccessibleName(index >= 2 ? QStringLiteral("Пауза") : QStringLiteral("Играть"));
}

void TMainForm::SetVolumeBtnImage(int index) {
  VolumeBtnImageIndex = index;
  VolumeBtn->setIcon(QIcon(VolumeImage(index)));
}

void TMainForm::SetRowImage(QTreeWidgetItem* item, int index) {
  // The player re-marks the current row on every tick of its timer.
  const QVariant shown = item->data(0, Qt::UserRole + 1);
  if (shown.isValid() && shown.toInt() == index) return;
  item->setIcon(0, QIcon(GeneralImage(index)));
  item->setData(0, Qt::UserRole + 1, index);
}

void TMainForm::FormCreate() {
  SetKalvoraFolder();
  Connection = ConnectionSettings::Load(ConnectionSettings::FilePath(State.DataFolder));
  Player_->StartUp();
  State.OldMusic = -1;
  PlayerLength->stop();
  // The spectrum timer waits for the first track to play.
  OnlineLoad->start();
}

void TMainForm::SetKalvoraFolder() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  State.DataFolder = base.isEmpty() ? std::filesystem::path("/Kalvora")
                                    : std::filesystem::path(base.toStdString()) / "Kalvora";
  // A new account may lack the parents too (~/.local/share).
  std::error_code ec;
  if (!std::filesystem::is_directory(State.DataFolder, ec))
    std::filesystem::create_directories(State.DataFolder, ec);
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
        Player_->OpenOutput();
        Guarded([this] { FormShow(); });
        startupDone_ = true;
        SearchBox->setEnabled(true);
        ScanBtn->setEnabled(true);
      },
      Qt::QueuedConnection);
}

void TMainForm::FormShow() {
  shown_ = true;
  if (!Connection.Complete()) TConnectionForm::Edit(this);
  if (Settings.Values().update) Updates->CheckForUpdate();
  LoginIn();
  if (closing_) return;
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
  closing_ = true;
  Guarded([this] { FormClose(); });
  event->accept();
  emit closed();
}

void TMainForm::FormClose() {
  // A failed history write must not keep the settings from being saved nor
  // the window from closing: each goes its own way to the error handler.
  if (HistoryLoaded) Guarded([this] { LiteHistSave(); });
  if (SettingsLoaded) Guarded([this] { TSettingsForm::SaveValues(Settings.Values()); });
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  StatusBar->setGeometry(0, height() - 19, width(), 19);
}

void TMainForm::SetOuterHeight(int h) { setFixedHeight(h); }

void TMainForm::ShowHide() {
  // Download workers wait in a synchronised call while this runs, so it
  // neither runs other window events nor walks the window through the
  // in-between heights: nothing is painted between steps taken at once, and
  // each one would only have the window system resize and expose the window
  // again after the call. The pending events run right after it returns.
  if (DownloadView->topLevelItemCount() > 0 && OuterHeight() == 640) return;
  if (OuterHeight() == 480) {
    DownloadView->setVisible(true);
    SetOuterHeight(640);
  } else if (OuterHeight() == 640) {
    DownloadView->setVisible(false);
    SetOuterHeight(480);
  }
}

void TMainForm::ColumnBalance(QTreeWidget* listView, int maxItems, int count, int columnSize) {
  const int width = count < maxItems ? columnSize : columnSize - 17;
  listView->header()->setMinimumSectionSize(
      std::min(width, listView->header()->minimumSectionSize()));
  listView->setColumnWidth(0, width);
}

void TMainForm::AboutBtnClick() {
  CreateLaterForms();
  AboutForm->exec();
}

void TMainForm::SettingBtnClick() {
  CreateLaterForms();
  SettingsForm->exec();
}

void TMainForm::WebLabelClick() {
  if (!IsWebAddress(Connection.MakerSite)) {
    ShowMessageBox({QStringLiteral("В настройках подключения нет веб-адреса сайта программы "
                                   "(http:// или https://)."),
                    QStringLiteral("Внимание"), MsgIcon::Warning, MsgButtons::Ok});
    return;
  }
  QDesktopServices::openUrl(QUrl(QString::fromStdString(Connection.MakerSite)));
}

void TMainForm::HTTPRedirect(const std::string&) { State.Redirected = true; }

HttpPage TMainForm::FetchPage(const std::string& url) {
  // Window events run while the page is fetched; should one of them fetch a
  // page itself, it gets a client of its own on the same cookie store.
  static thread_local bool busy = false;
  std::vector<std::string> redirects;
  auto fetch = [&](HttpClient& client) {
    client.onRedirect = [&redirects](const std::string& target) { redirects.push_back(target); };
    try {
      HttpPage page =
          RunKeepingUiAlive([&] { return client.Get(url); }, [&client] { client.Abort(); });
      client.onRedirect = nullptr;
      for (const auto& target : redirects) HTTPRedirect(target);
      return page;
    } catch (...) {
      client.onRedirect = nullptr;
      for (const auto& target : redirects) HTTPRedirect(target);
      throw;
    }
  };
  if (busy) {
    HttpClient own(&Cookie);
    return fetch(own);
  }
  busy = true;
  ScopeExit release([] { busy = false; });
  return fetch(HTTP);
}

std::string TMainForm::AccountPassword() {
  if (!Secrets) return {};
  if (std::optional<std::string> kept = Secrets->ReadPassword()) return *std::move(kept);
  // Nothing holds it (no keyring, or a keyring without it): asked once a
  // run, unless the account is known to have none. Left without an answer,
  // the log-in goes without one, as it would have.
  if (Connection.NoPassword || passwordAsked_) return {};
  passwordAsked_ = true;
  std::optional<std::string> typed = TPasswordForm::Ask(this);
  if (!typed) return {};
  Secrets->WritePassword(*typed);
  return *std::move(typed);
}

void TMainForm::LoginIn() {
  State.Redirected = false;
  StatusBar->setProperty("simpleText", QStringLiteral("Подключение к серверу..."));
  FetchPage(LoginUrl(Connection, AccountPassword()));
  if (!State.Redirected) {
    ShowMessageBox(
        {QStringLiteral("Сервер недоступен"), QString(), MsgIcon::Error, MsgButtons::Ok});
    close();
  }
}

}  // namespace kalvora
