// The head of a download's answer and what it leads to. The input is a
// resume note, a NUL, then the head's bytes as a server sends them; the
// lines go through the head reader as libcurl would hand them over, and a
// final head through the plan of the answer against that note. Whatever a
// server sends, the plan keeps the bytes kept only for the rest of the same
// file, takes nothing past the bound, and a refused head stays refused.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "download/core/ResumeAnswer.h"
#include "download/core/ResumeNote.h"
#include "fuzz/FuzzCheck.h"
#include "net/HttpHeadReader.h"
#include "net/HttpStatus.h"

namespace {

using kalvora::AnswerPlan;

constexpr int64_t kBound = 1 << 20;

void CheckPlan(const kalvora::HttpResponseHead& head, int64_t resumeFrom,
               const kalvora::ResumeNote& known) {
  const AnswerPlan plan = kalvora::PlanAnswer(head, resumeFrom, known, kBound);
  const AnswerPlan again = kalvora::PlanAnswer(head, resumeFrom, known, kBound);
  FUZZ_CHECK(plan.kind == again.kind && plan.from == again.from && plan.total == again.total);
  if (plan.total) FUZZ_CHECK(*plan.total >= 0 && *plan.total <= kBound);
  switch (plan.kind) {
    case AnswerPlan::Kind::NotSuccess:
      FUZZ_CHECK(!kalvora::IsSuccessStatus(head.status));
      break;
    case AnswerPlan::Kind::BadRange:
      FUZZ_CHECK(head.status == kalvora::kPartialContent && !plan.badRange.empty());
      break;
    case AnswerPlan::Kind::StartOver:
      // Only a partial answer to a resume, against a validator that was sent.
      FUZZ_CHECK(head.status == kalvora::kPartialContent && resumeFrom > 0);
      FUZZ_CHECK(!kalvora::IfRangeValidator(known).empty());
      break;
    case AnswerPlan::Kind::TooLarge:
      FUZZ_CHECK(kalvora::IsSuccessStatus(head.status));
      break;
    case AnswerPlan::Kind::Whole:
      FUZZ_CHECK(kalvora::IsSuccessStatus(head.status) && head.status != kalvora::kPartialContent);
      FUZZ_CHECK(plan.from == 0 && plan.total == head.contentLength);
      break;
    case AnswerPlan::Kind::Rest:
      // The bytes kept go on only for exactly the rest of a file of the size
      // known, in the version the note names.
      FUZZ_CHECK(head.status == kalvora::kPartialContent && resumeFrom > 0);
      FUZZ_CHECK(plan.from == resumeFrom && plan.total && *plan.total > resumeFrom);
      FUZZ_CHECK(!known.contentLength || *known.contentLength == *plan.total);
      if (!kalvora::IfRangeValidator(known).empty()) {
        FUZZ_CHECK(head.Header("etag").value_or("") == known.etag ||
                   head.Header("last-modified").value_or("") == known.lastModified);
      }
      break;
    case AnswerPlan::Kind::Complete:
      FUZZ_CHECK(head.status == kalvora::kRangeNotSatisfiable && resumeFrom > 0);
      FUZZ_CHECK(plan.total == resumeFrom && plan.from == resumeFrom);
      break;
  }
}

// A head that the reader took as final: what it hands on must be a real
// answer, and the plan for it must hold.
void CheckFinalHead(kalvora::HttpHeadReader& reader, bool checkLength,
                    const kalvora::ResumeNote& known) {
  FUZZ_CHECK(reader.Status() < 100 || reader.Status() >= 200);
  // Taken, a head has one length or none, and no coding but chunked.
  if (checkLength && reader.ContentLengthText()) FUZZ_CHECK(reader.ContentLength());
  if (reader.ContentLength()) FUZZ_CHECK(*reader.ContentLength() >= 0);
  kalvora::HttpResponseHead final;
  final.status = reader.Status();
  final.contentLength = reader.ContentLength();
  final.headers = reader.TakeHeaders();
  for (const auto& [name, value] : final.headers) {
    if (name == "transfer-encoding") FUZZ_CHECK(value.find("gzip") == std::string::npos);
  }
  CheckPlan(final, known.bytes, known);
}

// Hands the head to a reader line by line, as libcurl does.
void ReadHead(std::string_view head, bool checkLength, const kalvora::ResumeNote& known) {
  kalvora::HttpHeadReader reader(checkLength);
  bool refused = false;
  while (!head.empty()) {
    // A line as libcurl hands it over: up to and with its LF.
    const size_t end = head.find('\n');
    const std::string_view line =
        head.substr(0, end == std::string_view::npos ? head.size() : end + 1);
    head.remove_prefix(line.size());
    const kalvora::HttpHeadReader::Step step = reader.Take(line);
    // Once refused, a head stays refused.
    if (refused) FUZZ_CHECK(step == kalvora::HttpHeadReader::Step::Refused);
    if (step == kalvora::HttpHeadReader::Step::Refused) {
      FUZZ_CHECK(!reader.Refusal().empty());
      refused = true;
    } else if (step == kalvora::HttpHeadReader::Step::Final) {
      CheckFinalHead(reader, checkLength, known);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  if (nul == std::string_view::npos) return 0;
  const std::optional<kalvora::ResumeNote> note =
      kalvora::ParseResumeNote(std::string(input.substr(0, nul)));
  const kalvora::ResumeNote known = note.value_or(kalvora::ResumeNote());
  for (const bool checkLength : {true, false}) ReadHead(input.substr(nul + 1), checkLength, known);
  return 0;
}
