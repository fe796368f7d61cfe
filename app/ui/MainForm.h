#pragma once
// The main window composes: it places the rooms of the subsystems' window
// layers (the search panel, the result list, the player and download
// panels, made in MainFormPanels.cpp), wires them to each other, and keeps
// what belongs to the window itself: the three large buttons, the status
// bar, the window's height, its start-up steps and end, the log-in
// (MainFormLogin.cpp), the HTTP client with the cookie store, the
// program-wide state and the settings in force.
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "base/ProgramState.h"
#include "base/Settings.h"
#include "base/TextCodec.h"
#include "net/ConnectionSettings.h"
#include "net/CookieStore.h"
#include "net/HttpClient.h"
#include "upkeep/ui/UpdateServices.h"

class QAction;
class QDBusConnection;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;

class QTimer;

namespace kalvora {

class ProgramWindows;
class SearchPanel;
class ResultList;
class PlayerPanel;
class DownloadPanel;
class UpdateCheck;
class SecretStore;
class MprisService;
class MainKeys;
class TrayIcon;

class TMainForm : public QWidget {
  Q_OBJECT

 public:
  // `windows` holds this window and the others it opens (ProgramWindows
  // makes it); `secrets` holds the account password, tests pass their own.
  explicit TMainForm(ProgramWindows& windows, std::shared_ptr<SecretStore> secrets = nullptr);
  ~TMainForm() override;

  // Program-wide state, the settings in force and the main HTTP client.
  ProgramState State;
  LiveSettings Settings;
  CookieStore Cookie;
  HttpClient HTTP;
  ConnectionSettings Connection;
  std::shared_ptr<SecretStore> Secrets;
  // Where the settings, connection, history and log files live.
  std::filesystem::path DataFolder;
  // The log-in's answer redirected: the service took it.
  bool Redirected = false;

  // Text of the search box now (for the error report).
  QString SearchText() const;
  // Shows or hides the download list (the settings' "hide").
  void ShowDownloads(bool shown);
  // The player offered to the desktop's media controls once the window
  // exists (MainFormMpris.cpp); it goes before the panels it works.
  void StartMediaControls(const QDBusConnection& bus);
  std::unique_ptr<MprisService> Mpris;
  // The window shown, out of the task bar if minimised, raised and given the
  // keyboard: for the media controls' Raise and a second start of the program.
  void BringForward();
  // The tray icon over the media controls, shown while the setting `tray`
  // is on; it goes before them (MainFormMpris.cpp).
  std::unique_ptr<TrayIcon> Tray;
  LiveSettings::Subscription trayFollower_;
  void StartTrayIcon();

  // Start-up and window operations.
  void FormCreate();
  void FormShow();
  void FormClose();
  void SetKalvoraFolder();
  void ShowHide();
  // Whether the log-in went through; a failed one is put right in the
  // connection window or, left there, ends the program.
  bool LoginIn();
  // The password the log-in sends: the secret store's, or asked for.
  std::string AccountPassword();
  void HTTPRedirect(const std::string& dest);
  void AboutBtnClick();
  void SettingBtnClick();
  void WebLabelClick();

  // Search history over the search box's items (SearchHistory.cpp).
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

  // The window's outer height, as the layout rules count it (480, 640,
  // 665): the title bar and border of the window those were measured on
  // included, which the client area here leaves to the window manager.
  static constexpr int kTitleAndBorder = 28;
  int OuterHeight() const { return height() + kTitleAndBorder; }
  void SetOuterHeight(int h);

  // Page fetch of the main client: runs off the user-interface thread while
  // window events keep running, within `limits`; errors are thrown here.
  HttpPage FetchPage(const std::string& url, const TimeLimits& limits = {});
  // The same on a client of its own, which CancelFetch cuts off: for the
  // pages of a search the user may cancel.
  HttpPage FetchCancellablePage(const std::string& url, const TimeLimits& limits);
  void CancelFetch();
  // The limits of the start's and the searches' fetches; tests shorten them.
  TimeLimits UpdateCheckLimits = kUpdateCheckLimits;
  TimeLimits LogInLimits = kLogInLimits;
  TimeLimits SearchPageLimits = kSearchPageLimits;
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
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CreateControls();
  // The rooms of the subsystems (MainFormPanels.cpp).
  void CreateSearchPanels();
  void CreatePlayerPanels();
  // Downloads the selected rows when `index` is one of them, else that row.
  void DownloadRows(int index);
  // The result rows' marks of tracks in the download list or the music
  // folder, a moment after either changed.
  void RefreshMarks();
  QTimer* marksTimer_ = nullptr;
  void WireEvents();
  // The window-wide keys over the rooms (MainKeys.h).
  void WireKeys();
  void CentreOnScreen();
  void PostStartSteps();
  bool shown_ = false;
  bool formShowQueued_ = false;
  bool startStepsPosted_ = false;
  bool closing_ = false;
  bool startupBegun_ = false;
  bool startupDone_ = false;
  bool passwordAsked_ = false;
  // The maker's version file, shared by the update check and window.
  std::vector<std::string> VersionLines;
  ProgramWindows& windows_;

  // The subsystems' rooms, children of this window: they go first at its
  // end, before the state and services they use (~TMainForm).
  SearchPanel* search_ = nullptr;
  ResultList* results_ = nullptr;
  PlayerPanel* player_ = nullptr;
  DownloadPanel* downloads_ = nullptr;
  std::unique_ptr<UpdateCheck> Updates;
  std::unique_ptr<MainKeys> Keys;

  // The window's own controls, by their given names.
  QPushButton* SettingBtn = nullptr;
  QPushButton* AboutBtn = nullptr;
  // The design's given name: it opens the music folder.
  QPushButton* CloseBtn = nullptr;
  QStatusBar* StatusBar = nullptr;
  // Left: the search's count and progress; right: the playing track's name.
  QLabel* StatusPanel0 = nullptr;
  QLabel* StatusPanel1 = nullptr;
  // Why the connection file could not be read at the window's making; told
  // at the first showing, before the connection window opens.
  std::string connectionProblem_;
  // Cuts off the running cancellable fetch; empty when none runs.
  std::function<void()> cancelFetch_;
  // The fetch of both: `client` within `limits`, its redirects told.
  HttpPage FetchWith(HttpClient& client, const std::string& url, const TimeLimits& limits);
};

}  // namespace kalvora
