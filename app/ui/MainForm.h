#pragma once
// The main window: every control of the program outside the settings,
// about, error and update windows, the timers, the HTTP client with the
// cookie store, the program-wide state and the settings in force. The
// subsystems' window layers are controllers owned here, each given only the
// controls and services it uses (MainFormControllers.cpp); the events are
// wired to them in MainForm.cpp.
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>
#include <memory>

#include "base/ProgramState.h"
#include "base/Settings.h"
#include "base/TextCodec.h"
#include "net/ConnectionSettings.h"
#include "net/CookieStore.h"
#include "net/HttpClient.h"
#include "upkeep/ui/UpdateServices.h"

class QDBusConnection;

namespace kalvora {

class SearchDriver;
class SoundInfoControl;
class Player;
class SpectrumDisplay;
class DownloadManager;
class UpdateCheck;
class SecretStore;
class PaintBoxWidget;
class MprisService;

class TMainForm : public QWidget {
  Q_OBJECT

 public:
  // `secrets` holds the account password; tests pass their own.
  explicit TMainForm(std::shared_ptr<SecretStore> secrets = nullptr);
  ~TMainForm() override;

  // Program-wide state, the settings in force and the main HTTP client.
  ProgramState State;
  LiveSettings Settings;
  CookieStore Cookie;
  HttpClient HTTP;
  ConnectionSettings Connection;
  std::shared_ptr<SecretStore> Secrets;

  // Controls, named as the program names them.
  QGroupBox* SearchGroupBox = nullptr;
  QComboBox* SearchBox = nullptr;
  QToolButton* ScanBtn = nullptr;
  QTreeWidget* MusicView = nullptr;
  QPushButton* SettingBtn = nullptr;
  QPushButton* AboutBtn = nullptr;
  QPushButton* CloseBtn = nullptr;
  QFrame* EkvPanel = nullptr;
  PaintBoxWidget* PaintBox = nullptr;
  QToolButton* Playbutton = nullptr;
  QToolButton* VolumeBtn = nullptr;
  QSlider* VolumeTrackBar = nullptr;
  QToolButton* PrevBtn = nullptr;
  QToolButton* NextBtn = nullptr;
  QLabel* MLengthLabel = nullptr;
  QSlider* MusicProgress = nullptr;
  QLabel* WebLabel = nullptr;
  QProgressBar* OnlineLoadGauge = nullptr;
  QTreeWidget* DownloadView = nullptr;
  QStatusBar* StatusBar = nullptr;
  QLabel* StatusPanel0 = nullptr;
  QLabel* StatusPanel1 = nullptr;
  QMenu* StatusPopUp = nullptr;
  QAction* N1 = nullptr;
  QTimer* PlayerLength = nullptr;
  QTimer* Ekv = nullptr;
  QTimer* OnlineLoad = nullptr;

  // Images shown by the picture buttons; the index each one shows now.
  int PlaybuttonImageIndex = 0;
  int VolumeBtnImageIndex = 1;
  void SetPlaybuttonImage(int index);
  void SetVolumeBtnImage(int index);
  // Row icon of a list item from GeneralImage; the index is kept with the
  // item, and setting the one it has already changes nothing.
  static void SetRowImage(QTreeWidgetItem* item, int index);

  // Subsystem controllers.
  std::unique_ptr<SearchDriver> Search;
  std::unique_ptr<SoundInfoControl> SoundInfo;
  std::unique_ptr<Player> Player_;
  std::unique_ptr<SpectrumDisplay> Spectrum;
  std::unique_ptr<DownloadManager> Downloads;
  std::unique_ptr<UpdateCheck> Updates;
  // The player offered to the desktop's media controls; it goes before the
  // controllers it works (MainFormMpris.cpp).
  std::unique_ptr<MprisService> Mpris;
  void StartMediaControls(const QDBusConnection& bus);
  // The window shown, out of the task bar if minimised, raised and given the
  // keyboard: for the media controls' Raise and a second start of the program.
  void BringForward();

  // Start-up and window operations.
  void FormCreate();
  void FormShow();
  void FormClose();
  void SetKalvoraFolder();
  void ShowHide();
  static void ColumnBalance(QTreeWidget* listView, int maxItems, int count, int columnSize);
  void LoginIn();
  // The password the log-in sends: the secret store's, or asked for.
  std::string AccountPassword();
  void HTTPRedirect(const std::string& dest);
  void AboutBtnClick();
  void SettingBtnClick();
  void WebLabelClick();

  // Search history over SearchBox's items (SearchHistory.cpp).
  void LiteHistLoad();
  void LiteHistAdd(const QString& name);
  void LiteHistSave();
  // LiteHistLoad completed in this run: only then is the history saved.
  bool HistoryLoaded = false;
  // The settings file was read in this run: only then are the settings
  // saved at the end.
  bool SettingsLoaded = false;
  // The file's encoding, kept for the next save.
  TextEncoding HistoryEncoding = TextEncoding::Ansi;

  // The window's outer height, as the layout rules count it.
  int OuterHeight() const { return height(); }
  void SetOuterHeight(int h);

  // Page fetch of the main client: runs off the user-interface thread while
  // window events keep running; errors are thrown here.
  HttpPage FetchPage(const std::string& url);
  // What the update check and the update window use of this window.
  UpdateServices UpdateSources();

  // Whether FormShow has run (the window "is showing" for the settings).
  bool Shown() const { return shown_; }
  // Whether the start-up steps of the first showing have begun, and ended
  // however.
  bool StartupBegun() const { return startupBegun_; }
  bool StartupDone() const { return startupDone_; }

 signals:
  void closed();
  // The start-up steps are about to run: the window's first picture is on
  // the screen (or was waited for long enough).
  void startupStepsBegin();

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void CreateControllers();
  void WireEvents();
  void NameForScreenReaders();
  void CentreOnScreen();
  void PostStartSteps();
  bool shown_ = false;
  bool formShowQueued_ = false;
  bool startStepsPosted_ = false;
  bool closing_ = false;
  bool startupBegun_ = false;
  bool startupDone_ = false;
  bool passwordAsked_ = false;
  QTreeWidgetItem* pressedItem_ = nullptr;
};

}  // namespace kalvora
