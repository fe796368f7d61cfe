// The settings window against the real main window: reading and writing the
// file, "Применить" and "Отмена", the height rule, the error handler.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTest>

#include "tests/e2e/app/StartWithoutService.h"
#include "tests/e2e/support/Controls.h"
#include "tests/support/DemoService.h"
#include "tests/support/EventWait.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;

using test::AppHarness;
using test::HarnessOptions;
using test::ReadFile;
using test::StartUntilShown;

// The directory field shows its path with the platform's separators, so expected paths go through
// the same conversion before they are compared. On Unix the conversion changes nothing; the string
// is read as UTF-8.
QString Native(const std::filesystem::path& path) {
  return QDir::toNativeSeparators(QString::fromStdString(path.string()));
}

// The file the harness writes, with `changes` applied.
std::string SettingsText(const AppHarness& app, const std::map<std::string, std::string>& changes) {
  // Keys absent from `changes` keep the harness's base values, not the ones a test passed in its
  // options. A comparison with this text therefore also catches an unexpected change to a key the
  // test does not mention.
  return app.SettingsFileText(changes);
}

// Showing the window makes it read the settings file again, so whatever a test puts into the file
// or the controls must be ordered around this call. The short pump lets the events of the showing
// run first. A failed assertion here returns from this helper alone; the calling test goes on.
void ShowSettings() {
  test::Windows().settings->show();
  test::PumpFor(20ms);
  ASSERT_TRUE(test::Windows().settings->isVisible());
}

TEST(SettingsWindow, FirstStartWithoutAFileTakesEveryDefault) {
  // A start that goes through: the end of a failed one saves the settings.
  test::DemoService service;
  test::HarnessOptions options;
  options.hostPort = service.hostPort();
  AppHarness app(options);
  // The default music folder is the user's; keep it inside the test's folder.
  const auto home = app.root() / "home";
  std::filesystem::create_directories(home);
  // Both variables must be set before the start, which is when the default music folder is chosen.
  // The XDG user folders are configured under XDG_CONFIG_HOME, so it points into the empty home as
  // well and a desktop's own music folder cannot take the place of home/Music.
  test::EnvOverride homeVar("HOME", home.string());
  test::EnvOverride configVar("XDG_CONFIG_HOME", (home / ".config").string());
  // Creating the harness has already written a settings file, so it is removed between the
  // creation and the start.
  std::filesystem::remove(app.settingsFile());

  StartUntilShown(app);
  TMainForm& form = app.main();
  EXPECT_EQ(test::Windows().settings->DirectoryEdit->text(), Native(home / "Music"));
  // The test made just `home`; the Music folder inside it is made by the start itself.
  EXPECT_TRUE(std::filesystem::is_directory(home / "Music"));
  EXPECT_TRUE(test::Windows().settings->KillByLengthBox->isChecked());
  EXPECT_TRUE(test::Windows().settings->AskBeforeBox->isChecked());
  EXPECT_TRUE(test::Windows().settings->OpenAfterBox->isChecked());
  EXPECT_FALSE(test::Windows().settings->NextAtEndBox->isChecked());
  EXPECT_TRUE(test::Windows().settings->HideLoadWinBox->isChecked());
  EXPECT_FALSE(test::Windows().settings->InvertBox->isChecked());
  EXPECT_EQ(test::Windows().settings->MusicCountBox->currentText(), QStringLiteral("100"));
  EXPECT_EQ(test::Control<QSlider>(form, "VolumeTrackBar")->value(), 100);
  EXPECT_TRUE(form.Settings.Values().errormessages);
  EXPECT_TRUE(form.Settings.Values().update);
  EXPECT_EQ(form.OuterHeight(), 480);
  EXPECT_TRUE(test::Control<QTreeWidget>(form, "DownloadView")->isHidden());
  EXPECT_TRUE(HasApplicationErrorHandler());
  // Taking the defaults writes nothing: the file stays absent until the window closes.
  EXPECT_FALSE(std::filesystem::exists(app.settingsFile()));

  // Closing writes the complete file.
  form.close();
  // The whole file is compared, so the order of the keys and the CR LF line ends count too. The
  // values match the controls above: range=0 is the first entry, "100", and hide=1 goes with the
  // height of 480 and the hidden download list.
  EXPECT_EQ(
      ReadFile(app.settingsFile()),
      "[Settings]\r\npath=" + (home / "Music").string() +
          "\r\nopen=1\r\nlength=1\r\nquest=1\r\nnext=0\r\nhide=1\r\nrange=0\r\nerrormessages=1\r\n"
          "invert=0\r\nvolume=100\r\nupdate=1\r\ntags=1\r\ntray=1\r\nclosetotray=0\r\nmute=0\r\n"
          "parallel=3\r\n");
}

