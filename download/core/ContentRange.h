#pragma once
// The Content-Range header of a partial answer, read strictly: a resumed
// download continues only when the server says exactly which bytes follow.
#include <cstdint>
#include <optional>
#include <string_view>

namespace kalvora {

struct ContentRange {
  int64_t first = 0;  // first byte of the body in the file
  int64_t last = 0;   // last byte of the body in the file
  int64_t total = 0;  // the whole file's size
};

// "bytes first-last/total" with first <= last < total, plain decimal
// numbers and nothing else; nullopt otherwise ("*" for the size included).
std::optional<ContentRange> ParseContentRange(std::string_view value);

// The whole file's size in the "bytes */total" of an answer that refuses a
// range; nullopt for anything else.
std::optional<int64_t> ParseUnsatisfiedRange(std::string_view value);

}  // namespace kalvora
