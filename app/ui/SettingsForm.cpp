/*
 * Moves the settings between three places: the dialog's controls, the live settings owned by the
 * main window, and the settings file. FollowControls connects each editable control so that a
 * change goes straight into the live settings, and Apply carries values the other way. LoadValues
 * and SaveValues connect the live settings with the file; being static, they work before a dialog
 * exists. The constructor only builds and connects, so the controls hold real values only after
 * FormCreate or Load. Each showing reads the file again, which is what finally drops changes that
 * were not saved.
 */
#include "app/ui/SettingsForm.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>
#include <initializer_list>

#include "app/ui/ConnectionForm.h"
#include "app/ui/MainForm.h"
#include "base/ui/ControlTable.h"
#include "base/ui/ErrorHandling.h"
#include "base/ui/MessageBoxes.h"
#include "base/ui/ProgramFont.h"

namespace kalvora {
namespace {

// Layout of the 394 x 308 client area: the group box with the settings, and
// the row of buttons under it.
constexpr int kBoxLeft = 6;
constexpr int kBoxWidth = 382;
constexpr int kInnerLeft = 10;
// 382 - 2 * 10 = 362, the width left for a row inside the group box.
constexpr int kInnerWidth = kBoxWidth - 2 * kInnerLeft;
constexpr int kCheckTop = 68;
constexpr int kCheckStep = 21;
constexpr int kButtonTop = 343;
constexpr int kButtonHeight = 25;
// The longest music folder its box takes.
constexpr int kFolderMaxLength = 255;

// The settings keep text as UTF-8 while the widgets use QString, so every path crosses through
// these two.
QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }
std::string Utf8(const QString& text) { return text.toStdString(); }

// Where Tahoma is missing, the font that stands in for it may be wider; a
// caption that would then be cut is narrowed just enough to fit its control.
void CondenseToFit(QWidget* widget) {
  // The widget needs its final geometry first, because width() is the limit. Each pass sets a
  // narrower font and asks sizeHint() again, from 98 down to 80 percent in steps of 2; a caption
  // still too wide at 80 stays so.
  QFont font = widget->font();
  for (int stretch = 98; stretch >= 80 && widget->sizeHint().width() > widget->width();
       stretch -= 2) {
    font.setStretch(stretch);
    widget->setFont(font);
  }
}

}  // namespace