// The listed values are the opposite of the defaults wherever a key is a switch, so a key that was
// not read would show up as its default.
TEST(SettingsWindow, StartUpReadsTheFileAndTheVolumeOnlyThen) {
  HarnessOptions options;
  options.settings = {{"length", "0"}, {"quest", "0"},   {"open", "0"},
                      {"next", "1"},   {"hide", "0"},    {"range", "4"},
                      {"invert", "1"}, {"volume", "37"}, {"errormessages", "0"}};
  AppHarness app(options);
  StartUntilShown(app);
  TMainForm& form = app.main();
  EXPECT_FALSE(test::Windows().settings->KillByLengthBox->isChecked());
  EXPECT_FALSE(test::Windows().settings->AskBeforeBox->isChecked());
  EXPECT_FALSE(test::Windows().settings->OpenAfterBox->isChecked());
  EXPECT_TRUE(test::Windows().settings->NextAtEndBox->isChecked());
  EXPECT_TRUE(test::Windows().settings->InvertBox->isChecked());
  // `range` is an index into the list of counts, which begins at 100 and rises by 100: index 4
  // gives (4 + 1) * 100 = 500.
  EXPECT_EQ(test::Windows().settings->MusicCountBox->currentText(), QStringLiteral("500"));
  EXPECT_EQ(test::Control<QSlider>(form, "VolumeTrackBar")->value(), 37);
  EXPECT_FALSE(form.Settings.Values().errormessages);
  // `update` is not among the options above. The false comes from the harness's own file, since
  // the program's default is true.
  EXPECT_FALSE(form.Settings.Values().update);
  // With hide=0 the download list is shown and the window is 665 high instead of 480, so the list
  // accounts for 185.
  EXPECT_EQ(form.OuterHeight(), 665);
  EXPECT_FALSE(test::Control<QTreeWidget>(form, "DownloadView")->isHidden());

  // Once the main window is showing, the file's volume is not read again.
  test::WriteFile(app.settingsFile(), SettingsText(app, {{"volume", "5"}}));
  ShowSettings();
  // The showing did read the file: its base value hide=1 replaces the 0 from the start, and the
  // height falls from 665 to 480. The volume alone stays at 37 although the file now says 5.
  EXPECT_EQ(test::Control<QSlider>(form, "VolumeTrackBar")->value(), 37);
  EXPECT_TRUE(test::Windows().settings->HideLoadWinBox->isChecked());
  EXPECT_EQ(form.OuterHeight(), 480);
}

TEST(SettingsWindow, ErrorHandlerIsInstalledOnlyAtCreationWhenReportsAreOn) {
  for (const char* value : {"1", "0"}) {
    HarnessOptions options;
    options.settings = {{"errormessages", value}};
    AppHarness app(options);
    StartUntilShown(app);
    // The handler belongs to the whole program, not to one window. The round with "0" therefore
    // also depends on the handler of the round with "1" being gone once that round's harness is
    // destroyed.
    EXPECT_EQ(HasApplicationErrorHandler(), std::string(value) == "1") << value;
    // Switching the flag on later takes effect at the next start only.
    app.main().Settings.Change([](SettingsValues& v) { v.errormessages = true; });
    ShowSettings();
    test::Windows().settings->SaveBtn->click();
    EXPECT_EQ(HasApplicationErrorHandler(), std::string(value) == "1") << value;
  }
}

TEST(SettingsWindow, TheTrayBoxesFollowTheFileAndCloseToTrayNeedsTheTray) {
  HarnessOptions options;
  options.settings = {{"tray", "1"}, {"closetotray", "0"}};
  AppHarness app(options);
  StartUntilShown(app);
  ShowSettings();
  TSettingsForm& settings = *test::Windows().settings;
  EXPECT_TRUE(settings.TrayBox->isChecked());
  EXPECT_FALSE(settings.CloseToTrayBox->isChecked());
  EXPECT_TRUE(settings.CloseToTrayBox->isEnabled());
  settings.CloseToTrayBox->click();
  // A click changes the program's settings at once, before "Применить"; the button is what brings
  // the change into the file.
  EXPECT_TRUE(app.main().Settings.Values().closetotray);
  settings.TrayBox->click();
  EXPECT_FALSE(app.main().Settings.Values().tray);
  // Without the tray icon the second box is disabled but not unticked. Its value is kept, which is
  // why the file below holds tray=0 together with closetotray=1.
  EXPECT_FALSE(settings.CloseToTrayBox->isEnabled());
  QTest::mouseClick(settings.SaveBtn, Qt::LeftButton);
  test::PumpFor(20ms);
  EXPECT_EQ(ReadFile(app.settingsFile()), SettingsText(app, {{"tray", "0"}, {"closetotray", "1"}}));
}

