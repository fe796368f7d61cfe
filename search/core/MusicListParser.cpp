#include "search/core/MusicListParser.h"

#include <string_view>

#include "search/core/ConnectionSettings.h"
#include "search/core/ConversionErrors.h"
#include "search/core/PageText.h"

namespace kalvora {
namespace {

constexpr std::string_view kNamePair = "\">";
constexpr std::string_view kArtistEnd = "</b>";
constexpr std::string_view kTitleEnd = "</span> <small class=\"fl_l\">";

size_t Utf8CharLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// "Artist - Title" of a name line, tags and entities removed.
std::string NameOf(std::string_view line) {
  const std::string artist = ExtractBetween(line, kNamePair, kArtistEnd);
  size_t titleStart = 0;
  const size_t first = line.find(kNamePair);
  const size_t second = first == std::string_view::npos ? first : line.find(kNamePair, first + 1);
  if (second != std::string_view::npos) {
    titleStart = second + kNamePair.size();
  } else if (!line.empty()) {
    // Without a second pair the title starts at the line's second character.
    titleStart = std::min(line.size(), Utf8CharLength(static_cast<unsigned char>(line[0])));
  }
  const size_t titleEnd = line.find(kTitleEnd, titleStart);
  const std::string_view title =
      titleEnd == std::string_view::npos ? std::string_view() : line.substr(titleStart, titleEnd - titleStart);
  return RemoveEntities(StripTags(artist + " - " + std::string(title)));
}

std::string FileUrlOf(const std::string& args, const std::string& fileHostPattern) {
  std::string file = NthField(args, 4, ",");
  std::erase(file, '\'');
  return "http://" + FileHostFor(fileHostPattern, NthField(args, 2, ",")) + "/u" + NthField(args, 3, ",") +
         "/audio/" + file + ".mp3";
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
  const size_t count = lines.size();
  for (size_t i = 0; i < count; ++i) {
    const std::string& line = lines[i];
    if (line.find(kTrackMarker) != std::string::npos && state.MusicCount < kMusicTableSlots) {
      const std::string args = ExtractBetween(line, kTrackMarker, kTrackEndMarker);
      const int32_t length = StrToInt(NthField(args, 5, ","));
      if (killByLength && isLengthExists(state, length)) continue;
      TMusic& slot = state.MusicTable[static_cast<size_t>(state.MusicCount)];
      slot.Length = length;
      if (i + 3 >= count) throw ListIndexError(static_cast<int64_t>(i + 3));
      slot.Name = NameOf(lines[i + 3]);
      slot.Url = FileUrlOf(args, fileHostPattern);
      ++state.MusicCount;
    }
    if (line.find(kTotalMarker) != std::string::npos) {
      state.TotalMusicCount = StrToInt(ExtractBetween(line, kTotalMarker, ")"));
    }
  }
}

}  // namespace kalvora
