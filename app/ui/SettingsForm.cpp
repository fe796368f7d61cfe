#include "app/ui/SettingsForm.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "app/core/IniFile.h"
#include "app/ui/ConnectionForm.h"
#include "app/ui/ErrorHandling.h"
#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "app/ui/MessageBoxes.h"
#include "upkeep/ui/ErrorForm.h"

namespace kalvora {
namespace {
constexpr const char* kSection = "Settings";
}

TSettingsForm::TSettingsForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SettingsForm"));
  setWindowTitle(QStringLiteral("Настройки"));
  setFixedSize(394, 287);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  GlobalBox = new QGroupBox(QStringLiteral("Общие настройки"), this);
  GlobalBox->setObjectName(QStringLiteral("GlobalBox"));
  GlobalBox->setGeometry(8, 4, 378, 244);
  DirectoryLabel = new QLabel(QStringLiteral("Папка загрузки песен"), GlobalBox);
  DirectoryLabel->setObjectName(QStringLiteral("DirectoryLabel"));
  DirectoryLabel->setGeometry(12, 20, 300, 16);
  DirectoryEdit = new QLineEdit(GlobalBox);
  DirectoryEdit->setObjectName(QStringLiteral("DirectoryEdit"));
  DirectoryEdit->setMaxLength(255);
  DirectoryEdit->setGeometry(12, 38, 326, 22);
  DirectoryBrowse = new QToolButton(GlobalBox);
  DirectoryBrowse->setObjectName(QStringLiteral("DirectoryBrowse"));
  DirectoryBrowse->setText(QStringLiteral("..."));
  DirectoryBrowse->setGeometry(342, 38, 24, 22);
  auto makeBox = [this](const char* name, const QString& text, int top) {
    auto* box = new QCheckBox(text, GlobalBox);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(12, top, 360, 20);
    return box;
  };
  KillByLengthBox = makeBox("KillByLengthBox", QStringLiteral("Отсеивать по длительности"), 66);
  AskBeforeBox = makeBox("AskBeforeBox", QStringLiteral("Запрос перед загрузкой"), 86);
  OpenAfterBox = makeBox("OpenAfterBox", QStringLiteral("Запрос об открытии файла после загрузки"), 106);
  NextAtEndBox = makeBox("NextAtEndBox", QStringLiteral("Проигрывать следующую песню по окончании предыдущей"), 126);
  HideLoadWinBox = makeBox("HideLoadWinBox", QStringLiteral("Скрывать окно загрузки"), 146);
  HideLoadWinBox->setToolTip(QStringLiteral("Несовместимо с классическим стилем Windows"));
  InvertBox = makeBox("InvertBox", QStringLiteral("Инвертировать кнопки мыши"), 166);
  WorkMusicCount = new QLabel(QStringLiteral("Количество обрабатываемых песен"), GlobalBox);
  WorkMusicCount->setObjectName(QStringLiteral("WorkMusicCount"));
  WorkMusicCount->setGeometry(12, 196, 250, 20);
  MusicCountBox = new QComboBox(GlobalBox);
  MusicCountBox->setObjectName(QStringLiteral("MusicCountBox"));
  MusicCountBox->setGeometry(270, 194, 96, 22);
  MusicCountBox->setToolTip(QStringLiteral("Чем больше количество, тем дольше загрузка информации."));
  for (int i = 1; i <= 10; ++i) MusicCountBox->addItem(QString::number(i * 100));
  MusicCountBox->setCurrentIndex(0);

  ConnectionBtn = new QPushButton(QStringLiteral("Подключение..."), this);
  ConnectionBtn->setObjectName(QStringLiteral("ConnectionBtn"));
  ConnectionBtn->setGeometry(8, 255, 120, 25);
  SaveBtn = new QPushButton(QStringLiteral("Применить"), this);
  SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
  SaveBtn->setGeometry(206, 255, 87, 25);
  CloseBtn = new QPushButton(QStringLiteral("Отмена"), this);
  CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
  CloseBtn->setGeometry(299, 255, 87, 25);

  connect(SaveBtn, &QPushButton::clicked, this, [this] { Guarded([this] { SaveBtnClick(); }); });
  connect(CloseBtn, &QPushButton::clicked, this, [this] { Guarded([this] { CloseBtnClick(); }); });
  connect(ConnectionBtn, &QPushButton::clicked, this, [this] { Guarded([this] { ConnectionBtnClick(); }); });
  connect(DirectoryBrowse, &QToolButton::clicked, this, [this] {
    const QString folder = QFileDialog::getExistingDirectory(this, DirectoryLabel->text(), DirectoryEdit->text());
    if (!folder.isEmpty()) DirectoryEdit->setText(QDir::toNativeSeparators(folder));
  });
}

