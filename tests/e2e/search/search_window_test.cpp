// Searches typed into the real main window against the demo service: which
// pages are fetched, what the list and the status bar show, and how a search
// keeps a second one out and survives a failing page.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "base/TimeText.h"
#include "listen/ui/Player.h"
#include "search/core/QueryEncoding.h"
#include "search/ui/SearchDriver.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/e2e/support/Controls.h"
#include "tests/e2e/upkeep/UpkeepWatch.h"
#include "tests/support/DemoService.h"
#include "tests/support/EventWait.h"
#include "tests/support/FileBytes.h"
#include "upkeep/ui/ErrorForm.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;

using test::AppHarness;
using test::DemoService;
using test::HarnessOptions;

// Limit handed to every wait for the end of a search. Those waits return a bool that the tests
// assert, so a search that hangs fails its test.
constexpr auto kSearchTimeout = std::chrono::seconds(30);

// Builds the path a test expects to find in pages(). The query goes through SearchQueryText, so a
// comparison with it checks which page was asked for, not the encoding; the Cyrillic and Björk
// tests pin the encoding with literal strings. An offset of 0 adds no parameter, as the first page
// is requested without one: Page(q, 100) ends in "&offset=100", Page(q) in the query itself.
std::string Page(const std::string& query, int offset = 0) {
  std::string path = "/gsearch.php?section=audio&q=" + SearchQueryText(query);
  if (offset != 0) path += "&offset=" + std::to_string(offset);
  return path;
}

// One window with its own service; `range` and `length` as given.
struct SearchWindow {
  // Faults named here are in force from the service's start, passed as one argument such as
  // "--fault a,b"; without faults the service gets no arguments. Tests that change them later use
  // setFaults. The window is shown and its startup waited for before the constructor returns.
  explicit SearchWindow(int range, bool length = false, const std::vector<std::string>& faults = {})
      : service(faults.empty() ? std::vector<std::string>{}
                               : std::vector<std::string>{"--fault", Join(faults)}),
        app(Options(service, range, length)) {
    app.Start();
  }

  // Errors go to the standard error box, which the harness records.
  static HarnessOptions Options(const DemoService& service, int range, bool length) {
    HarnessOptions options;
    options.hostPort = service.hostPort();
    // These replace the harness's defaults, where length and errormessages are "1". A test that
    // needs error reports on has to build its own HarnessOptions.
    options.settings = {
        {"range", std::to_string(range)}, {"length", length ? "1" : "0"}, {"errormessages", "0"}};
    return options;
  }

  static std::string Join(const std::vector<std::string>& names) {
    std::string out;
    // The comma goes in front of a name once `out` holds something, so one name stays bare and two
    // give "a,b".
    for (const auto& n : names) out += (out.empty() ? "" : ",") + n;
    return out;
  }

  TMainForm& form() { return app.main(); }
  QString status() { return test::Control<QLabel>(form(), "StatusPanel0")->text(); }
  int rows() { return test::Control<QTreeWidget>(form(), "MusicView")->topLevelItemCount(); }

  // Types `text`, presses Enter and waits until the search has ended or an
  // error has been shown.
  bool Search(const QString& text) {
    // Counted before the key is sent: a search can fail while app.Search is still running, and a
    // later count would already include its message.
    const size_t shown = app.messages.size();
    app.Search(text);
    return test::PumpUntil(
        [&] {
          // True as well when no search began, and when one failed or was cancelled. A true result
          // therefore says that waiting is over, not that anything was found; the callers check
          // messages, pages and rows for that.
          return !test::SearchRoom(form()).Driver().Scanning() || app.messages.size() > shown;
        },
        kSearchTimeout);
  }

  // The search pages requested so far, path and query as sent.
  std::vector<std::string> pages() {
    // Requests accumulate over the service's life, so after a second search the list still begins
    // with the pages of the first.
    std::vector<std::string> out;
    for (const auto& r : service.requests("/gsearch.php")) out.push_back(r.path);
    return out;
  }