TEST(SettingsWindow, ApplyWritesTheFileAndAppliesHide) {
  AppHarness app;
  StartUntilShown(app);
  TMainForm& form = app.main();
  ASSERT_EQ(form.OuterHeight(), 480);
  ShowSettings();
  // The box starts ticked, so this click unticks it. The height must still be 480 until
  // "Применить" is clicked, and the checks after that click expect 665 and a visible list.
  test::Windows().settings->HideLoadWinBox->click();
  test::Windows().settings->NextAtEndBox->click();
  test::Windows().settings->MusicCountBox->setCurrentIndex(9);
  test::Windows().settings->ParallelBox->setValue(5);
  // The volume slider sits on the main window, yet its value goes into the same file, so applying
  // the settings window saves it as well.
  test::Control<QSlider>(form, "VolumeTrackBar")->setValue(64);
  QTest::mouseClick(test::Windows().settings->SaveBtn, Qt::LeftButton);
  test::PumpFor(20ms);
  EXPECT_FALSE(test::Windows().settings->isVisible());
  EXPECT_EQ(form.OuterHeight(), 665);
  EXPECT_FALSE(test::Control<QTreeWidget>(form, "DownloadView")->isHidden());
  // Five keys differ from the base text: index 9 is stored as range=9, the entry "1000", and the
  // unticked box as hide=0.
  EXPECT_EQ(
      ReadFile(app.settingsFile()),
      SettingsText(
          app,
          {{"hide", "0"}, {"next", "1"}, {"range", "9"}, {"volume", "64"}, {"parallel", "5"}}));
}

TEST(SettingsWindow, CancelLeavesTheFileButTheChangeStaysInForceAndIsSavedAtClose) {
  AppHarness app;
  StartUntilShown(app);
  // Taken after the start, so that the comparison below covers just what the settings window does.
  const std::string before = ReadFile(app.settingsFile());
  ShowSettings();
  test::Windows().settings->NextAtEndBox->click();
  QTest::mouseClick(test::Control<QPushButton>(*test::Windows().settings, "CloseBtn"),
                    Qt::LeftButton);
  test::PumpFor(20ms);
  EXPECT_FALSE(test::Windows().settings->isVisible());
  EXPECT_EQ(ReadFile(app.settingsFile()), before);
  // Cancelling closes the window without undoing the click: the new value remains in memory, and
  // the save at close then carries it into the file.
  EXPECT_TRUE(test::Windows().settings->NextAtEndBox->isChecked());

  app.main().close();
  EXPECT_EQ(ReadFile(app.settingsFile()), SettingsText(app, {{"next", "1"}}));
}

TEST(SettingsWindow, NextShowingRereadsTheFile) {
  AppHarness app;
  StartUntilShown(app);
  ShowSettings();
  test::Windows().settings->NextAtEndBox->click();
  test::Windows().settings->DirectoryEdit->setText(QStringLiteral("/elsewhere"));
  test::Control<QPushButton>(*test::Windows().settings, "CloseBtn")->click();
  ShowSettings();
  // Cancelling wrote nothing, so the file still holds next=0 and the harness's music folder.
  // Reading it at the second showing discards both edits. A cancelled change thus lasts until the
  // window is shown again, or is saved if the program closes first.
  EXPECT_FALSE(test::Windows().settings->NextAtEndBox->isChecked());
  EXPECT_EQ(test::Windows().settings->DirectoryEdit->text(), Native(app.musicFolder()));
}

