/*
 * Logs in once, then reads search pages in steps of 100 and turns their operate(...) calls into
 * track URLs until enough are found.
 */
#include "tests/support/DemoTracks.h"

#include <regex>
#include <stdexcept>

#include "tests/support/DemoService.h"
#include "tests/support/PlainHttp.h"

namespace kalvora::test {

std::vector<DemoTrack> demoTracks(const DemoService& service, const std::string& query, int count) {
  // For operate(12,3,45,'ab_192k_x',240) the groups give server 3, user folder 45, name ab_192k_x,
  // 192 kbps and 240 seconds; the URL ends in /cs3/u45/audio/ab_192k_x.mp3.
  static const std::regex operate(R"(operate\((\d+),(\d+),(\d+),'([^']*_(\d+)k_[^']*)',(\d+)\))");
  const std::string cookie = service.logInCookie();
  std::string pattern = service.fileHostPattern();
  const std::string slot = "{server}";
  const size_t at = pattern.find(slot);
  std::vector<DemoTrack> tracks;
  for (int offset = 0; static_cast<int>(tracks.size()) < count; offset += 100) {
    const HttpReply page = httpGet(
        service.url("/gsearch.php?section=audio&q=" + query + "&offset=" + std::to_string(offset)),
        cookie);
    const size_t before = tracks.size();
    for (std::sregex_iterator it(page.body.begin(), page.body.end(), operate), end;
         it != end && static_cast<int>(tracks.size()) < count; ++it) {
      const std::smatch& m = *it;
      std::string host = pattern;
      host.replace(at, slot.size(), m[2].str());
      tracks.push_back({"http://" + host + "/u" + m[3].str() + "/audio/" + m[4].str() + ".mp3",
                        std::stoi(m[6].str()), std::stoi(m[5].str())});
    }
    // A page that adds nothing ends the search; without this check the loop would ask for further
    // offsets forever.
    if (tracks.size() == before)
      throw std::runtime_error("the service found fewer tracks for " + query);
  }
  return tracks;
}

}  // namespace kalvora::test