  // The order of these two members matters. The service is built first because Options reads its
  // port, and it is destroyed last, so the window still has its service while it shuts down.
  DemoService service;
  AppHarness app;
};

// Every text panel 0 shows while the event loop runs, in order, repeats
// dropped. Page fetches keep the loop running, so each status set before a
// fetch is seen.
class StatusRecorder {
 public:
  explicit StatusRecorder(QLabel* panel) : panel_(panel) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // Compares with the last text alone, so a status that comes back after another one is
      // recorded again.
      if (texts.empty() || texts.back() != panel_->text()) texts.push_back(panel_->text());
    });
    // A zero interval fires on each pass of the event loop. A text that is set and replaced
    // without a pass in between is not recorded.
    timer_.start(0);
  }
  QStringList texts;

 private:
  // Not owned, and read on every tick: the recorder has to be destroyed before the window that
  // holds the label.
  QLabel* panel_;
  QTimer timer_;
};

using Pages = std::vector<std::string>;

TEST(SearchWindow, EnterWithAnEmptyBoxDoesNothing) {
  SearchWindow w(9);
  w.app.Search(QString());
  // Nothing signals that a search did not start, so a fixed wait gives a stray request time to
  // reach the service before the checks.
  test::PumpFor(300ms);
  EXPECT_TRUE(w.pages().empty());
  EXPECT_EQ(w.status(), QStringLiteral("Начните поиск"));
  EXPECT_EQ(test::Control<QComboBox>(w.form(), "SearchBox")->count(), 0);
}

TEST(SearchWindow, CyrillicSearchShowsRowsOfOnePageWithRangeZero) {
  SearchWindow w(0);
  ASSERT_TRUE(w.Search(QStringLiteral("Кино")));  // 145 tracks: two pages on offer
  // Range 0 stops after the first page, hence 100 rows out of 145. The query goes as Windows-1251
  // bytes: К is CA, и is E8, н is ED and о is EE.
  EXPECT_EQ(w.pages(), Pages({"/gsearch.php?section=audio&q=%CA%E8%ED%EE"}));
  ASSERT_EQ(w.rows(), 100);
  EXPECT_EQ(w.status(), QStringLiteral("Найдено: 100"));
  const QTreeWidgetItem* row = test::Control<QTreeWidget>(w.form(), "MusicView")->topLevelItem(0);
  const TMusic& first = w.form().State.MusicTable[0];
  EXPECT_EQ(row->text(0), QString::fromStdString(first.Name));
  EXPECT_TRUE(row->text(0).contains(QStringLiteral("Кино"))) << row->text(0).toStdString();
  EXPECT_EQ(row->text(1), QString::fromStdString(SecToTime(first.Length)));
  EXPECT_EQ(row->text(2), QStringLiteral("-.-- MB"));
  EXPECT_EQ(row->text(3), QStringLiteral("--- Kb/s"));
  EXPECT_EQ(row->data(0, Qt::UserRole + 1).toInt(), 2);
  // With a start of 0, rfind tries position 0 alone, so a result of 0 means that the URL begins
  // with this text. The "/cs" part comes from the FileHostPattern line the harness writes.
  EXPECT_EQ(first.Url.rfind("http://" + w.service.hostPort() + "/cs", 0), 0u) << first.Url;
  EXPECT_EQ(test::Control<QComboBox>(w.form(), "SearchBox")->itemText(0), QStringLiteral("Кино"));
}