std::filesystem::path TSettingsForm::SettingsPath() const { return MainForm->State.DataFolder / "settings"; }

QString TSettingsForm::DefaultMusicFolder() {
#ifdef Q_OS_WIN
  return QStringLiteral("C:\\Music");
#else
  return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
#endif
}

void TSettingsForm::Load() {
  const IniFile ini = IniFile::Load(SettingsPath());
  const QString fallback = DefaultMusicFolder();
  DirectoryEdit->setText(QString::fromStdString(ini.GetString(kSection, "path", fallback.toStdString())));
  if (DirectoryEdit->text() == fallback && !QDir(fallback).exists()) QDir().mkdir(fallback);
  KillByLengthBox->setChecked(ini.GetBool(kSection, "length", true));
  AskBeforeBox->setChecked(ini.GetBool(kSection, "quest", true));
  OpenAfterBox->setChecked(ini.GetBool(kSection, "open", true));
  NextAtEndBox->setChecked(ini.GetBool(kSection, "next", false));
  HideLoadWinBox->setChecked(ini.GetBool(kSection, "hide", true));
  MusicCountBox->setCurrentIndex(static_cast<int>(std::clamp<long long>(ini.GetInt(kSection, "range", 0), 0, 9)));
  InvertBox->setChecked(ini.GetBool(kSection, "invert", false));
  if (!MainForm->Shown()) {
    MainForm->VolumeTrackBar->setValue(static_cast<int>(std::clamp<long long>(ini.GetInt(kSection, "volume", 100), 0, 100)));
  }
  MainForm->State.ErrorReportsEnabled = ini.GetBool(kSection, "errormessages", true);
  MainForm->State.UpdateCheckEnabled = ini.GetBool(kSection, "update", true);
  LoadShowHide();
}

void TSettingsForm::Save() {
  IniFile ini = IniFile::Load(SettingsPath());
  ini.Set(kSection, "path", DirectoryEdit->text().toStdString());
  ini.SetBool(kSection, "open", OpenAfterBox->isChecked());
  ini.SetBool(kSection, "length", KillByLengthBox->isChecked());
  ini.SetBool(kSection, "quest", AskBeforeBox->isChecked());
  ini.SetBool(kSection, "next", NextAtEndBox->isChecked());
  ini.SetBool(kSection, "hide", HideLoadWinBox->isChecked());
  ini.SetInt(kSection, "range", MusicCountBox->currentIndex());
  ini.SetBool(kSection, "errormessages", MainForm->State.ErrorReportsEnabled);
  ini.SetBool(kSection, "invert", InvertBox->isChecked());
  ini.SetInt(kSection, "volume", MainForm->VolumeTrackBar->value());
  ini.SetBool(kSection, "update", MainForm->State.UpdateCheckEnabled);
  ini.Save(SettingsPath());
}

void TSettingsForm::LoadShowHide() {
  if (HideLoadWinBox->isChecked()) {
    MainForm->SetOuterHeight(480);
    MainForm->DownloadView->setVisible(false);
  } else {
    MainForm->SetOuterHeight(665);
    MainForm->DownloadView->setVisible(true);
  }
}

void TSettingsForm::ClearSettings() {
  std::error_code ec;
  if (std::filesystem::exists(SettingsPath(), ec)) std::filesystem::remove(SettingsPath(), ec);
}

void TSettingsForm::FormCreate() {
  Load();
  if (MainForm->State.ErrorReportsEnabled) SetApplicationErrorHandler(&ProgExcept);
}

void TSettingsForm::FormShow() { Load(); }

void TSettingsForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Guarded([this] { FormShow(); });
}

void TSettingsForm::SaveBtnClick() {
  const QString folder = DirectoryEdit->text();
  if (QDir(folder).exists()) {
    Save();
    LoadShowHide();
    close();
    return;
  }
  const MsgAnswer answer = ShowMessageBox({QStringLiteral("Папка для сохранения музыки не существует, вы хотите создать?"),
                                           QStringLiteral("Ошибка"), MsgIcon::Warning, MsgButtons::YesNo});
  if (answer == MsgAnswer::Yes) QDir().mkdir(folder);
}

void TSettingsForm::CloseBtnClick() { close(); }

void TSettingsForm::ConnectionBtnClick() { TConnectionForm::Edit(this); }

}  // namespace kalvora