TEST(SettingsWindow, ApplyWithAMissingFolderAsksAndNeitherSavesNorCloses) {
  for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
    AppHarness app;
    StartUntilShown(app);
    const std::string before = ReadFile(app.settingsFile());
    // Its parent is missing too: the whole path is made.
    const auto folder = app.root() / "new" / "music";
    app.answer = [answer](const MessageRequest&) { return answer; };
    // The start has no service behind it, and its failed log-in leaves messages of its own. They
    // are dropped here so that the count of one below is the folder question alone.
    app.messages.clear();
    ShowSettings();
    test::Windows().settings->DirectoryEdit->setText(Native(folder));
    test::Windows().settings->SaveBtn->click();
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_EQ(app.messages[0].text,
              QStringLiteral("Папка для сохранения музыки не существует, вы хотите создать?"));
    EXPECT_EQ(app.messages[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(app.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(app.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(test::Windows().settings->isVisible());
    EXPECT_EQ(ReadFile(app.settingsFile()), before);
    // "Yes" makes the folder but does not go on to save: the window stays open and the file
    // unchanged, just as after "No".
    EXPECT_EQ(std::filesystem::is_directory(folder), answer == MsgAnswer::Yes);

    if (answer == MsgAnswer::Yes) {
      // Applying once more saves and closes.
      test::Windows().settings->SaveBtn->click();
      EXPECT_FALSE(test::Windows().settings->isVisible());
      EXPECT_EQ(ReadFile(app.settingsFile()), SettingsText(app, {{"path", folder.string()}}));
    }
  }
}

TEST(SettingsWindow, FailedWriteReachesTheErrorHandler) {
  AppHarness app;
  StartUntilShown(app);
  std::vector<std::string> errors;
  // Set after the start, so that it replaces a handler the start may have installed. It holds
  // `errors` by reference.
  SetApplicationErrorHandler(
      [&errors](const std::exception_ptr& error) { errors.push_back(ExceptionMessage(error)); });
  ShowSettings();
  // A folder where the file should be cannot be written, even by root.
  std::filesystem::remove(app.settingsFile());
  // The file has to go first, since a folder cannot be created at a name that a file holds.
  std::filesystem::create_directory(app.settingsFile());
  test::Windows().settings->SaveBtn->click();
  // The click runs its handler before it returns, so the error is here without pumping events. The
  // assertion also guards the access to the first entry below.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(app.settingsFile().string()), std::string::npos) << errors[0];

  // At close the same failure goes the same way, and the window still closes.
  app.main().close();
  // Closing saves the settings again and meets the same folder, so a second error joins the first.
  // The failure must not keep the window open.
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_TRUE(app.mainClosed());
}

TEST(SettingsWindow, ResetRestoresTheDefaultsButNotTheVolume) {
  HarnessOptions options;
  // next, hide, range and errormessages start away from their defaults, so the reset is visible in
  // them. `update` starts at 1, which is also its default.
  options.settings = {
      {"next", "1"}, {"hide", "0"}, {"range", "3"}, {"update", "1"}, {"errormessages", "0"}};
  AppHarness app(options);
  StartUntilShown(app);
  TMainForm& form = app.main();
  test::Control<QSlider>(form, "VolumeTrackBar")->setValue(30);
  // This call removes the file; the following Load finds none and falls back to the defaults.
  // Neither step writes a new file, as the last check confirms.
  test::Windows().settings->ClearSettings();
  EXPECT_FALSE(std::filesystem::exists(app.settingsFile()));
  test::Windows().settings->Load();
  EXPECT_FALSE(test::Windows().settings->NextAtEndBox->isChecked());
  EXPECT_TRUE(test::Windows().settings->HideLoadWinBox->isChecked());
  EXPECT_EQ(test::Windows().settings->MusicCountBox->currentIndex(), 0);
  EXPECT_TRUE(form.Settings.Values().errormessages);
  EXPECT_TRUE(form.Settings.Values().update);
  EXPECT_EQ(form.OuterHeight(), 480);
  // The default volume is 100. The slider keeps 30 because the main window is already showing, and
  // from then on a load leaves the volume alone.
  EXPECT_EQ(test::Control<QSlider>(form, "VolumeTrackBar")->value(), 30);
  EXPECT_FALSE(std::filesystem::exists(app.settingsFile()));
}

TEST(SettingsWindow, EveryControlWithItsTextsFitsInTheWindow) {
  AppHarness app;
  StartUntilShown(app);
  // The window must be showing: the overlap check below skips invisible children and would
  // otherwise compare nothing.
  ShowSettings();
  EXPECT_EQ(test::Windows().settings->windowTitle(), QStringLiteral("Настройки"));
  EXPECT_EQ(test::Windows().settings->size(), QSize(394, 376));
  EXPECT_FALSE(test::Windows().settings->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(test::Windows().settings->GlobalBox->title(), QStringLiteral("Общие настройки"));
  struct Texted {
    const char* name;
    QString text;
  };
  const Texted texts[] = {
      {"DirectoryLabel", QStringLiteral("Папка загрузки песен")},
      {"KillByLengthBox", QStringLiteral("Отсеивать по длительности")},
      {"AskBeforeBox", QStringLiteral("Запрос перед загрузкой")},
      {"OpenAfterBox", QStringLiteral("Запрос об открытии файла после загрузки")},
      {"NextAtEndBox", QStringLiteral("Проигрывать следующую песню по окончании предыдущей")},
      {"HideLoadWinBox", QStringLiteral("Скрывать окно загрузки")},
      {"InvertBox", QStringLiteral("Инвертировать кнопки мыши")},
      {"TagsBox", QStringLiteral("Записывать теги")},
      {"TrayBox", QStringLiteral("Значок в системном лотке")},
      {"CloseToTrayBox", QStringLiteral("Закрывать окно в лоток")},
      {"WorkMusicCount", QStringLiteral("Количество обрабатываемых песен")},
      {"ConnectionBtn", QStringLiteral("Подключение...")},
      {"SaveBtn", QStringLiteral("Применить")},
      {"CloseBtn", QStringLiteral("Отмена")},
  };
  const QRect client = test::Windows().settings->rect();
  for (const Texted& t : texts) {
    // The search goes through nested children too, so controls inside the group box are found by
    // name from the window.
    auto* widget = test::Windows().settings->findChild<QWidget*>(QString::fromLatin1(t.name));
    ASSERT_NE(widget, nullptr) << t.name;
    // Read as a Qt property, the text is available from labels, check boxes and push buttons alike
    // without a cast to each class.
    EXPECT_EQ(widget->property("text").toString(), t.text) << t.name;
    // The size hint is the room the text needs in the current font, so a hint wider than the
    // control would mean a cut text. The height check allows 2 pixels more than the control has.
    EXPECT_LE(widget->sizeHint().width(), widget->width()) << t.name;
    EXPECT_LE(widget->sizeHint().height(), widget->height() + 2) << t.name;
    // A control's position is relative to its parent. Controls in the group box are therefore
    // mapped to window coordinates before they are compared with the window's rectangle.
    const QRect place(widget->mapTo(test::Windows().settings, QPoint(0, 0)), widget->size());
    EXPECT_TRUE(client.contains(place)) << t.name;
  }
  // Nothing overlaps: the children of the group box stand apart, and so do
  // the box and the buttons.
  for (QWidget* parent : {static_cast<QWidget*>(test::Windows().settings),
                          static_cast<QWidget*>(test::Windows().settings->GlobalBox)}) {
    // Direct children share one coordinate system, so their geometries can be compared as they
    // are. Going deeper would also pair the group box with its own contents, which lie inside it
    // by design.
    const auto children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i < children.size(); ++i) {
      // Starting at i + 1 compares each pair once and no child with itself.
      for (qsizetype k = i + 1; k < children.size(); ++k) {
        if (!children[i]->isVisible() || !children[k]->isVisible()) continue;
        // Controls that merely touch pass: one that is 10 wide at x = 0 covers pixels 0 to 9, and
        // a neighbour at x = 10 shares none of them.
        EXPECT_FALSE(children[i]->geometry().intersects(children[k]->geometry()))
            << children[i]->objectName().toStdString() << " / "
            << children[k]->objectName().toStdString();
      }
    }
  }
  EXPECT_EQ(test::Windows().settings->HideLoadWinBox->toolTip(),
            QStringLiteral("Несовместимо с классическим стилем Windows"));
  EXPECT_EQ(test::Windows().settings->MusicCountBox->toolTip(),
            QStringLiteral("Чем больше количество, тем дольше загрузка информации."));
  // With a fixed list the choice is one of its ten entries, so the index can be stored as `range`.
  EXPECT_FALSE(test::Windows().settings->MusicCountBox->isEditable());
  QStringList items;
  for (int i = 0; i < test::Windows().settings->MusicCountBox->count(); ++i)
    items << test::Windows().settings->MusicCountBox->itemText(i);
  // The order matters as much as the texts, because the file stores the index: moving an entry
  // would change the meaning of a saved `range`.
  EXPECT_EQ(items.join(QLatin1Char(',')),
            QStringLiteral("100,200,300,400,500,600,700,800,900,1000"));
  // The field cuts off longer text, so a longer path cannot be entered in it.
  EXPECT_EQ(test::Windows().settings->DirectoryEdit->maxLength(), 255);
}

}  // namespace
}  // namespace kalvora