TEST(SearchWindow, ALetterTheCodePageLacksReachesTheServiceAndOutlivesARestart) {
  SearchWindow w(0);
  ASSERT_TRUE(w.Search(QStringLiteral("Björk")));
  // "ö" goes as "&#246;", every byte of it encoded as the others are.
  EXPECT_EQ(w.pages(), Pages({"/gsearch.php?section=audio&q=%42%6A%26%23%32%34%36%3B%72%6B"}));
  ASSERT_EQ(w.rows(), 1);
  EXPECT_EQ(test::Control<QTreeWidget>(w.form(), "MusicView")->topLevelItem(0)->text(0),
            QStringLiteral("Björk - Jóga"));
  w.form().close();

  // The next run reads the history the first one left.
  HarnessOptions options = SearchWindow::Options(w.service, 0, false);
  options.historyBytes = test::ReadFile(w.app.historyFile());
  // Built while `w` is still alive, because it uses the service of `w`. It becomes the current
  // harness and remembers the data folder variable as `w` set it. Declared later, it is destroyed
  // first and puts that value back before `w` restores the original one.
  AppHarness again(options);
  again.Start();
  ASSERT_EQ(test::Control<QComboBox>(again.main(), "SearchBox")->count(), 1);
  EXPECT_EQ(test::Control<QComboBox>(again.main(), "SearchBox")->itemText(0),
            QStringLiteral("Björk"));
}

TEST(SearchWindow, AnEntityInANameReadsAsItsCharacterInEveryRow) {
  SearchWindow w(0);
  ASSERT_TRUE(w.Search(QStringLiteral("Rock & Roll Union")));
  // Without this check an empty list would skip the loop and the test would pass having compared
  // nothing.
  ASSERT_GT(w.rows(), 0);
  for (int i = 0; i < w.rows(); ++i) {
    const QString name =
        test::Control<QTreeWidget>(w.form(), "MusicView")->topLevelItem(i)->text(0);
    EXPECT_TRUE(name.startsWith(QStringLiteral("Rock & Roll Union - "))) << name.toStdString();
    EXPECT_FALSE(name.contains(QStringLiteral("&amp;"))) << name.toStdString();
  }
}

TEST(SearchWindow, EnterFromEitherKeyStartsTheSearchWithTheListOpenOrClosed) {
  SearchWindow w(0);
  TMainForm& form = w.form();
  auto* completer = test::Control<QComboBox>(form, "SearchBox")
                        ->findChild<QCompleter*>(QStringLiteral("SearchCompleter"));
  ASSERT_NE(completer, nullptr);
  // The order of the cases matters. The first two put "n:4" and "n:5" into the history, and that
  // is why typing them again in the last two opens the completer's list.
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* typed;  // what is typed, and so searched
    bool listOpen;      // an earlier search begins with it
  } cases[] = {
      {"Return", Qt::Key_Return, Qt::NoModifier, "n:4", false},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "n:5", false},
      {"Return in the list", Qt::Key_Return, Qt::NoModifier, "n:4", true},
      {"keypad Enter in the list", Qt::Key_Enter, Qt::KeypadModifier, "n:5", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = w.pages().size();
    test::FocusSearchBox();
    test::Control<QComboBox>(form, "SearchBox")->lineEdit()->clear();
    test::TypeText(QString::fromLatin1(c.typed));
    ASSERT_EQ(test::Control<QComboBox>(form, "SearchBox")->currentText(),
              QString::fromLatin1(c.typed));
    // Asserted before the key goes out, so that a case cannot pass in the wrong state. The popup
    // also decides the route: SendKey gives the key to an open popup and otherwise to the focus
    // window.
    ASSERT_EQ(completer->popup()->isVisible(), c.listOpen);
    test::SendKey(c.key, c.modifiers);
    ASSERT_TRUE(test::PumpUntil([&] { return !test::SearchRoom(form).Driver().Scanning(); },
                                kSearchTimeout));
    // Exactly one more page. None would mean that the key was lost, which the wait above cannot
    // tell from a finished search; two would mean that one Enter was handled twice.
    ASSERT_EQ(w.pages().size(), before + 1);
    EXPECT_EQ(w.pages().back(), Page(c.typed));
    // The demo service answers "n:4" with four tracks, so the last character of the query is also
    // the count in the status.
    EXPECT_EQ(w.status(), QStringLiteral("Найдено: ") + QString::fromLatin1(c.typed).right(1));
    EXPECT_FALSE(completer->popup()->isVisible());
  }
}

