#include "search/core/MusicListParser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#include "base/ConversionErrors.h"
#include "base/Utf8.h"
#include "net/ConnectionSettings.h"
#include "search/core/PageText.h"

namespace kalvora {
namespace {

constexpr std::string_view kNamePair = "\">";
constexpr std::string_view kArtistEnd = "</b>";
constexpr std::string_view kTitleEnd = "</span> <small class=\"fl_l\">";

// Every line of a page is looked through for both markers; the C library's
// substring search is several times faster at it than std::string::find.
bool Contains(std::string_view line, std::string_view marker) {
#ifdef __GLIBC__
  return memmem(line.data(), line.size(), marker.data(), marker.size()) != nullptr;
#else
  return line.find(marker) != std::string_view::npos;
#endif
}

// The durations taken so far in the search, for the duplicate check: with up
// to 1000 tracks taken, scanning the slots for each new track costs more than
// the rest of the page. A bitmap covers the durations a track can have; the
// slot scan answers for any other value.
class TakenLengths {
 public:
  explicit TakenLengths(const ProgramState& state) : state_(state) {
    for (int32_t i = 0; i < state.MusicCount; ++i)
      Add(state.MusicTable[static_cast<size_t>(i)].Length);
  }
  bool Has(int32_t length) const {
    if (length < 0 || length >= kRange) return isLengthExists(state_, length);
    return (bits_[static_cast<size_t>(length) / 64] >> (length % 64) & 1) != 0;
  }
  void Add(int32_t length) {
    if (length >= 0 && length < kRange)
      bits_[static_cast<size_t>(length) / 64] |= uint64_t{1} << (length % 64);
  }

 private:
  static constexpr int32_t kRange = 1 << 16;
  const ProgramState& state_;
  std::vector<uint64_t> bits_ = std::vector<uint64_t>(kRange / 64);
};

// "Artist - Title" of a name line, tags and entities removed.
std::string NameOf(std::string_view line) {
  const std::string artist = ExtractBetween(line, kNamePair, kArtistEnd);
  size_t titleStart = 0;
  const size_t first = line.find(kNamePair);
  const size_t second = first == std::string_view::npos ? first : line.find(kNamePair, first + 1);
  if (second != std::string_view::npos) {
    titleStart = second + kNamePair.size();
  } else if (!line.empty()) {
    // Without a second pair the title starts at the line's second character;
    // a stray byte counts as one.
    const size_t lead = Utf8LeadLength(static_cast<unsigned char>(line[0]));
    titleStart = std::min(line.size(), std::max<size_t>(1, lead));
  }
  const size_t titleEnd = line.find(kTitleEnd, titleStart);
  const std::string_view title = titleEnd == std::string_view::npos
                                     ? std::string_view()
                                     : line.substr(titleStart, titleEnd - titleStart);
  return DecodeEntities(StripTags(artist + " - " + std::string(title)));
}

// The digits of the total when `line` announces one: the marker followed by
// one or more digits and ")". A title may hold the marker text too ("... (live)"):
// such a line is an ordinary one.
std::optional<std::string_view> TotalDigits(std::string_view line) {
  const std::string_view marker = kTotalMarker;
  for (size_t at = line.find(marker); at != std::string_view::npos;
       at = line.find(marker, at + 1)) {
    const size_t first = at + marker.size();
    size_t end = first;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
    if (end > first && end < line.size() && line[end] == ')')
      return line.substr(first, end - first);
  }
  return std::nullopt;
}

// The announced total as a number. Digits beyond what the total can hold
// still announce a total, only one too large to page through: it counts as
// the largest the total holds, and the `range` setting bounds the pages as
// it does for any large total.
int32_t TotalOf(std::string_view digits) {
  constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
  int64_t value = 0;
  for (const char digit : digits) {
    value = value * 10 + (digit - '0');
    if (value > kLargest) return kLargest;
  }
  return static_cast<int32_t>(value);
}

std::string FileUrlOf(const std::string& args, const std::string& fileHostPattern) {
  std::string file = NthField(args, 4, ",");
  std::erase(file, '\'');
  return "http://" + FileHostFor(fileHostPattern, NthField(args, 2, ",")) + "/u" +
         NthField(args, 3, ",") + "/audio/" + file + ".mp3";
}

}  // namespace

bool isLengthExists(const ProgramState& state, int32_t length) {
  for (int32_t i = 0; i < state.MusicCount; ++i) {
    if (state.MusicTable[static_cast<size_t>(i)].Length == length) return true;
  }
  return false;
}

void ParsMusicList(const std::vector<std::string>& lines, ProgramState& state, bool killByLength,
                   const std::string& fileHostPattern) {
  std::optional<TakenLengths> taken;
  if (killByLength) taken.emplace(state);
  const size_t count = lines.size();
  for (size_t i = 0; i < count; ++i) {
    const std::string& line = lines[i];
    if (Contains(line, kTrackMarker) && state.MusicCount < kMusicTableSlots) {
      const std::string args = ExtractBetween(line, kTrackMarker, kTrackEndMarker);
      const int32_t length = StrToInt(NthField(args, 5, ","));
      if (taken && taken->Has(length)) continue;
      TMusic& slot = state.MusicTable[static_cast<size_t>(state.MusicCount)];
      slot.Length = length;
      if (i + 3 >= count) throw ListIndexError(static_cast<int64_t>(i + 3));
      slot.Name = NameOf(lines[i + 3]);
      slot.Url = FileUrlOf(args, fileHostPattern);
      ++state.MusicCount;
      if (taken) taken->Add(length);
    }
    if (Contains(line, kTotalMarker)) {
      if (const auto digits = TotalDigits(line)) state.TotalMusicCount = TotalOf(*digits);
    }
  }
}

}  // namespace kalvora
