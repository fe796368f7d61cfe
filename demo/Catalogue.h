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

// A short track of the "short:N" form: 2 to 6 seconds.
Track shortTrack(size_t index);

class Catalogue {
 public:
  // `searchable` tracks answer text searches; track(i) exists for any i.
  explicit Catalogue(size_t searchable);

  size_t size() const { return searchable_; }
  Track track(size_t index) const;

  // Indexes of the searchable tracks whose plain name holds `needle`
  // (Windows-1251, compared without regard to case). An empty needle
  // matches every track.
  std::vector<size_t> match(std::string_view needleCp1251) const;

 private:
  size_t searchable_;
  std::vector<std::string> lowerNames_;  // Windows-1251, lower case
};

}  // namespace kalvora::demo
