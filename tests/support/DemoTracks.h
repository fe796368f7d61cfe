#pragma once
// The tracks a search on the demo service finds, read from its pages the way
// a test needs them: file URL, duration, and the bitrate the file was made at.
#include <cstdint>
#include <string>
#include <vector>

namespace kalvora::test {

class DemoService;

struct DemoTrack {
  std::string url;
  int32_t length = 0;  // seconds
  int32_t kbps = 0;    // from the file name
};

// The first `count` tracks found for `query` (sent as is), fetched page by
// page with the demo account's cookie. Throws when the pages hold fewer.
std::vector<DemoTrack> demoTracks(const DemoService& service, const std::string& query, int count);

}  // namespace kalvora::test
