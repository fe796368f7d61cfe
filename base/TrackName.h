#pragma once
// A track's name as the list shows it, "artist - title", in its two parts.
#include <string_view>

namespace kalvora {

struct TrackNameParts {
  std::string_view artist;  // empty when the name has no " - "
  std::string_view title;
};

// Split at the first " - ": an artist's name seldom holds one, a title
// often does ("Live - 1999"). A name without one is all title.
constexpr TrackNameParts SplitTrackName(std::string_view name) {
  constexpr std::string_view kSeparator = " - ";
  const size_t at = name.find(kSeparator);
  if (at == std::string_view::npos) return {{}, name};
  return {name.substr(0, at), name.substr(at + kSeparator.size())};
}

}  // namespace kalvora