TEST(SearchWindow, FurtherPagesFollowRangeAndTotal) {
  struct Case {
    int range;
    std::string query;
    Pages offsets;
    int rows;
  };
  // Range caps the number of further pages and the announced total ends them earlier. Range 9 with
  // a total of 250 asks for offsets 100 and 200 and stops, since 300 lies past the total; both
  // pages come full, so 300 rows are listed. Range 3 with a total of 5000 stops after offset 300
  // with 400 rows.
  const Case cases[] = {
      {0, "n:1000/total:5000", {}, 100},
      {9, "n:300/total:250", {"100", "200"}, 300},
      {3, "n:1000/total:5000", {"100", "200", "300"}, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query + " range " + std::to_string(c.range));
    SearchWindow w(c.range);
    // Created before the search to catch the texts set between fetches, and after the window so
    // that it is destroyed before the label it reads.
    StatusRecorder statuses(test::Control<QLabel>(w.form(), "StatusPanel0"));
    ASSERT_TRUE(w.Search(QString::fromStdString(c.query)));
    Pages expected = {Page(c.query)};
    for (const auto& offset : c.offsets) expected.push_back(Page(c.query) + "&offset=" + offset);
    EXPECT_EQ(w.pages(), expected);
    EXPECT_EQ(w.rows(), c.rows);
    // Two further pages make the steps 50% and 100%. A missing 100% text has index -1, so the
    // order check fails for that too.
    if (c.range == 9) {
      EXPECT_TRUE(statuses.texts.contains(QStringLiteral("Обработка списка 50%...")));
      EXPECT_GT(statuses.texts.indexOf(QStringLiteral("Обработка списка 100%...")),
                statuses.texts.indexOf(QStringLiteral("Обработка списка 50%...")))
          << statuses.texts.join(u'|').toStdString();
    }
    EXPECT_EQ(w.status(), QStringLiteral("Найдено: %1").arg(c.rows));
  }
}

TEST(SearchWindow, FirstPageWithoutTotalKeepsThePreviousTotal) {
  SearchWindow w(9);
  ASSERT_TRUE(w.Search(QStringLiteral("n:150/total:250")));
  // Fixes the length of the first search's part of the list; the slice from begin() + 3 below
  // relies on it.
  ASSERT_EQ(w.pages().size(), 3u);
  ASSERT_TRUE(w.Search(QStringLiteral("n:400/nototal")));
  const Pages all = w.pages();
  const std::string q = "n:400/nototal";
  // The second search announces no total, so the 250 left by the first decides: offsets 100 and
  // 200 are fetched and 300 of the 400 tracks on offer are listed.
  EXPECT_EQ(Pages(all.begin() + 3, all.end()), Pages({Page(q), Page(q, 100), Page(q, 200)}));
  EXPECT_EQ(w.form().State.TotalMusicCount, 250);
  EXPECT_EQ(w.rows(), 300);
}

TEST(SearchWindow, LengthOnDropsASecondPageTrackWithAFirstPageDuration) {
  // Track 100, the first of page two, repeats track 0's duration.
  for (const bool length : {true, false}) {
    SearchWindow w(1, length);
    // The durations are distinct apart from the one repeated on purpose, so at most one track can
    // be dropped: 149 rows with length on, 150 with it off.
    ASSERT_TRUE(w.Search(QStringLiteral("n:150/distinct/dup:100=0")));
    EXPECT_EQ(w.pages().size(), 2u);
    EXPECT_EQ(w.rows(), length ? 149 : 150) << "length " << length;
    const ProgramState& s = w.form().State;
    // Track 0 matches itself, so 1 means that its double was dropped and 2 that both were kept.
    int withFirstDuration = 0;
    for (int i = 0; i < s.MusicCount; ++i)
      withFirstDuration += s.MusicTable[static_cast<size_t>(i)].Length == s.MusicTable[0].Length;
    EXPECT_EQ(withFirstDuration, length ? 1 : 2);
  }
}

