// The search history on the main window's search box: loading, adding,
// saving at close, and the suggestions while typing.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QSlider>
#include <filesystem>

#include "tests/e2e/app/StartWithoutService.h"
#include "tests/e2e/support/Controls.h"
#include "tests/support/DemoService.h"

namespace kalvora {
namespace {

using test::AppHarness;
using test::HarnessOptions;
using test::ReadFile;
using test::StartUntilShown;

QStringList Items(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

std::string Lines(int from, int to) {
  std::string text;
  for (int i = from; i < to; ++i) text += "song " + std::to_string(i) + "\r\n";
  return text;
}

const QString kKino = QStringLiteral("Кино");
const QString kNihon = QStringLiteral("日本");

TEST(SearchHistory, FailedLogInLeavesTheFileByteForByte) {
  // Not as the program would write it (lone LFs, no final break, ANSI
  // Cyrillic): any rewrite would show.
  const std::string bytes = "b\nA\n\xCA\xE8\xED\xEE\nb";
  HarnessOptions options;
  options.historyBytes = bytes;
  AppHarness app(options);
  StartUntilShown(app);
  EXPECT_FALSE(app.main().HistoryLoaded);
  EXPECT_FALSE(app.messages.empty());
  app.main().LiteHistAdd(QStringLiteral("new"));
  app.main().close();
  ASSERT_TRUE(app.mainClosed());
  EXPECT_EQ(ReadFile(app.historyFile()), bytes);
}

TEST(SearchHistory, LongHistoryKeepsItsLengthThroughNewSearches) {
  HarnessOptions options;
  options.historyBytes = Lines(0, 1200);
  AppHarness app(options);
  StartUntilShown(app);
  TMainForm& form = app.main();
  form.LiteHistLoad();
  ASSERT_EQ(test::Control<QComboBox>(form, "SearchBox")->count(), 1200);
  for (const char* text : {"new 1", "new 2", "song 700", "new 3", "new 1"})
    form.LiteHistAdd(QString::fromLatin1(text));
  EXPECT_EQ(test::Control<QComboBox>(form, "SearchBox")->count(), 1200);
  EXPECT_EQ(test::Control<QComboBox>(form, "SearchBox")->itemText(0), QStringLiteral("song 3"));
  EXPECT_EQ(test::Control<QComboBox>(form, "SearchBox")->itemText(1196),
            QStringLiteral("song 1199"));
  EXPECT_EQ(test::Control<QComboBox>(form, "SearchBox")->itemText(1199), QStringLiteral("new 3"));
  form.close();
  EXPECT_EQ(ReadFile(app.historyFile()), Lines(3, 1200) + "new 1\r\nnew 2\r\nnew 3\r\n");
}

TEST(SearchHistory, AddingKeepsOrderAndTheEditFieldAlone) {
  AppHarness app;
  StartUntilShown(app);
  TMainForm& form = app.main();
  form.LiteHistLoad();  // no file: an empty history
  ASSERT_EQ(test::Control<QComboBox>(form, "SearchBox")->count(), 0);
  test::Control<QComboBox>(form, "SearchBox")->lineEdit()->setText(QStringLiteral("typed"));
  for (const char* text : {"Kino", "kino", " Kino", "Kino"})
    form.LiteHistAdd(QString::fromLatin1(text));
  EXPECT_EQ(Items(test::Control<QComboBox>(form, "SearchBox")),
            (QStringList{QStringLiteral("Kino"), QStringLiteral("kino"), QStringLiteral(" Kino")}));
  EXPECT_EQ(test::Control<QComboBox>(form, "SearchBox")->currentIndex(), -1);
  EXPECT_EQ(test::Control<QComboBox>(form, "SearchBox")->currentText(), QStringLiteral("typed"));

  // Loading replaces the items and leaves the edit field as it is too.
  test::WriteFile(app.historyFile(), "one\r\ntwo\r\n");
  form.LiteHistLoad();
  EXPECT_EQ(Items(test::Control<QComboBox>(form, "SearchBox")),
            (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
  EXPECT_EQ(test::Control<QComboBox>(form, "SearchBox")->currentIndex(), -1);
  EXPECT_EQ(test::Control<QComboBox>(form, "SearchBox")->currentText(), QStringLiteral("typed"));
}

TEST(SearchHistory, AnsiFileKeepsWhatTheCodePageLacksAsUtf16) {
  HarnessOptions options;
  options.historyBytes = "\r\n\xCA\xE8\xED\xEE\r\n";  // a blank entry and "Кино"
  AppHarness app(options);
  StartUntilShown(app);
  TMainForm& form = app.main();
  form.LiteHistLoad();
  EXPECT_EQ(Items(test::Control<QComboBox>(form, "SearchBox")), (QStringList{QString(), kKino}));
  form.LiteHistAdd(kNihon);
  EXPECT_EQ(test::Control<QComboBox>(form, "SearchBox")->itemText(2),
            kNihon);  // exact during the run
  form.LiteHistSave();
  EXPECT_EQ(ReadFile(app.historyFile()),
            std::string("\xFF\xFE\r\0\n\0\x1A\x04\x38\x04\x3D\x04\x3E\x04\r\0\n\0"
                        "\xE5\x65\x2C\x67\r\0\n\0",
                        26));

  // Read back, the Japanese entry is whole, so the same search is no new one.
  form.LiteHistLoad();
  EXPECT_EQ(Items(test::Control<QComboBox>(form, "SearchBox")),
            (QStringList{QString(), kKino, kNihon}));
  form.LiteHistAdd(kNihon);
  EXPECT_EQ(test::Control<QComboBox>(form, "SearchBox")->count(), 3);
}

TEST(SearchHistory, FileWithAByteOrderMarkKeepsItsEncoding) {
  struct Case {
    const char* name;
    std::string bytes;  // "Кино" CR LF in the file's encoding, mark first
    std::string added;  // "日本" CR LF in the same encoding
  };
  const Case cases[] = {
      {"UTF-16LE", std::string("\xFF\xFE\x1A\x04\x38\x04\x3D\x04\x3E\x04\r\0\n\0", 14),
       std::string("\xE5\x65\x2C\x67\r\0\n\0", 8)},
      {"UTF-16BE", std::string("\xFE\xFF\x04\x1A\x04\x38\x04\x3D\x04\x3E\0\r\0\n", 14),
       std::string("\x65\xE5\x67\x2C\0\r\0\n", 8)},
      {"UTF-8", "\xEF\xBB\xBF\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE\r\n", "\xE6\x97\xA5\xE6\x9C\xAC\r\n"},
  };
  for (const Case& c : cases) {
    HarnessOptions options;
    options.historyBytes = c.bytes;
    AppHarness app(options);
    StartUntilShown(app);
    TMainForm& form = app.main();
    form.LiteHistLoad();
    EXPECT_EQ(Items(test::Control<QComboBox>(form, "SearchBox")), QStringList{kKino}) << c.name;
    form.LiteHistAdd(kNihon);
    form.close();
    EXPECT_EQ(ReadFile(app.historyFile()), c.bytes + c.added) << c.name;
  }
}

TEST(SearchHistory, UnreadableFileReachesTheHandlerAndIsNotSaved) {
  AppHarness app;
  StartUntilShown(app);
  TMainForm& form = app.main();
  std::vector<std::string> errors;
  SetApplicationErrorHandler(
      [&errors](const std::exception_ptr& error) { errors.push_back(ExceptionMessage(error)); });
  std::filesystem::create_directory(app.historyFile());
  Guarded([&form] { form.LiteHistLoad(); });
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(app.historyFile().string()), std::string::npos) << errors[0];
  EXPECT_FALSE(form.HistoryLoaded);
  form.close();
  EXPECT_EQ(errors.size(), 1u);  // no attempt to write it at close
  EXPECT_TRUE(std::filesystem::is_directory(app.historyFile()));
}

TEST(SearchHistory, AFailedWriteAtCloseCostsNotTheSettingsAndIsAPlainMessage) {
  // Error reports on: a report window would end the program before the
  // settings were saved.
  test::DemoService service;
  HarnessOptions options;
  options.hostPort = service.hostPort();
  options.historyBytes = std::string("first\r\n");
  options.settings = {{"errormessages", "1"}};
  AppHarness app(options);
  app.Start();
  TMainForm& form = app.main();
  ASSERT_TRUE(form.HistoryLoaded);
  form.LiteHistAdd(QStringLiteral("second"));
  form.findChild<QSlider*>(QStringLiteral("VolumeTrackBar"))->setValue(40);
  // A file this program cannot replace: a folder at its name.
  std::filesystem::remove(app.historyFile());
  std::filesystem::create_directory(app.historyFile());
  form.close();

  EXPECT_TRUE(app.mainClosed());
  EXPECT_EQ(ReadFile(app.settingsFile()), app.SettingsFileText({{"volume", "40"}}));
  ASSERT_EQ(app.messages.size(), 1u);
  EXPECT_TRUE(
      app.messages[0].text.startsWith(QStringLiteral("Не удалось сохранить историю поиска: ")))
      << app.messages[0].text.toStdString();
  EXPECT_EQ(app.messages[0].caption, QStringLiteral("Ошибка"));
  EXPECT_FALSE(app.programEnded);
}

TEST(SearchHistory, TypingSuggestsEntriesAndCompletesInPlace) {
  HarnessOptions options;
  options.historyBytes =
      "\xCA\xE8\xED\xEE\r\n"                            // Кино
      "\xCA\xEE\xF0\xEE\xEB\xFC \xE8 \xD8\xF3\xF2\r\n"  // Король и Шут
      "\xCA\xE8\xEF\xE5\xEB\xEE\xE2\r\n"                // Кипелов
      "\xEA\xE8\xED\xEE\xF4\xE8\xEB\xFC\xEC\r\n";       // кинофильм
  AppHarness app(options);
  StartUntilShown(app);
  TMainForm& form = app.main();
  form.LiteHistLoad();
  test::FocusSearchBox();
  QLineEdit* edit = test::Control<QComboBox>(form, "SearchBox")->lineEdit();
  auto* completer = test::Control<QComboBox>(form, "SearchBox")
                        ->findChild<QCompleter*>(QStringLiteral("SearchCompleter"));
  ASSERT_NE(completer, nullptr);

  test::TypeText(QStringLiteral("ки"));
  // The first entry that begins with the typed text, letter case aside,
  // completes it; the added part is selected.
  EXPECT_EQ(edit->text(), QStringLiteral("кино"));
  EXPECT_EQ(edit->selectedText(), QStringLiteral("но"));
  EXPECT_TRUE(completer->popup()->isVisible());
  QStringList offered;
  for (int row = 0; row < completer->completionModel()->rowCount(); ++row) {
    offered << completer->completionModel()->index(row, 0).data().toString();
  }
  EXPECT_EQ(offered, (QStringList{kKino, QStringLiteral("Кипелов"), QStringLiteral("кинофильм")}));

  // Typing on replaces the added part.
  test::TypeText(QStringLiteral("п"));
  EXPECT_EQ(edit->text(), QStringLiteral("кипелов"));
  EXPECT_EQ(edit->selectedText(), QStringLiteral("елов"));
  // Erasing removes it and adds nothing back.
  test::SendKey(Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), QStringLiteral("кип"));
  EXPECT_FALSE(edit->hasSelectedText());
  // Moving down the list puts the entry into the box; Enter there reaches
  // the box's own key handling, where a search starts.
  struct EnterRecorder : QObject {
    int enters = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::KeyPress &&
          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return)
        ++enters;
      return false;
    }
  } recorder;
  edit->installEventFilter(&recorder);
  ASSERT_TRUE(completer->popup()->isVisible());
  test::SendKey(Qt::Key_Down);
  EXPECT_EQ(edit->text(), QStringLiteral("Кипелов"));
  test::SendKey(Qt::Key_Return);
  EXPECT_EQ(recorder.enters, 1);
  EXPECT_FALSE(completer->popup()->isVisible());
  edit->removeEventFilter(&recorder);

  // Nothing begins with this: no list, no completion.
  // The search that Enter started took the focus from the box with it.
  test::FocusSearchBox();
  edit->setText(QStringLiteral("кип"));
  test::TypeText(QStringLiteral("z"));
  EXPECT_EQ(edit->text(), QStringLiteral("кипz"));
  EXPECT_FALSE(completer->popup()->isVisible());
  EXPECT_EQ(test::Control<QComboBox>(form, "SearchBox")->maxVisibleItems(), 25);
}

}  // namespace
}  // namespace kalvora
