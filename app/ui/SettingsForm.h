#pragma once
// The settings window, and the reading and writing of the settings file.
// Start-up reads the file into the settings in force before the window is
// made (after the main window's first picture); the window is then kept for
// the whole run. A change in one of its controls is in force at once,
// "Применить" or not, until the next reading of the file.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <filesystem>

#include "app/core/SettingsFile.h"

namespace kalvora {

class TMainForm;

class TSettingsForm : public QDialog {
  Q_OBJECT
 public:
  // `main` holds the settings in force and the data folder, and takes
  // `hide` (its height and the download list).
  explicit TSettingsForm(TMainForm& main, QWidget* parent = nullptr);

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
  QCheckBox* TagsBox = nullptr;         // `tags`: artist and title into each downloaded file
  QCheckBox* TrayBox = nullptr;         // `tray`: the icon in the desktop's tray
  QCheckBox* CloseToTrayBox = nullptr;  // `closetotray`: the close box hides into it
  QLabel* WorkMusicCount = nullptr;
  QComboBox* MusicCountBox = nullptr;
  // How many downloads run at once (setting `parallel`).
  QLabel* ParallelLabel = nullptr;
  QSpinBox* ParallelBox = nullptr;
  QPushButton* ConnectionBtn = nullptr;
  QPushButton* SaveBtn = nullptr;
  QPushButton* CloseBtn = nullptr;

  // Reads the file into the settings and the controls (the volume only
  // during start-up), then applies `hide` to the main window.
  void Load();
  // Load without the window: the file into `settings`, the default music
  // folder made when it is the one set and missing, `hide` applied.
  static void LoadValues(TMainForm& main);
  // Writes the settings to the file; a failed write throws.
  void Save();
  static void SaveValues(const std::filesystem::path& dataFolder, const SettingsValues& values);
  // Sets the main window's height and the download list's visibility.
  static void LoadShowHide(TMainForm& main, const SettingsValues& values);
  // Deletes the file; nothing is written until the next Save.
  void ClearSettings();

  // Shows the settings in force, which start-up has read already.
  void FormCreate();
  void FormShow();
  void SaveBtnClick();
  void CloseBtnClick();
  void ConnectionBtnClick();
  void DirectoryBrowseClick();

  static std::filesystem::path SettingsPath(const std::filesystem::path& dataFolder);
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

  TMainForm& main_;
  LiveSettings& settings_;
};

}  // namespace kalvora