TEST(SearchWindow, EnterDuringARunningSearchDoesNothing) {
  SearchWindow w(9);
  TMainForm& form = w.form();
  bool triedWhileScanning = false;
  // Fires inside the first page's fetch, while the window's events go on.
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (!test::SearchRoom(form).Driver().Scanning() || triedWhileScanning) return;
    // Set before the keys are sent, so that a tick arriving while they are handled does not send
    // them again. The assertion after the search relies on it too: without it the test could pass
    // with no key ever tried.
    triedWhileScanning = true;
    // The box is held; the button stays, to cancel the search.
    EXPECT_FALSE(test::Control<QComboBox>(form, "SearchBox")->isEnabled());
    EXPECT_TRUE(test::Control<QToolButton>(form, "ScanBtn")->isEnabled());
    // Three ways in, each going past one more barrier: the key as the window system delivers it,
    // the key sent straight to the line edit, and the driver's own handler called with a carriage
    // return, where no disabled widget can stop it.
    test::SendKey(Qt::Key_Return);
    QTest::keyClick(test::Control<QComboBox>(form, "SearchBox")->lineEdit(), Qt::Key_Return);
    test::SearchRoom(form).Driver().SearchBoxKeyPress(QChar(13));
  });
  probe.start(0);
  ASSERT_TRUE(w.Search(QStringLiteral("n:250")));
  ASSERT_TRUE(triedWhileScanning);
  const std::string q = "n:250";
  // The three pages of one search for 250 tracks. A second search let in by any of the keys would
  // show up here as further requests.
  EXPECT_EQ(w.pages(), Pages({Page(q), Page(q, 100), Page(q, 200)}));
  EXPECT_EQ(w.rows(), 250);
  EXPECT_TRUE(test::Control<QComboBox>(form, "SearchBox")->isEnabled());
  EXPECT_TRUE(test::Control<QToolButton>(form, "ScanBtn")->isEnabled());
}

