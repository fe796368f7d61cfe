// The text functions that cut result pages and build the query. Run with a
// time limit: every one of them must stay linear, so the input may be tiled
// into a long text where a quadratic pass takes seconds instead of
// microseconds.
//
// Layout: byte 0 holds the tiling flag and EncodeQuery's digit count; byte 1
// the length of the start marker and byte 2 that of the end marker, both
// taken from the front of the rest; what follows is the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/TextCodec.h"
#include "fuzz/FuzzCheck.h"
#include "search/core/PageText.h"
#include "search/core/QueryEncoding.h"

namespace {

// Long enough that a pass per character costs far beyond the time limit.
constexpr size_t kTiledSize = 256 * 1024;

std::string_view Take(std::string_view& rest, size_t count) {
  const std::string_view part = rest.substr(0, std::min(count, rest.size()));
  rest.remove_prefix(part.size());
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const bool tile = (data[0] & 1) != 0;
  const int digits = (data[0] >> 1) % 4;
  std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::string_view startMarker = Take(rest, data[1] % 16);
  const std::string_view endMarker = Take(rest, data[2] % 16);

  std::string text(rest);
  if (tile && !rest.empty()) {
    while (text.size() < kTiledSize) text += rest;
  }

  const std::string between = kalvora::ExtractBetween(text, startMarker, endMarker);
  FUZZ_CHECK(text.find(between) != std::string::npos);

  const std::string stripped = kalvora::StripTags(text);
  FUZZ_CHECK(stripped.size() <= text.size());
  FUZZ_CHECK(stripped.find('<') == std::string::npos);

  // The shortest reference ("&lt;", "&#9;") takes four bytes and no
  // character takes more than three of them in UTF-8 but those past
  // U+FFFF, whose references are longer still: decoding never grows a text.
  const std::string plain = kalvora::DecodeEntities(text);
  FUZZ_CHECK(plain.size() <= text.size());
  if (text.find('&') == std::string::npos) FUZZ_CHECK(plain == text);
  // Only whole references are replaced, and by whole characters.
  if (kalvora::IsValidUtf8(text)) FUZZ_CHECK(kalvora::IsValidUtf8(plain));
  FUZZ_CHECK(std::count(plain.begin(), plain.end(), '&') <=
             std::count(text.begin(), text.end(), '&'));

  // The separator is the service's own (" ") or one the fuzzer picks.
  const std::string_view separator = startMarker.empty() ? std::string_view(" ") : startMarker;
  const std::string query = kalvora::EncodeQuery(text, digits, separator);
  FUZZ_CHECK(text.empty() == query.empty());
  FUZZ_CHECK(query.empty() || query.front() == '%');
  return 0;
}
