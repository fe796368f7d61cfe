/*
 * Checks how PlanAnswer turns a server's answer into one decision about a download. Response heads
 * are built in memory, so neither network nor disk takes part; each row pairs one with the offset
 * asked for and what is already known of the file. The first two tables separate answers that fit
 * the request from partial ones that do not, and the last adds version validators, a size bound
 * and the 416 that means nothing is left to fetch.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "download/core/ResumeAnswer.h"

namespace kalvora {
namespace {

using Kind = AnswerPlan::Kind;

// An empty range leaves the header out altogether. length is the size of this answer's body, not
// of the file: bytes 600-999 make 400.
HttpResponseHead Head(long status, std::optional<std::string> range,
                      std::optional<int64_t> length) {
  HttpResponseHead head;
  head.status = status;
  head.contentLength = length;
  if (range) head.headers.emplace_back("content-range", *range);
  return head;
}

// What an earlier attempt learnt: the whole file's size only.
ResumeNote Known(std::optional<int64_t> length) {
  ResumeNote note;
  note.contentLength = length;
  return note;
}

TEST(ResumeAnswer, TheWholeFileOrExactlyTheRestIsTaken) {
  struct Case {
    const char* what;
    HttpResponseHead head;
    int64_t resumeFrom;
    std::optional<int64_t> known;
    Kind kind;
    int64_t from;
    std::optional<int64_t> total;
  };
  const Case cases[] = {
      {"the rest", Head(206, "bytes 600-999/1000", 400), 600, 1000, Kind::Rest, 600, 1000},
      {"the rest, no length", Head(206, "bytes 600-999/1000", {}), 600, {}, Kind::Rest, 600, 1000},
      {"whole file again", Head(200, {}, 1000), 600, 1000, Kind::Whole, 0, 1000},
      {"whole file of no length", Head(200, {}, {}), 0, {}, Kind::Whole, 0, {}},
      {"past the end", Head(416, {}, 0), 600, 1000, Kind::NotSuccess, 0, {}},
      {"error page", Head(503, {}, 20), 0, {}, Kind::NotSuccess, 0, {}},
      {"redirect", Head(302, {}, 0), 0, {}, Kind::NotSuccess, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Whole yields from 0 even where 600 was asked for. total is read from the answer: the row
    // with neither a length nor a known size still gets 1000 from after the slash, while the 416
    // row gets none despite the known 1000.
    const AnswerPlan plan = PlanAnswer(c.head, c.resumeFrom, Known(c.known));
    EXPECT_EQ(plan.kind, c.kind);
    EXPECT_EQ(plan.from, c.from);
    EXPECT_EQ(plan.total, c.total);
    EXPECT_EQ(plan.badRange, "");
  }
}

TEST(ResumeAnswer, APartialAnswerThatIsNotExactlyTheRestIsRefused) {
  struct Case {
    const char* what;
    std::optional<std::string> range;
    std::optional<int64_t> length;
    int64_t resumeFrom;
    std::optional<int64_t> known;
  };
  // A row can be consistent in itself and still fail: 600-899 is 300 bytes as announced but stops
  // before 999, and 600-1199/1200 fails only against the known 1000. In the length row, 600-999 is
  // 400 bytes, not the 500 announced.
  const Case cases[] = {
      {"other start", "bytes 500-999/1000", 500, 600, {}},
      {"short of the end", "bytes 600-899/1000", 300, 600, {}},
      {"file of another size", "bytes 600-1199/1200", 600, 600, 1000},
      {"length against the range", "bytes 600-999/1000", 500, 600, {}},
      {"a range never asked for", "bytes 0-999/1000", 1000, 0, {}},
      {"broken range", "bytes 600-/1000", 400, 600, {}},
      {"no range", {}, 400, 600, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AnswerPlan plan = PlanAnswer(Head(206, c.range, c.length), c.resumeFrom, Known(c.known));
    EXPECT_EQ(plan.kind, Kind::BadRange);
    EXPECT_EQ(plan.badRange, c.range ? "Content-Range " + *c.range : "no Content-Range");
    EXPECT_EQ(plan.total, std::nullopt);
  }
}

// The version an answer speaks for, the file's bound, and a 416 that says
// the bytes kept are all of it.
TEST(ResumeAnswer, ValidatorsBoundAndTheKeptWholeDecide) {
  const auto head = [](long status, const std::string& range, const std::string& validators) {
    HttpResponseHead h;
    h.status = status;
    if (!range.empty()) h.headers.emplace_back("content-range", range);
    // Split at the first colon, as the dates hold more of them, then skip colon and space: an etag
    // value starts at index 6. A bare "etag:" would make substr throw.
    const size_t colon = validators.find(':');
    if (colon != std::string::npos)
      h.headers.emplace_back(validators.substr(0, colon), validators.substr(colon + 2));
    return h;
  };
  ResumeNote strong;
  strong.etag = "\"v1\"";
  strong.lastModified = "Wed, 01 Jan 2025 12:00:00 GMT";
  ResumeNote dated;
  // A weak tag does not vouch for identical bytes, so with this note the date decides.
  dated.etag = "W/\"v1\"";
  dated.lastModified = "Wed, 01 Jan 2025 12:00:00 GMT";
  ResumeNote sized = Known(1000);
  const ResumeNote nothing;
  struct Case {
    const char* what;
    HttpResponseHead head;
    // Known(600) below is a temporary. Brace initialisation of this aggregate keeps it alive as
    // long as cases; giving Case a constructor would leave the reference dangling.
    const ResumeNote& known;
    Kind kind;
  };
  const Case cases[] = {
      {"same strong tag", head(206, "bytes 600-999/1000", "etag: \"v1\""), strong, Kind::Rest},
      {"other tag", head(206, "bytes 600-999/1000", "etag: \"v2\""), strong, Kind::StartOver},
      {"weak form of the tag", head(206, "bytes 600-999/1000", "etag: W/\"v1\""), strong,
       Kind::StartOver},
      {"no tag", head(206, "bytes 600-999/1000", ""), strong, Kind::StartOver},
      {"same date", head(206, "bytes 600-999/1000", "last-modified: Wed, 01 Jan 2025 12:00:00 GMT"),
       dated, Kind::Rest},
      {"other date",
       head(206, "bytes 600-999/1000", "last-modified: Thu, 02 Jan 2025 12:00:00 GMT"), dated,
       Kind::StartOver},
      {"nothing sent", head(206, "bytes 600-999/1000", ""), nothing, Kind::Rest},
      {"416, all kept", head(416, "bytes */600", "etag: \"v1\""), strong, Kind::Complete},
      {"416, other tag", head(416, "bytes */600", "etag: \"v2\""), strong, Kind::NotSuccess},
      {"416, larger file", head(416, "bytes */700", "etag: \"v1\""), strong, Kind::NotSuccess},
      {"416, known size", head(416, "bytes */600", ""), Known(600), Kind::Complete},
      {"416, nothing to show", head(416, "bytes */600", ""), nothing, Kind::NotSuccess},
      {"416, no range", head(416, "", "etag: \"v1\""), strong, Kind::NotSuccess},
      {"past the bound", head(206, "bytes 600-2000/2001", ""), nothing, Kind::TooLarge},
      {"at the bound", head(206, "bytes 600-1999/2000", ""), nothing, Kind::Rest},
      {"whole, past the bound",
       [] {
         HttpResponseHead h;
         h.status = 200;
         h.contentLength = 2001;
         return h;
       }(),
       sized, Kind::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row resumes at 600 under an inclusive bound of 2000: a total of 2000 passes, 2001 does
    // not. A 416 is Complete only if its size equals the 600 kept and a matching tag or known size
    // backs that up.
    EXPECT_EQ(PlanAnswer(c.head, 600, c.known, 2000).kind, c.kind);
  }
}

}  // namespace
}  // namespace kalvora
