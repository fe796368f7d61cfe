// Searches over pages that carry the markup a real page has around its rows
// (the demo service's `full-markup` switch, about 150 KB a page) show what
// the same searches over the plain pages show: the rows, the total, the
// track table and the pages asked for.
#include <gtest/gtest.h>

#include <QTreeWidgetItem>
#include <string>
#include <vector>

#include "app/ui/MainForm.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/e2e/support/Controls.h"
#include "tests/support/DemoService.h"
#include "tests/support/EventWait.h"
#include "tests/support/PlainHttp.h"

namespace kalvora {
namespace {

using test::AppHarness;
using test::DemoService;

// What a search left in the window and the table.
struct SearchOutcome {
  QString status;
  std::vector<QStringList> rows;   // name and duration (the probers fill in the rest later)
  std::vector<std::string> table;  // Name, Url and Length of each slot taken
  int total = -1;
  std::vector<std::string> pages;  // the page requests, path and query as sent
};

SearchOutcome RunSearch(AppHarness& app, const DemoService& service, const QString& text) {
  TMainForm& form = app.main();
  const size_t before = service.requests("/gsearch.php").size();
  const size_t shown = app.messages.size();
  app.Search(text);
  EXPECT_TRUE(test::PumpUntil(
      [&] { return !test::SearchRoom(form).Driver().Scanning() || app.messages.size() > shown; },
      std::chrono::seconds(30)));
  EXPECT_EQ(app.messages.size(), shown) << "the search showed an error";
  SearchOutcome outcome;
  outcome.status = test::Control<QLabel>(form, "StatusPanel0")->text();
  for (int i = 0; i < test::Control<QTreeWidget>(form, "MusicView")->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = test::Control<QTreeWidget>(form, "MusicView")->topLevelItem(i);
    outcome.rows.push_back({row->text(0), row->text(1)});
  }
  for (int i = 0; i < form.State.MusicCount; ++i) {
    const TMusic& slot = form.State.MusicTable[static_cast<size_t>(i)];
    outcome.table.push_back(slot.Name + "|" + slot.Url + "|" + std::to_string(slot.Length));
  }
  outcome.total = form.State.TotalMusicCount;
  const auto requests = service.requests("/gsearch.php");
  for (size_t i = before; i < requests.size(); ++i) outcome.pages.push_back(requests[i].path);
  return outcome;
}

TEST(FullMarkup, SearchesReadTheSameRowsAsOverPlainPages) {
  DemoService service;
  // The pages really are the heavy ones: a first page of 100 tracks.
  const std::string firstPage = service.url("/gsearch.php?section=audio&q=n:100");
  const size_t plainBytes = test::httpGet(firstPage, service.logInCookie()).body.size();
  service.setFaults({"full-markup"});
  const size_t fullBytes = test::httpGet(firstPage, service.logInCookie()).body.size();
  service.setFaults({});
  EXPECT_LT(plainBytes, 50'000u);
  ASSERT_GE(fullBytes, 140'000u);

  test::HarnessOptions options;
  options.hostPort = service.hostPort();
  // Every further page, every track listed.
  options.settings = {{"range", "9"}, {"length", "0"}, {"errormessages", "0"}};
  AppHarness app(options);
  app.Start();

  // Artists with and without a link, over two pages; then the total on the
  // first marker line, over three pages.
  for (const QString& text : {QStringLiteral("Кино"), QStringLiteral("n:250/total-inline")}) {
    SCOPED_TRACE(text.toStdString());
    service.setFaults({});
    const SearchOutcome plain = RunSearch(app, service, text);
    ASSERT_GT(plain.rows.size(), 100u);
    ASSERT_GT(plain.total, 100);
    service.setFaults({"full-markup"});
    const SearchOutcome full = RunSearch(app, service, text);
    EXPECT_EQ(full.status, plain.status);
    EXPECT_EQ(full.rows, plain.rows);
    EXPECT_EQ(full.table, plain.table);
    EXPECT_EQ(full.total, plain.total);
    EXPECT_EQ(full.pages, plain.pages);
  }
}

}  // namespace
}  // namespace kalvora