TSettingsForm::TSettingsForm(TMainForm& main, QWidget* parent)
    : QDialog(parent), main_(main), settings_(main.Settings) {
  setObjectName(QStringLiteral("SettingsForm"));
  setWindowTitle(tr("Настройки"));
  setFont(ProgramFont());
  // A fixed single border with a caption and no border icons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(394, 376);

  GlobalBox = Named(new QGroupBox(tr("Общие настройки"), this), "GlobalBox");
  GlobalBox->setGeometry(kBoxLeft, 6, kBoxWidth, 327);

  DirectoryLabel = Named(new QLabel(tr("Папка загрузки песен"), GlobalBox), "DirectoryLabel");
  DirectoryLabel->setGeometry(kInnerLeft, 20, kInnerWidth, 16);
  DirectoryEdit = Named(new QLineEdit(GlobalBox), "DirectoryEdit");
  // LoadValues cuts the folder to this same length before comparing it, so both must use the one
  // constant.
  DirectoryEdit->setMaxLength(kFolderMaxLength);
  DirectoryEdit->setGeometry(kInnerLeft, 38, kInnerWidth - 28, 22);
  DirectoryLabel->setBuddy(DirectoryEdit);
  DirectoryBrowse = Named(new QToolButton(GlobalBox), "DirectoryBrowse");
  DirectoryBrowse->setText(QStringLiteral("..."));
  DirectoryBrowse->setGeometry(kInnerLeft + kInnerWidth - 24, 38, 24, 22);

  // Each call of check takes the next row, so the order of the calls is the order on screen. With
  // nine boxes the last stands at 68 + 8 * 21 = 236.
  int row = 0;
  auto check = [this, &row](const char* name, const QString& text) {
    auto* box = Named(new QCheckBox(text, GlobalBox), name);
    box->setGeometry(kInnerLeft, kCheckTop + kCheckStep * row++, kInnerWidth, 19);
    return box;
  };
  KillByLengthBox = check("KillByLengthBox", tr("Отсеивать по длительности"));
  AskBeforeBox = check("AskBeforeBox", tr("Запрос перед загрузкой"));
  OpenAfterBox = check("OpenAfterBox", tr("Запрос об открытии файла после загрузки"));
  NextAtEndBox = check("NextAtEndBox", tr("Проигрывать следующую песню по окончании предыдущей"));
  HideLoadWinBox = check("HideLoadWinBox", tr("Скрывать окно загрузки"));
  HideLoadWinBox->setToolTip(tr("Несовместимо с классическим стилем Windows"));
  InvertBox = check("InvertBox", tr("Инвертировать кнопки мыши"));
  TagsBox = check("TagsBox", tr("Записывать теги"));
  TagsBox->setToolTip(tr("Исполнитель и название в каждом загруженном файле"));
  TrayBox = check("TrayBox", tr("Значок в системном лотке"));
  CloseToTrayBox = check("CloseToTrayBox", tr("Закрывать окно в лоток"));
  CloseToTrayBox->setToolTip(tr("Закрытое окно прячется в лоток; выход — из меню значка"));

  // 68 + 21 * 9 + 12 = 269, which puts the spin box row at 295 and its end at 317, inside the
  // group box's height of 327. One more check box would push that end to 338, so the box height,
  // the button row and the window height would have to grow with it.
  const int countTop = kCheckTop + kCheckStep * row + 12;
  WorkMusicCount =
      Named(new QLabel(tr("Количество обрабатываемых песен"), GlobalBox), "WorkMusicCount");
  WorkMusicCount->setGeometry(kInnerLeft, countTop, 250, 22);
  MusicCountBox = Named(new QComboBox(GlobalBox), "MusicCountBox");
  MusicCountBox->setGeometry(kInnerLeft + kInnerWidth - 80, countTop, 80, 22);
  MusicCountBox->setEditable(false);
  MusicCountBox->setToolTip(tr("Чем больше количество, тем дольше загрузка информации."));
  // The setting `range` is the index in this list, not the number shown: index 0 reads "100" and
  // index 2 reads "300". The last index is kMaxRange.
  for (int i = 1; i <= kMaxRange + 1; ++i) MusicCountBox->addItem(QString::number(i * 100));
  MusicCountBox->setCurrentIndex(0);
  WorkMusicCount->setBuddy(MusicCountBox);

  const int parallelTop = countTop + 26;
  ParallelLabel = Named(new QLabel(tr("Одновременных загрузок"), GlobalBox), "ParallelLabel");
  ParallelLabel->setGeometry(kInnerLeft, parallelTop, 250, 22);
  ParallelBox = Named(new QSpinBox(GlobalBox), "ParallelBox");
  ParallelBox->setGeometry(kInnerLeft + kInnerWidth - 80, parallelTop, 80, 22);
  ParallelBox->setRange(kMinParallel, kMaxParallel);
  ParallelBox->setToolTip(tr("Сколько песен загружается сразу; остальные ждут в очереди."));
  ParallelLabel->setBuddy(ParallelBox);

  auto button = [this](const char* name, const QString& text, int left, int width) {
    auto* b = Named(new QPushButton(text, this), name);
    b->setGeometry(left, kButtonTop, width, kButtonHeight);
    // Enter presses no button, as in a window without a default one.
    b->setAutoDefault(false);
    return b;
  };
  ConnectionBtn = button("ConnectionBtn", tr("Подключение..."), kBoxLeft, 120);
  SaveBtn = button("SaveBtn", tr("Применить"), kBoxLeft + kBoxWidth - 180, 87);
  CloseBtn = button("CloseBtn", tr("Отмена"), kBoxLeft + kBoxWidth - 87, 87);

  // Runs after every setGeometry above, since CondenseToFit measures against the final widths.
  for (QWidget* texted : std::initializer_list<QWidget*>{
           DirectoryLabel, KillByLengthBox, AskBeforeBox, OpenAfterBox, NextAtEndBox,
           HideLoadWinBox, InvertBox, TagsBox, TrayBox, CloseToTrayBox, WorkMusicCount,
           ParallelLabel, ConnectionBtn, SaveBtn, CloseBtn}) {
    CondenseToFit(texted);
  }

  // Connected only now: filling the combo box and setting the spin box's range can emit change
  // signals, which would overwrite the live settings with the widgets' starting values.
  FollowControls();
  connect(SaveBtn, &QPushButton::clicked, this, GuardedSlot([this] { SaveBtnClick(); }));
  connect(CloseBtn, &QPushButton::clicked, this, GuardedSlot([this] { CloseBtnClick(); }));
  connect(ConnectionBtn, &QPushButton::clicked, this,
          GuardedSlot([this] { ConnectionBtnClick(); }));
  connect(DirectoryBrowse, &QToolButton::clicked, this,
          GuardedSlot([this] { DirectoryBrowseClick(); }));
}

