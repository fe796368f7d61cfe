#pragma once
// The settings window. Created once at start-up and kept for the whole run;
// its controls are the live store of most settings, read by the other parts
// of the program whenever they need a value.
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
  explicit TSettingsForm(QWidget* parent = nullptr);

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

  // Reads the file into the controls and flags (the volume only during
  // start-up), then applies `hide` to the main window.
  void Load();
  // Writes the controls and flags to the file; a failed write throws.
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
  void Apply(const SettingsValues& values);
  SettingsValues Collect() const;
};

}  // namespace kalvora
