#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>

namespace kalvora {

// The settings window; its controls are the live store of the settings.
class TSettingsForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSettingsForm(QWidget* parent = nullptr);

  QGroupBox* GlobalBox = nullptr;
  QLabel* DirectoryLabel = nullptr;
  QLineEdit* DirectoryEdit = nullptr;
  QToolButton* DirectoryBrowse = nullptr;
  QCheckBox* KillByLengthBox = nullptr;
  QCheckBox* AskBeforeBox = nullptr;
  QCheckBox* OpenAfterBox = nullptr;
  QCheckBox* NextAtEndBox = nullptr;
  QCheckBox* HideLoadWinBox = nullptr;
  QCheckBox* InvertBox = nullptr;
  QLabel* WorkMusicCount = nullptr;
  QComboBox* MusicCountBox = nullptr;
  QPushButton* SaveBtn = nullptr;
  QPushButton* CloseBtn = nullptr;
  QPushButton* ConnectionBtn = nullptr;

  void Load();
  void Save();
  void LoadShowHide();
  void ClearSettings();
  void FormCreate();
  void FormShow();
  void SaveBtnClick();
  void CloseBtnClick();
  void ConnectionBtnClick();

  std::filesystem::path SettingsPath() const;
  // The default music folder: "C:\Music" on Windows, the user's music folder elsewhere.
  static QString DefaultMusicFolder();

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace kalvora