TEST(SearchWindow, KeyboardComesBackToTheBoxWhenTheSearchEnds) {
  struct Case {
    const char* what;
    std::vector<std::string> faults;
    QString query;
    bool failed;
    bool anyRows;
  };
  const Case cases[] = {
      {"found", {}, QStringLiteral("Кино"), false, true},
      {"nothing found", {}, QStringLiteral("ъъъ"), false, false},
      {"failed page", {"search-500"}, QStringLiteral("Кино"), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SearchWindow w(0, false, c.faults);
    ASSERT_TRUE(w.Search(c.query));
    EXPECT_EQ(w.app.messages.size(), c.failed ? 1u : 0u);
    EXPECT_EQ(w.rows() > 0, c.anyRows);
    EXPECT_EQ(QApplication::focusWidget(), test::Control<QComboBox>(w.form(), "SearchBox"));
    // The next query is typed at once, through the display, without a click.
    w.service.setFaults({});
    QLineEdit* edit = test::Control<QComboBox>(w.form(), "SearchBox")->lineEdit();
    // Selected text is replaced by the first typed letter; otherwise the new query would be added
    // to the old one.
    edit->selectAll();
    // Keys go to whichever widget has the focus, so the text arriving in the box proves that it
    // takes input, beyond what focusWidget() reports.
    test::TypeText(QStringLiteral("Metallica"));
    EXPECT_EQ(edit->text(), QStringLiteral("Metallica"));
    test::SendKey(Qt::Key_Return);
    ASSERT_TRUE(test::PumpUntil(
        [&] { return !w.pages().empty() && !test::SearchRoom(w.form()).Driver().Scanning(); },
        kSearchTimeout));
    EXPECT_EQ(w.pages().back(), Page("Metallica"));
  }
}

TEST(SearchWindow, FocusTheUserPutElsewhereStaysThere) {
  enum class Start { InTheList, Nowhere, ListClickedDuringTheSearch };
  struct Case {
    const char* what;
    Start start;
    bool endsInTheBox;
  };
  // The box gets the focus back when nothing holds it at the end of the search. Focus that was in
  // the list before the start, or moved there during the search, stays in the list.
  const Case cases[] = {
      {"in the list, search button clicked", Start::InTheList, false},
      {"nowhere, search button clicked", Start::Nowhere, true},
      {"list clicked while the search runs", Start::ListClickedDuringTheSearch, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SearchWindow w(9);
    TMainForm& form = w.form();
    // A first search fills the list, so that there are rows to focus and to click. The next query
    // is then set with setEditText, which leaves the focus where it is.
    ASSERT_TRUE(w.Search(QStringLiteral("n:50")));
    test::Control<QComboBox>(form, "SearchBox")->setEditText(QStringLiteral("n:250"));
    if (c.start == Start::InTheList)
      test::Control<QTreeWidget>(form, "MusicView")->setFocus(Qt::MouseFocusReason);
    if (c.start == Start::Nowhere) {
      if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
      ASSERT_EQ(QApplication::focusWidget(), nullptr);
    }
    bool clicked = false;
    // Fires inside the first page's fetch, while the window's events go on.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
      // Acts in the third case alone, and once; in the other two the probe ticks without effect.
      if (!test::SearchRoom(form).Driver().Scanning() || clicked ||
          c.start != Start::ListClickedDuringTheSearch)
        return;
      clicked = true;
      QTest::mouseClick(test::Control<QTreeWidget>(form, "MusicView")->viewport(), Qt::LeftButton,
                        {}, QPoint(5, 5));
    });
    probe.start(0);
    // click() triggers the button without moving the focus to it, so the starting focus prepared
    // above is still in place when the search begins.
    test::Control<QToolButton>(form, "ScanBtn")->click();
    ASSERT_TRUE(test::PumpUntil([&] { return !test::SearchRoom(form).Driver().Scanning(); },
                                kSearchTimeout));
    EXPECT_EQ(w.rows(), 250);
    EXPECT_EQ(clicked, c.start == Start::ListClickedDuringTheSearch);
    EXPECT_EQ(QApplication::focusWidget(),
              c.endsInTheBox ? static_cast<QWidget*>(test::Control<QComboBox>(form, "SearchBox"))
                             : test::Control<QTreeWidget>(form, "MusicView"));
  }
}