void TSettingsForm::FollowControls() {
  // The pointer to member lets one handler serve all the check boxes. toggled also fires when
  // Apply calls setChecked with a different state, which just writes the loaded value back.
  auto follow = [this](QCheckBox* box, bool SettingsValues::*field) {
    connect(box, &QCheckBox::toggled, this, [this, field](bool checked) {
      settings_.Change([field, checked](SettingsValues& v) { v.*field = checked; });
    });
  };
  follow(KillByLengthBox, &SettingsValues::length);
  follow(AskBeforeBox, &SettingsValues::quest);
  follow(OpenAfterBox, &SettingsValues::open);
  follow(NextAtEndBox, &SettingsValues::next);
  follow(HideLoadWinBox, &SettingsValues::hide);
  follow(InvertBox, &SettingsValues::invert);
  follow(TagsBox, &SettingsValues::tags);
  follow(TrayBox, &SettingsValues::tray);
  follow(CloseToTrayBox, &SettingsValues::closetotray);
  // Closing into the tray needs the tray.
  connect(TrayBox, &QCheckBox::toggled, CloseToTrayBox, &QWidget::setEnabled);
  // textChanged, unlike textEdited, also reports setText, so a folder chosen in
  // DirectoryBrowseClick reaches the settings the same way as a typed one.
  connect(DirectoryEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
    settings_.Change([path = Utf8(text)](SettingsValues& v) { v.path = path; });
  });
  connect(MusicCountBox, &QComboBox::currentIndexChanged, this,
          [this](int index) { settings_.Change([index](SettingsValues& v) { v.range = index; }); });
  connect(ParallelBox, &QSpinBox::valueChanged, this, [this](int value) {
    settings_.Change([value](SettingsValues& v) { v.parallel = value; });
  });
}

std::filesystem::path TSettingsForm::SettingsPath(const std::filesystem::path& dataFolder) {
  return SettingsFilePath(dataFolder);
}

QString TSettingsForm::DefaultMusicFolder() {
#ifdef Q_OS_WIN
  return QStringLiteral("C:\\Music");
#else
  return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
#endif
}

// Setting a control fires the FollowControls handlers when its value changes, so the live settings
// are written during this call. A path longer than the edit box allows therefore comes back cut to
// that length.
void TSettingsForm::Apply(const SettingsValues& v) {
  DirectoryEdit->setText(Text(v.path));
  KillByLengthBox->setChecked(v.length);
  AskBeforeBox->setChecked(v.quest);
  OpenAfterBox->setChecked(v.open);
  NextAtEndBox->setChecked(v.next);
  HideLoadWinBox->setChecked(v.hide);
  MusicCountBox->setCurrentIndex(v.range);
  ParallelBox->setValue(v.parallel);
  InvertBox->setChecked(v.invert);
  TagsBox->setChecked(v.tags);
  TrayBox->setChecked(v.tray);
  CloseToTrayBox->setChecked(v.closetotray);
  // Needed besides the connection to TrayBox: toggled is not emitted when the state stays the
  // same, so a new window with `tray` off would otherwise leave this box enabled.
  CloseToTrayBox->setEnabled(v.tray);
}

// LoadValues must come first, as Apply shows whatever is in force. Changes made in the controls
// but never saved are replaced here.
void TSettingsForm::Load() {
  LoadValues(main_);
  Apply(settings_.Values());
}

