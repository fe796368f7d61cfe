/*
 * Runs a search whose query can also carry instructions, such as "n:5/dur:60,70/north". readTerms
 * splits it at slashes, collects the modifiers in a Terms and joins the rest back into the search
 * text. pickTracks then selects tracks, applyAudioTerms overwrites their durations and bitrate,
 * and runSearch adds the total and where it is shown. A malformed modifier is no error: it becomes
 * part of the text.
 */
#include "demo/SearchQuery.h"

#include <charconv>
#include <optional>
#include <utility>

#include "demo/Cp1251.h"

namespace kalvora::demo {
namespace {

// Gives no value for empty text, trailing characters, negative numbers, overflow or anything above
// max. Leading zeros are accepted, so "007" is 7.
std::optional<long> wholeNumber(std::string_view text, long max) {
  long value = 0;
  if (text.empty()) return std::nullopt;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size() || value < 0 || value > max) {
    return std::nullopt;
  }
  return value;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  // substr shortens to what is there, so a text shorter than the prefix just compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

// What the modifiers of one query add up to; an empty optional means the term was absent. A
// repeated term replaces the earlier value, except dup, whose pairs collect in query order.
struct Terms {
  std::string text;
  std::optional<long> first;       // n:N
  std::optional<long> shortCount;  // short:N
  std::optional<std::string> total;
  bool noTotal = false;
  bool totalInline = false;
  bool distinct = false;
  std::vector<long> durations;
  std::vector<std::pair<long, long>> dups;
  std::optional<int> kbps;
};

// "dup:TO=FROM": track TO gets track FROM's duration.
bool readDup(std::string_view pair, Terms& terms) {
  // The split is at the first "=", so "3=1=2" fails on "1=2". Both numbers are positions in the
  // picked list, counted from 0.
  const size_t eq = pair.find('=');
  if (eq == std::string_view::npos) return false;
  const auto to = wholeNumber(pair.substr(0, eq), static_cast<long>(kMaxListed));
  const auto from = wholeNumber(pair.substr(eq + 1), static_cast<long>(kMaxListed));
  if (!to || !from) return false;
  terms.dups.emplace_back(*to, *from);
  return true;
}

// "dur:S,S,...": the first tracks' durations in seconds, in order.
bool readDurations(std::string_view rest, Terms& terms) {
  // Filled aside and moved over only when the whole list is good, so a refused term leaves earlier
  // durations untouched.
  std::vector<long> list;
  while (true) {
    const size_t comma = rest.find(',');
    // Without a further comma the count is npos and substr takes all that remains. An empty entry,
    // as in "60,,90" or after a final comma, refuses the whole term.
    const auto seconds = wholeNumber(rest.substr(0, comma), kMaxSeconds);
    if (!seconds) return false;
    list.push_back(*seconds);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  terms.durations = std::move(list);
  return true;
}

// One term, if it is a modifier; false leaves it to the text.
bool readModifier(std::string_view term, Terms& terms) {
  if (startsWith(term, "n:")) {
    const auto n = wholeNumber(term.substr(2), static_cast<long>(kMaxListed));
    if (!n) return false;
    terms.first = n;
  } else if (startsWith(term, "short:")) {
    const auto n = wholeNumber(term.substr(6), static_cast<long>(kMaxListed));
    if (!n) return false;
    terms.shortCount = n;
  } else if (startsWith(term, "total:")) {
    const auto n = wholeNumber(term.substr(6), 999999999L);
    if (!n) return false;
    // Written back from the number, so "total:007" shows as 7.
    terms.total = std::to_string(*n);
  } else if (term == "nototal") {
    terms.noTotal = true;
  } else if (term == "total-inline") {
    terms.totalInline = true;
  } else if (term == "distinct") {
    terms.distinct = true;
  } else if (startsWith(term, "dup:")) {
    return readDup(term.substr(4), terms);
  } else if (startsWith(term, "dur:")) {
    return readDurations(term.substr(4), terms);
  } else if (startsWith(term, "kbps:")) {
    const auto kbps = wholeNumber(term.substr(5), 320);
    if (!kbps || !isValidBitrate(static_cast<int>(*kbps))) return false;
    terms.kbps = static_cast<int>(*kbps);
  } else {
    return false;
  }
  return true;
}

Terms readTerms(std::string_view query) {
  Terms terms;
  std::vector<std::string_view> textParts;
  while (true) {
    const size_t slash = query.find('/');
    const std::string_view term = query.substr(0, slash);
    // Modifiers may stand anywhere: "AC/n:3/DC" sets n to 3 and leaves the text "AC/DC". An empty
    // query yields a single empty part and so an empty text.
    if (!readModifier(term, terms)) textParts.push_back(term);
    if (slash == std::string_view::npos) break;
    query.remove_prefix(slash + 1);
  }
  // Text that happens to contain "/" ("AC/DC") comes back whole.
  for (size_t i = 0; i < textParts.size(); ++i) {
    // The slash depends on position, not content, so empty parts survive and "a//b" comes back
    // unchanged.
    if (i > 0) terms.text += '/';
    terms.text += textParts[i];
  }
  return terms;
}

bool nameHolds(const Track& track, const std::string& needle) {
  // The needle must already have been through queryKey, since it is compared with the track's key
  // and not its raw name.
  return nameKey(track).find(needle) != std::string::npos;
}

// The tracks the terms pick: the first n of the catalogue (or of the short
// tracks) holding the text, else every match of the text.
std::vector<Track> pickTracks(const Catalogue& catalogue, const Terms& terms) {
  std::vector<Track> tracks;
  if (terms.first || terms.shortCount) {
    const std::string needle = queryKey(terms.text);
    // n wins when both are given. The count is how many tracks are looked at, not how many are
    // returned: "n:10/north" may give fewer than ten.
    const long count = terms.first ? *terms.first : *terms.shortCount;
    for (long i = 0; i < count; ++i) {
      Track track = terms.first ? catalogue.track(static_cast<size_t>(i))
                                : shortTrack(static_cast<size_t>(i));
      if (needle.empty() || nameHolds(track, needle)) tracks.push_back(std::move(track));
    }
  } else {
    for (const size_t index : catalogue.match(queryKey(terms.text))) {
      tracks.push_back(catalogue.track(index));
    }
  }
  return tracks;
}

// The durations and bitrate the terms set.
void applyAudioTerms(const Terms& terms, std::vector<Track>& tracks) {
  // The order of these steps matters, as later ones overwrite earlier ones. With three tracks,
  // "distinct/dur:200/dup:2=0" goes from 60, 61, 62 to 200, 61, 62 and ends as 200, 61, 200,
  // however the terms are ordered in the query.
  if (terms.distinct) {
    for (size_t i = 0; i < tracks.size(); ++i) tracks[i].audio.seconds = 60 + static_cast<int>(i);
  }
  for (size_t i = 0; i < terms.durations.size() && i < tracks.size(); ++i) {
    tracks[i].audio.seconds = static_cast<int>(terms.durations[i]);
  }
  // Pairs apply one after another, so "dup:1=0/dup:2=1" hands track 0's duration to both. A pair
  // pointing past the end of the list is ignored.
  for (const auto& [to, from] : terms.dups) {
    const auto toIndex = static_cast<size_t>(to);
    const auto fromIndex = static_cast<size_t>(from);
    if (toIndex < tracks.size() && fromIndex < tracks.size()) {
      tracks[toIndex].audio.seconds = tracks[fromIndex].audio.seconds;
    }
  }
  if (terms.kbps) {
    for (auto& track : tracks) track.audio.kbps = *terms.kbps;
  }
}

}  // namespace

SearchResult runSearch(const Catalogue& catalogue, std::string_view query) {
  const Terms terms = readTerms(query);
  SearchResult result;
  // The query is kept whole, modifiers included, because the search page shows it again in its
  // input box.
  result.query = query;
  result.tracks = pickTracks(catalogue, terms);
  applyAudioTerms(terms, result.tracks);
  // A given total is used even when it differs from the number of tracks found.
  result.total = terms.total ? *terms.total : std::to_string(result.tracks.size());
  // nototal takes precedence over total-inline when a query has both.
  result.placement = terms.noTotal       ? TotalPlacement::None
                     : terms.totalInline ? TotalPlacement::OnMarkerLine
                                         : TotalPlacement::OwnLine;
  return result;
}

}  // namespace kalvora::demo