TEST(SearchWindow, AFailedPageIsAMessageNotAProgramFailureAndTheNextSearchWorks) {
  // With error reports on, as they are by default.
  struct Case {
    const char* what;
    const char* fault;
    QString message;
  };
  const Case cases[] = {
      {"an error status once", "search-500-once",
       QStringLiteral("Поиск не удался. Сервер ответил ошибкой 500.")},
      {"a page never answered", "silent-search",
       QStringLiteral("Поиск не удался. Сервер не ответил вовремя.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DemoService service;
    HarnessOptions options;
    options.hostPort = service.hostPort();
    // SearchWindow turns errormessages off, so this test sets up service and harness itself.
    options.settings = {{"errormessages", "1"}};
    AppHarness app(options);
    app.Start();
    // Limits well below kSearchTimeout: the unanswered page has to end in its own message while
    // the test is still waiting for it.
    app.main().SearchPageLimits = {5s, std::chrono::milliseconds(0), 1s};
    service.setFaults({c.fault});
    app.Search(QStringLiteral("Кино"));
    ASSERT_TRUE(test::PumpUntil([&] { return !test::SearchRoom(app.main()).Driver().Scanning(); },
                                kSearchTimeout));
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_EQ(app.messages[0].text, c.message);
    EXPECT_EQ(app.messages[0].caption, QStringLiteral("Ошибка"));
    // A failure treated as a program error would open the report window, whose handler in the
    // harness clicks it closed and can set programEnded. Both are checked to tell the plain
    // message from such a report.
    EXPECT_FALSE(app.programEnded);
    EXPECT_FALSE(test::Windows().error->isVisible());
    EXPECT_TRUE(test::Control<QComboBox>(app.main(), "SearchBox")->isEnabled());
    EXPECT_TRUE(test::Control<QToolButton>(app.main(), "ScanBtn")->isEnabled());
    EXPECT_EQ(test::Control<QTreeWidget>(app.main(), "MusicView")->topLevelItemCount(), 0);

    // The "once" fault is used up by the first search and is left alone; the silent one lasts
    // until it is cleared.
    if (std::string(c.fault) == "silent-search") service.setFaults({});
    app.Search(QStringLiteral("Кино"));
    ASSERT_TRUE(test::PumpUntil([&] { return !test::SearchRoom(app.main()).Driver().Scanning(); },
                                kSearchTimeout));
    EXPECT_TRUE(test::Control<QLabel>(app.main(), "StatusPanel0")
                    ->text()
                    .startsWith(QStringLiteral("Найдено: ")));
    EXPECT_GT(test::Control<QTreeWidget>(app.main(), "MusicView")->topLevelItemCount(), 0);
    // Still the message of the first search: the second one added none.
    EXPECT_EQ(app.messages.size(), 1u);
  }
}

TEST(SearchWindow, EscapeOrASecondClickCancelsARunningSearch) {
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "a second click");
    SearchWindow w(0, false, {"silent-search"});
    TMainForm& form = w.form();
    // Arranged before the search because w.Search does not return until the search is over.
    // Waiting for the request to reach the service makes sure that the cancel hits a page already
    // being fetched.
    test::When([&] { return !w.service.requests("/gsearch.php").empty(); },
               [&] {
                 if (escape) {
                   test::SendKey(Qt::Key_Escape);
                 } else {
                   QTest::mouseClick(test::Control<QToolButton>(form, "ScanBtn"), Qt::LeftButton);
                 }
               });
    // The service stays silent here, so the wait ends through the cancel. The status and the empty
    // message list below tell that apart from a time-out, which would have shown an error.
    ASSERT_TRUE(w.Search(QStringLiteral("Кино")));
    EXPECT_EQ(w.status(), QStringLiteral("Поиск отменён"));
    EXPECT_TRUE(w.app.messages.empty());
    EXPECT_EQ(w.rows(), 0);
    EXPECT_TRUE(test::Control<QComboBox>(form, "SearchBox")->isEnabled());
    EXPECT_TRUE(test::Control<QToolButton>(form, "ScanBtn")->isEnabled());

    w.service.setFaults({});
    ASSERT_TRUE(w.Search(QStringLiteral("Кино")));
    EXPECT_EQ(w.status(), QStringLiteral("Найдено: 100"));
  }
}

