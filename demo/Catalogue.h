#pragma once
// The demo's music: a catalogue computed from the track's index alone, so
// every run and every test sees the same tracks without any data file.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "demo/TrackFile.h"

namespace kalvora::demo {

struct Track {
  TrackAudio audio;
  // UTF-8, as the page shows them: they may hold tags and entities.
  std::string artistHtml;
  std::string titleHtml;
  // The page wraps the artist in a link inside the bold tag.
  bool artistLink = false;
};

// "artist - title" with tags removed and the few entities the catalogue
// uses decoded: what a listener would read.
std::string plainName(const Track& track);

// What a text search compares: a track's plain name, and the text of a
// query (Windows-1251, in which a browser sends a letter the code page
// lacks as a numeric reference), both in one form, in lower case.
std::string nameKey(const Track& track);
std::string queryKey(std::string_view queryCp1251);

// A short track of the "short:N" form: 2 to 6 seconds.
Track shortTrack(size_t index);

class Catalogue {
 public:
  // `searchable` tracks answer text searches; track(i) exists for any i.
  explicit Catalogue(size_t searchable);

  size_t size() const { return searchable_; }
  Track track(size_t index) const;

  // Indexes of the searchable tracks whose plain name holds `needle` (a
  // queryKey). An empty needle matches every track. A few tracks whose
  // names Windows-1251 cannot write (the page carries them as references)
  // stand beside the catalogue, from kWorldTracksFrom on: text searches
  // find them, an empty one does not.
  std::vector<size_t> match(std::string_view needle) const;

  static constexpr size_t kWorldTracksFrom = size_t{1} << 30;

 private:
  size_t searchable_;
  std::vector<std::string> lowerNames_;  // Windows-1251, lower case
};

}  // namespace kalvora::demo
