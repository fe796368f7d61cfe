#pragma once
// What the head of a download's answer leads to: the whole file, the rest
// of it after the bytes kept, the bytes kept as the whole file, or nothing
// to keep. Decided from the head and the earlier attempt's note alone, so
// the rules for a hostile or confused server sit in one place.
#include <cstdint>
#include <optional>
#include <string>

#include "base/Music.h"
#include "download/core/ResumeNote.h"
#include "net/HttpTransfer.h"

namespace kalvora {

struct AnswerPlan {
  enum class Kind {
    NotSuccess,  // an error page or a redirect: nothing of it is kept
    BadRange,    // a 206 that is not exactly the rest of the file
    StartOver,   // a 206 of another version of the file: ask for all of it
    TooLarge,    // the file is larger than a track may be
    Whole,       // the whole file: the part file starts over
    Rest,        // the rest of the file, after the bytes kept
    Complete,    // a 416 saying the bytes kept are the whole file
  };
  Kind kind = Kind::NotSuccess;
  int64_t from = 0;              // where in the file the body begins
  std::optional<int64_t> total;  // the whole file's size when known
  std::string badRange;          // with BadRange: what the server said
};

// The validator an If-Range may carry: a strong ETag, else the date; empty
// when the note knows neither.
std::string IfRangeValidator(const ResumeNote& known);

// `resumeFrom` is how many bytes were asked to be skipped (0: none asked);
// `known` what an earlier attempt learnt of the file (its validators and
// size); `maxBytes` the largest file taken.
AnswerPlan PlanAnswer(const HttpResponseHead& head, int64_t resumeFrom, const ResumeNote& known,
                      int64_t maxBytes = kMaxTrackBytes);

}  // namespace kalvora
