#include "download/core/ResumeAnswer.h"

#include "download/core/ContentRange.h"
#include "net/HttpStatus.h"

namespace kalvora {
namespace {

bool IsWeak(const std::string& etag) { return etag.starts_with("W/"); }

// The rest of the file, exactly: from our end to the end of a file of the
// size we know, if we know one.
bool IsTheRest(const std::optional<ContentRange>& range, const HttpResponseHead& head,
               int64_t resumeFrom, const std::optional<int64_t>& knownLength) {
  if (resumeFrom == 0 || !range || range->first != resumeFrom) return false;
  if (range->last + 1 != range->total) return false;
  if (knownLength && *knownLength != range->total) return false;
  return !head.contentLength || *head.contentLength == range->total - range->first;
}

// Whether the answer speaks for the version the If-Range named: the same
// strong ETag, or the same date when the date was sent. A server that
// honours Range but not If-Range answers a changed file with its new
// bytes, and they would be put behind the old ones. Nothing sent, nothing
// to compare.
bool SameVersionAsSent(const HttpResponseHead& head, const ResumeNote& known) {
  const std::string sent = IfRangeValidator(known);
  if (sent.empty()) return true;
  if (sent == known.etag) {
    const std::string etag = head.Header("etag").value_or("");
    return etag == sent && !IsWeak(etag);
  }
  return head.Header("last-modified").value_or("") == known.lastModified;
}

// A 416 for "bytes */N" with N the bytes kept: the file is all there (its
// body ended without its last sign, a chunked answer's end, say). Taken
// only with something to show it is the same file: a validator that agrees,
// or the size an earlier head announced.
bool KeptBytesAreTheFile(const HttpResponseHead& head, int64_t resumeFrom,
                         const ResumeNote& known) {
  const std::optional<int64_t> total =
      ParseUnsatisfiedRange(head.Header("content-range").value_or(""));
  if (resumeFrom == 0 || !total || *total != resumeFrom) return false;
  if (known.contentLength && *known.contentLength != *total) return false;
  if (IfRangeValidator(known).empty()) return known.contentLength.has_value();
  return SameVersionAsSent(head, known);
}

}  // namespace

std::string IfRangeValidator(const ResumeNote& known) {
  if (!known.etag.empty() && !IsWeak(known.etag)) return known.etag;
  return known.lastModified;
}

AnswerPlan PlanAnswer(const HttpResponseHead& head, int64_t resumeFrom, const ResumeNote& known,
                      int64_t maxBytes) {
  AnswerPlan plan;
  if (head.status == kRangeNotSatisfiable && KeptBytesAreTheFile(head, resumeFrom, known)) {
    plan.kind = AnswerPlan::Kind::Complete;
    plan.from = resumeFrom;
    plan.total = resumeFrom;
    return plan;
  }
  if (!IsSuccessStatus(head.status)) return plan;
  if (head.status != kPartialContent) {
    // The whole file: the server ignores ranges, or the file changed.
    plan.kind = AnswerPlan::Kind::Whole;
    plan.total = head.contentLength;
  } else if (resumeFrom > 0 && !SameVersionAsSent(head, known)) {
    plan.kind = AnswerPlan::Kind::StartOver;
    return plan;
  } else {
    const std::string text = head.Header("content-range").value_or("");
    const std::optional<ContentRange> range = ParseContentRange(text);
    if (!IsTheRest(range, head, resumeFrom, known.contentLength)) {
      plan.kind = AnswerPlan::Kind::BadRange;
      plan.badRange = text.empty() ? std::string("no Content-Range") : "Content-Range " + text;
      return plan;
    }
    plan.kind = AnswerPlan::Kind::Rest;
    plan.from = resumeFrom;
    plan.total = range->total;
  }
  if (plan.total && *plan.total > maxBytes) {
    plan = AnswerPlan();
    plan.kind = AnswerPlan::Kind::TooLarge;
  }
  return plan;
}

}  // namespace kalvora
