#include "download/core/ResumeAnswer.h"

#include "download/core/ContentRange.h"
#include "net/HttpStatus.h"

namespace kalvora {
namespace {

// The rest of the file, exactly: from our end to the end of a file of the
// size we know, if we know one.
bool IsTheRest(const std::optional<ContentRange>& range, const HttpResponseHead& head,
               int64_t resumeFrom, const std::optional<int64_t>& knownLength) {
  if (resumeFrom == 0 || !range || range->first != resumeFrom) return false;
  if (range->last + 1 != range->total) return false;
  if (knownLength && *knownLength != range->total) return false;
  return !head.contentLength || *head.contentLength == range->total - range->first;
}

}  // namespace

AnswerPlan PlanAnswer(const HttpResponseHead& head, int64_t resumeFrom,
                      const std::optional<int64_t>& knownLength) {
  AnswerPlan plan;
  if (!IsSuccessStatus(head.status)) return plan;
  if (head.status != kPartialContent) {
    // The whole file: the server ignores ranges, or the file changed.
    plan.kind = AnswerPlan::Kind::Whole;
    plan.total = head.contentLength;
    return plan;
  }
  const std::string text = head.Header("content-range").value_or("");
  const std::optional<ContentRange> range = ParseContentRange(text);
  if (!IsTheRest(range, head, resumeFrom, knownLength)) {
    plan.kind = AnswerPlan::Kind::BadRange;
    plan.badRange = text.empty() ? std::string("no Content-Range") : "Content-Range " + text;
    return plan;
  }
  plan.kind = AnswerPlan::Kind::Rest;
  plan.from = resumeFrom;
  plan.total = range->total;
  return plan;
}

}  // namespace kalvora
