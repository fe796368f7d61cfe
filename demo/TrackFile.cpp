/*
 * Turns a track's audio parameters into a file name and back, and hashes that name into server and
 * user numbers. parseTrackFile rebuilds the name and both numbers from what it read and compares
 * them, so a change to the name's format must be made in the parser too.
 */
#include "demo/TrackFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace kalvora::demo {
namespace {

std::uint32_t fnv1a(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (const char ch : text) {
    // The cast keeps bytes above 127 from being sign-extended into the upper bits of the hash.
    hash ^= static_cast<unsigned char>(ch);
    hash *= 16777619u;
  }
  return hash;
}

// Reads a decimal number that ends at `end` (a character that must follow
// it) and moves `text` past both.
template <typename T>
bool takeNumber(std::string_view& text, char end, T& out) {
  // An end of '\0' means the number runs to the end of the text. On failure the text is not moved,
  // though out may already be written.
  const size_t pos = end == '\0' ? text.size() : text.find(end);
  if (pos == std::string_view::npos || pos == 0) return false;
  const char* first = text.data();
  const char* last = text.data() + pos;
  const auto [ptr, ec] = std::from_chars(first, last, out);
  if (ec != std::errc() || ptr != last) return false;
  text.remove_prefix(end == '\0' ? pos : pos + 1);
  return true;
}

}  // namespace

bool isValidBitrate(int kbps) {
  return std::find(kBitrates.begin(), kBitrates.end(), kbps) != kBitrates.end();
}

std::string trackFileName(const TrackAudio& audio) {
  return std::to_string(audio.id) + "_" + std::to_string(audio.kbps) + "k_" +
         std::to_string(audio.seconds) + "s_t" + std::to_string(audio.tone);
}

int trackServer(const TrackAudio& audio) {
  // The result lies in 1 to 9.
  return 1 + static_cast<int>(fnv1a(trackFileName(audio)) % 9u);
}

long trackUser(const TrackAudio& audio) {
  // Drops the low 8 bits of the hash, then maps the rest to 10000 to 99999.
  return 10000 + static_cast<long>((fnv1a(trackFileName(audio)) >> 8) % 90000u);
}

std::optional<TrackAudio> parseTrackFile(long server, long user, std::string_view name) {
  TrackAudio audio;
  std::string_view rest = name;
  // "7_128k_60s_t0" is eaten from the left: 7 and "_", 128 and "k", "_", 60 and "s", "_t", then 0
  // to the end.
  if (!takeNumber(rest, '_', audio.id)) return std::nullopt;
  if (!takeNumber(rest, 'k', audio.kbps) || rest.substr(0, 1) != "_") return std::nullopt;
  rest.remove_prefix(1);
  if (!takeNumber(rest, 's', audio.seconds) || rest.substr(0, 2) != "_t") return std::nullopt;
  rest.remove_prefix(2);
  if (!takeNumber(rest, '\0', audio.tone)) return std::nullopt;
  // takeNumber lets a minus sign through, so the lower bounds are needed here.
  if (audio.id < 0 || !isValidBitrate(audio.kbps) || audio.seconds < 0 ||
      audio.seconds > kMaxSeconds || audio.tone < 0 || audio.tone >= kToneCount) {
    return std::nullopt;
  }
  // Only the canonical spelling is a file; "007_..." is not "7_...".
  if (trackFileName(audio) != name) return std::nullopt;
  if (trackServer(audio) != server || trackUser(audio) != user) return std::nullopt;
  return audio;
}

}  // namespace kalvora::demo