TEST(SearchWindow, BrokenPageStopsTheSearchWithTheParserError) {
  struct Case {
    std::string fault;
    QString message;
  };
  // Part of each text is enough: the offending value or index around it is not compared.
  const Case cases[] = {
      {"bad-duration", QStringLiteral("is not a valid integer value")},
      {"marker-at-end", QStringLiteral("List index out of bounds (")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    SearchWindow w(9, false, {c.fault});
    // Returns true on a failed search as well, since a new message also ends the wait.
    ASSERT_TRUE(w.Search(QStringLiteral("n:150")));
    ASSERT_EQ(w.app.messages.size(), 1u);
    EXPECT_TRUE(w.app.messages[0].text.contains(c.message)) << w.app.messages[0].text.toStdString();
    EXPECT_EQ(w.rows(), 0);
    EXPECT_TRUE(test::Control<QComboBox>(w.form(), "SearchBox")->isEnabled());
  }
}

TEST(SearchWindow, BrokenPageLeavesNoTrackForTheNextButton) {
  // The marker after the first page's hundred tracks fails the search with
  // those tracks parsed but never shown: nothing listed is there to play.
  SearchWindow w(9, false, {"marker-at-end"});
  ASSERT_TRUE(w.Search(QStringLiteral("n:150")));
  ASSERT_EQ(w.app.messages.size(), 1u);
  ASSERT_EQ(w.rows(), 0);
  EXPECT_EQ(w.form().State.MusicCount, 0);

  QTest::mouseClick(test::Control<QToolButton>(w.form(), "NextBtn"), Qt::LeftButton);
  // Time for a wrongly started track to show itself in the state, in the status bar or in the
  // player, which are checked in turn.
  test::PumpFor(600ms);
  EXPECT_EQ(w.form().State.OldMusic, -1);
  EXPECT_TRUE(test::Control<QLabel>(w.form(), "StatusPanel1")->text().isEmpty())
      << test::Control<QLabel>(w.form(), "StatusPanel1")->text().toStdString();
  EXPECT_TRUE(test::PlayerRoom(w.form()).Playing().CurrentUrl().empty())
      << test::PlayerRoom(w.form()).Playing().CurrentUrl();
}

TEST(SearchWindow, TotalMarkerWithoutAWholeNumberIsAnOrdinaryLine) {
  struct Case {
    std::string fault;
    size_t pages;
    int rows;
  };
  // With the total of 150 known, one further page is fetched and all 150 tracks are listed.
  // Without a total the search ends after the first 100, although range 9 would allow more.
  const Case cases[] = {
      // Titles holding the marker: the real total (150) still counts.
      {"marker-titles", 2, 150},
      // "Аудиозаписи (1 150)" announces no total: one page only.
      {"bad-total", 1, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    SearchWindow w(9, false, {c.fault});
    ASSERT_TRUE(w.Search(QStringLiteral("n:150")));
    // front() needs a message to exist. The streamed part is evaluated only when the check fails,
    // which is when there is one.
    EXPECT_TRUE(w.app.messages.empty()) << w.app.messages.front().text.toStdString();
    EXPECT_EQ(w.pages().size(), c.pages);
    EXPECT_EQ(w.rows(), c.rows);
    EXPECT_EQ(w.status(), QStringLiteral("Найдено: %1").arg(c.rows));
  }
  SearchWindow w(9, false, {"marker-titles"});
  ASSERT_TRUE(w.Search(QStringLiteral("n:3")));
  ASSERT_EQ(w.rows(), 3);
  // Compared by their ends because the artist stands in front. The three rows cover a word,
  // nothing at all and a number with a space in it after the marker's bracket.
  const QString titles[] = {QStringLiteral(" - Аудиозаписи (live)"),
                            QStringLiteral(" - Аудиозаписи ("),
                            QStringLiteral(" - Аудиозаписи (1 300) (remix)")};
  for (int row = 0; row < 3; ++row) {
    const QString name =
        test::Control<QTreeWidget>(w.form(), "MusicView")->topLevelItem(row)->text(0);
    EXPECT_TRUE(name.endsWith(titles[row])) << name.toStdString();
  }
}

TEST(SearchWindow, OversizedPagesNeverOverflowTheTable) {
  // Ten pages of 150 tracks: 1500 on offer, 1001 slots.
  SearchWindow w(9, false, {"page-over-100"});
  ASSERT_TRUE(w.Search(QStringLiteral("n:1500/total:1000")));
  // Range 9 allows nine pages after the first, and a total of 1000 asks for offsets up to 900. Six
  // pages bring 900 tracks and the seventh fills the table at 1001; the remaining pages are still
  // fetched but add no rows.
  EXPECT_EQ(w.pages().size(), 10u);
  EXPECT_EQ(w.rows(), 1001);
  EXPECT_EQ(w.status(), QStringLiteral("Найдено: 1001"));
}

}  // namespace
}  // namespace kalvora
