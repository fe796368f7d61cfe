#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "download/core/ResumeAnswer.h"

namespace kalvora {
namespace {

using Kind = AnswerPlan::Kind;

HttpResponseHead Head(long status, std::optional<std::string> range,
                      std::optional<int64_t> length) {
  HttpResponseHead head;
  head.status = status;
  head.contentLength = length;
  if (range) head.headers.emplace_back("content-range", *range);
  return head;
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
    const AnswerPlan plan = PlanAnswer(c.head, c.resumeFrom, c.known);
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
    const AnswerPlan plan = PlanAnswer(Head(206, c.range, c.length), c.resumeFrom, c.known);
    EXPECT_EQ(plan.kind, Kind::BadRange);
    EXPECT_EQ(plan.badRange, c.range ? "Content-Range " + *c.range : "no Content-Range");
    EXPECT_EQ(plan.total, std::nullopt);
  }
}

}  // namespace
}  // namespace kalvora