void TSettingsForm::LoadValues(TMainForm& main) {
  LiveSettings& settings = main.Settings;
  const QString fallback = DefaultMusicFolder();
  // If reading throws, the settings in force and SettingsLoaded stay as they were, because both
  // are assigned only afterwards.
  SettingsValues values = LoadSettingsFile(SettingsPath(main.DataFolder), Utf8(fallback));
  // The volume (and the level its unmute goes back to) belongs to the
  // player from the first showing on: a later reading of the file leaves it
  // as the user set it.
  if (main.Shown()) {
    // Set replaces the whole set of values, so the two that must survive are copied over from the
    // current ones first.
    values.volume = settings.Values().volume;
    values.mute = settings.Values().mute;
  }
  settings.Set(values);
  main.SettingsLoaded = true;
  // Only the default folder is made here (with any missing parents), and
  // silently. The folder is the one its box shows, which keeps no more than
  // the box's length of it.
  const QString folder = Text(settings.Values().path).left(kFolderMaxLength);
  // QStandardPaths returns an empty path when it knows no music location; without the first test
  // an empty folder would match it and lead to a pointless mkpath.
  if (!fallback.isEmpty() && folder == fallback && !QFileInfo(fallback).isDir()) {
    QDir().mkpath(fallback);
  }
  LoadShowHide(main, settings.Values());
}

void TSettingsForm::Save() { SaveValues(main_.DataFolder, settings_.Values()); }

void TSettingsForm::SaveValues(const std::filesystem::path& dataFolder,
                               const SettingsValues& values) {
  SaveSettingsFile(SettingsPath(dataFolder), values);
}

void TSettingsForm::LoadShowHide(TMainForm& main, const SettingsValues& values) {
  // With `hide` set the main window is 480 high and the download list is hidden; otherwise it is
  // 665 high with the list shown.
  main.SetOuterHeight(values.hide ? 480 : 665);
  main.ShowDownloads(!values.hide);
}

void TSettingsForm::ClearSettings() {
  // With the error_code overload a file that is missing or cannot be deleted raises no exception.
  // The settings in memory stay in force.
  std::error_code ec;
  std::filesystem::remove(SettingsPath(main_.DataFolder), ec);
}

void TSettingsForm::FormCreate() { Apply(settings_.Values()); }

void TSettingsForm::FormShow() { Load(); }

void TSettingsForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The frame is centred, title bar included, in the part of the screen not taken by panels. This
  // happens on every showing, so a position the user dragged the window to is not kept.
  if (QScreen* shown = screen()) {
    QRect place = frameGeometry();
    place.moveCenter(shown->availableGeometry().center());
    move(place.topLeft());
  }
  // Load can throw, and an exception must not travel out of a Qt event handler.
  Guarded([this] { FormShow(); });
}

// Saves only when the folder in the box exists. Save comes before the rest, so a failed write
// throws with the window still open and the main window's layout unchanged.
void TSettingsForm::SaveBtnClick() {
  const QString folder = DirectoryEdit->text();
  if (QFileInfo(folder).isDir()) {
    Save();
    LoadShowHide(main_, settings_.Values());
    close();
    return;
  }
  const MsgAnswer answer =
      ShowMessageBox({tr("Папка для сохранения музыки не существует, вы хотите создать?"),
                      tr("Ошибка"), MsgIcon::Warning, MsgButtons::YesNo});
  // Created or not, the window stays open and nothing is saved: the user
  // applies once more.
  if (answer == MsgAnswer::Yes) QDir().mkpath(folder);
}

// Undoes nothing by itself: the controls have already changed the live settings, and the file's
// values return only when FormShow next loads them.
void TSettingsForm::CloseBtnClick() { close(); }

void TSettingsForm::ConnectionBtnClick() { TConnectionForm::Edit(main_, this); }

void TSettingsForm::DirectoryBrowseClick() {
  // An empty or missing folder makes the picker start at the desktop instead.
  QString start = DirectoryEdit->text();
  if (!QFileInfo(start).isDir())
    start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  // A cancelled picker returns an empty string, which leaves the edit box and the setting alone.
  const QString folder = QFileDialog::getExistingDirectory(this, DirectoryLabel->text(), start,
                                                           QFileDialog::ShowDirsOnly);
  if (!folder.isEmpty())
    DirectoryEdit->setText(QDir::toNativeSeparators(folder).left(DirectoryEdit->maxLength()));
}

}  // namespace kalvora
