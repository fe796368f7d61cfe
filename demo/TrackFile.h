#pragma once
// What a track's file is made of, and the file name that carries it. The
// name is self-describing so that any track a page shows (catalogue tracks
// and the made-up tracks of the special query forms alike) can be served
// without a lookup table; the server and user numbers are derived from it,
// so a URL with the wrong ones is not found.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kalvora::demo {

inline constexpr std::array<int, 10> kBitrates = {64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
inline constexpr int kToneCount = 8;
inline constexpr int kMaxSeconds = 36000;

struct TrackAudio {
  long id = 0;
  int kbps = 128;
  int seconds = 60;
  int tone = 0;
};

bool isValidBitrate(int kbps);

// "<id>_<kbps>k_<seconds>s_t<tone>"
std::string trackFileName(const TrackAudio& audio);
int trackServer(const TrackAudio& audio);
long trackUser(const TrackAudio& audio);

// The audio of /cs<server>/u<user>/audio/<name>.mp3, when all three agree.
std::optional<TrackAudio> parseTrackFile(long server, long user, std::string_view name);

}  // namespace kalvora::demo
