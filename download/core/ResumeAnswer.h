#pragma once
// What the head of a download's answer leads to: the whole file, the rest
// of it after the bytes kept, or nothing to keep. Decided from the head
// alone, so the rules for a hostile or confused server sit in one place.
#include <cstdint>
#include <optional>
#include <string>

#include "net/HttpTransfer.h"

namespace kalvora {

struct AnswerPlan {
  enum class Kind {
    NotSuccess,  // an error page or a redirect: nothing of it is kept
    BadRange,    // a 206 that is not exactly the rest of the file
    Whole,       // the whole file: the part file starts over
    Rest,        // the rest of the file, after the bytes kept
  };
  Kind kind = Kind::NotSuccess;
  int64_t from = 0;              // where in the file the body begins
  std::optional<int64_t> total;  // the whole file's size when known
  std::string badRange;          // with BadRange: what the server said
};

// `resumeFrom` is how many bytes were asked to be skipped (0: none asked);
// `knownLength` the whole file's size as an earlier attempt learnt it.
AnswerPlan PlanAnswer(const HttpResponseHead& head, int64_t resumeFrom,
                      const std::optional<int64_t>& knownLength);

}  // namespace kalvora
