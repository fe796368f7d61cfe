/*
 * Computes a made-up music catalogue from track indexes and searches it by name. A track is not
 * stored: its index is hashed, and the bits pick its artist, title, length and bitrate, so one
 * index gives the same track on every call. Only the search keys are kept, built once by the
 * constructor; match looks for a needle in them and returns indexes, which track turns back into
 * full tracks. A few fixed tracks with letters outside Windows-1251 sit at indexes of their own
 * and are searched separately.
 */
#include "demo/Catalogue.h"

#include <array>
#include <cstdint>

#include "demo/Cp1251.h"

namespace kalvora::demo {
namespace {

// Names are made up. Some carry the entities and tags that a real page
// has, so that the program's clean-up of names is exercised.
constexpr std::array<std::string_view, 24> kArtists = {
    "Northern Lights", "Paper Planes",   "Silver Harbour", "Midnight Tram", "Velvet Signal",
    "The Lanterns",    "Cold Coast",     "Amber Room",     "Glass Garden",  "Rock &amp; Roll Union",
    "Static Bloom",    "Low Tide",       "Кино",           "Белые ночи",    "Северный ветер",
    "Городские огни",  "Тихий омут",     "Ночной трамвай", "Синяя птица",   "Летний дождь",
    "Мост &amp; Река", "Кинотеатр Заря", "Звёздный путь",  "Quiet Engines",
};

constexpr std::array<std::string_view, 28> kTitles = {
    "Summer Rain",       "Don&#39;t Look Back",
    "Electric Dreams",   "Open Road",
    "Neon Nights",       "Falling Slowly",
    "River Song",        "Paper Moon",
    "Last Train Home",   "Golden Hour",
    "Winter&#39;s Tale", "Broken Clocks",
    "Morning Light",     "Echoes",
    "Последний трамвай", "Город спит",
    "Осенний вальс",     "Тёплый ветер",
    "Над рекой",         "Белая дорога",
    "Ночь без сна",      "Утренний свет",
    "Дождь в июле",      "Старый двор",
    "Огни вокзала",      "Песня о море",
    "Кино без звука",    "Я &amp; ты",
};

// Letters Windows-1251 lacks, as a page in it must write them.
struct WorldTrack {
  std::string_view artist;
  std::string_view title;
  int seconds;
};
constexpr std::array<WorldTrack, 3> kWorldTracks = {{
    {"Bj&#246;rk", "J&#243;ga", 305},
    {"Sigur R&#243;s", "Hopp&#237;polla", 271},
    {"&#321;&#243;d&#378; Express", "Noc &#380;ycia", 198},
}};

constexpr std::array<std::string_view, 4> kTitleTails = {" <i>(live)</i>", " (remix)",
                                                         " <em>(acoustic)</em>", " (radio edit)"};

// Neighbouring indexes come out as unrelated 64-bit values. Without the added constant, index 0
// would pass through the shifts and multiplications as 0.
std::uint64_t splitmix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Makes a single pass and does not read its own output again, so "&amp;lt;" becomes "&lt;" and not
// "<". Near the end of the text substr returns what is left, so a cut-off "&am" matches nothing
// and is copied as it stands.
std::string decodeEntities(std::string_view text) {
  struct Entity {
    std::string_view name;
    std::string_view value;
  };
  constexpr std::array<Entity, 5> kEntities = {
      {{"&amp;", "&"}, {"&#39;", "'"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& entity : kEntities) {
      if (text.substr(i, entity.name.size()) == entity.name) {
        out += entity.value;
        i += entity.name.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out.push_back(text[i++]);
  }
  return out;
}

// A '>' outside a tag is kept, while a '<' that is never closed drops the rest of the text.
std::string stripTags(std::string_view text) {
  std::string out;
  bool inTag = false;
  for (const char ch : text) {
    if (ch == '<') {
      inTag = true;
    } else if (ch == '>' && inTag) {
      inTag = false;
    } else if (!inTag) {
      out.push_back(ch);
    }
  }
  return out;
}

}  // namespace

// Tags go before entities are decoded; the other way round, a '<' that came from "&lt;" would be
// taken for the start of a tag.
std::string plainName(const Track& track) {
  return decodeNumericReferences(
      decodeEntities(stripTags(track.artistHtml + " - " + track.titleHtml)));
}

std::string nameKey(const Track& track) { return lowerCp1251(utf8ToCp1251Form(plainName(track))); }

// Ends in the same two steps as nameKey, so that match can compare the keys byte by byte; a change
// to one needs the same change in the other.
std::string queryKey(std::string_view queryCp1251) {
  return lowerCp1251(utf8ToCp1251Form(decodeNumericReferences(cp1251ToUtf8(queryCp1251))));
}

// Lengths run from 2 to 6 s by index: index 7 gives 2 + 7 % 5 = 4 s, id 900007 and a title ending
// in 8.
Track shortTrack(size_t index) {
  Track track;
  track.audio.id = 900000 + static_cast<long>(index);
  track.audio.seconds = 2 + static_cast<int>(index % 5);
  track.audio.kbps = 128;
  track.audio.tone = static_cast<int>(index % kToneCount);
  track.artistHtml = "Signal Lab";
  track.titleHtml = "Короткий тон " + std::to_string(index + 1);
  return track;
}

Catalogue::Catalogue(size_t searchable) : searchable_(searchable) {
  lowerNames_.reserve(searchable);
  for (size_t i = 0; i < searchable; ++i) {
    // The position in lowerNames_ is the track's index, and match returns it as such.
    lowerNames_.push_back(nameKey(track(i)));
  }
}

Track Catalogue::track(size_t index) const {
  Track track;
  // These ids start at 950001, clear of ordinary ids (10001 + index) while those indexes stay
  // below 889999.
  if (index >= kWorldTracksFrom && index - kWorldTracksFrom < kWorldTracks.size()) {
    const WorldTrack& world = kWorldTracks[index - kWorldTracksFrom];
    track.audio.id = 950001 + static_cast<long>(index - kWorldTracksFrom);
    track.audio.seconds = world.seconds;
    track.audio.kbps = 192;
    track.audio.tone = static_cast<int>((index - kWorldTracksFrom) % kToneCount);
    track.artistHtml = world.artist;
    track.titleHtml = world.title;
    return track;
  }
  const std::uint64_t h = splitmix(index);
  track.audio.id = 10001 + static_cast<long>(index);
  // The remainder is 0 to 340, so lengths run from 60 to 400 s.
  track.audio.seconds = 60 + static_cast<int>((h >> 8) % 341);
  track.audio.kbps = kBitrates[(h >> 20) % kBitrates.size()];
  track.audio.tone = static_cast<int>((h >> 28) % kToneCount);
  track.artistHtml = kArtists[(h >> 32) % kArtists.size()];
  track.titleHtml = kTitles[(h >> 40) % kTitles.size()];
  // About one title in seven gets a tail; the tags in it are stripped again for the search key.
  if ((h >> 48) % 7 == 0) track.titleHtml += kTitleTails[(h >> 52) % kTitleTails.size()];
  track.artistLink = (h >> 56) % 4 == 0;
  return track;
}

// The needle must already be in the form queryKey gives.
std::vector<size_t> Catalogue::match(std::string_view needle) const {
  std::vector<size_t> found;
  for (size_t i = 0; i < lowerNames_.size(); ++i) {
    if (lowerNames_[i].find(needle) != std::string::npos) found.push_back(i);
  }
  // An empty needle is found in every key, so it lists all the ordinary tracks and leaves out the
  // fixed ones.
  if (needle.empty()) return found;
  for (size_t k = 0; k < kWorldTracks.size(); ++k) {
    if (nameKey(track(kWorldTracksFrom + k)).find(needle) != std::string::npos) {
      found.push_back(kWorldTracksFrom + k);
    }
  }
  return found;
}

}  // namespace kalvora::demo
