#pragma once
// The settings window. Created once at start-up and kept for the whole run.
// It reads the settings file into the settings in force and writes them
// back; a change in one of its controls is in force at once, "Применить"
// or not, until the next reading of the file.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>

#include "app/core/SettingsFile.h"

namespace kalvora {

class TSettingsForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSettingsForm(LiveSettings& settings, QWidget* parent = nullptr);

  QGroupBox* GlobalBox = nullptr;
  QLabel* DirectoryLabel = nullptr;
  QLineEdit* DirectoryEdit = nullptr;
  QToolButton* DirectoryBrowse = nullptr;  // the folder picker of DirectoryEdit
  QCheckBox* KillByLengthBox = nullptr;
  QCheckBox* AskBeforeBox = nullptr;
  QCheckBox* OpenAfterBox = nullptr;
  QCheckBox* NextAtEndBox = nullptr;
  QCheckBox* HideLoadWinBox = nullptr;
  QCheckBox* InvertBox = nullptr;
  QLabel* WorkMusicCount = nullptr;
  QComboBox* MusicCountBox = nullptr;
  QPushButton* ConnectionBtn = nullptr;
  QPushButton* SaveBtn = nullptr;
  QPushButton* CloseBtn = nullptr;

  // Reads the file into the settings and the controls (the volume only
  // during start-up), then applies `hide` to the main window.
  void Load();
  // Writes the settings to the file; a failed write throws.
  void Save();
  // Sets the main window's height and the download list's visibility.
  void LoadShowHide();
  // Deletes the file; nothing is written until the next Save.
  void ClearSettings();

  void FormCreate();
  void FormShow();
  void SaveBtnClick();
  void CloseBtnClick();
  void ConnectionBtnClick();
  void DirectoryBrowseClick();

  std::filesystem::path SettingsPath() const;
  // The music folder when none is set: "C:\Music" on Windows, the user's
  // music folder elsewhere.
  static QString DefaultMusicFolder();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Shows `values` in the controls.
  void Apply(const SettingsValues& values);
  // Puts every change of a control into the settings.
  void FollowControls();

  LiveSettings& settings_;
};

}  // namespace kalvora
