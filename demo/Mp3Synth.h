#pragma once
// Real MP3 audio made fast. Encoding a whole track for every request would
// make a page of size probes take minutes, so each (bitrate, tone) pair is
// encoded once as a short cycle of frames that are independent of each
// other (no bit reservoir) and whose signal is periodic over the cycle;
// a file of any length is then those frames repeated, behind a header
// frame that tells decoders the exact frame count.
#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kalvora::demo {

inline constexpr int kSampleRate = 44100;
inline constexpr int kSamplesPerFrame = 1152;
inline constexpr int kCycleFrames = 38;  // about one second

struct Mp3Cycle {
  int kbps = 0;
  std::string bytes;                      // kCycleFrames whole frames
  std::vector<size_t> frameEnds;          // end offset of each frame within `bytes`
  std::array<unsigned char, 4> header{};  // the first frame's header
};

// The frame boundaries of a run of MPEG-1 Layer III frames at 44.1 kHz;
// throws when the bytes are anything else or a frame leans on the bit
// reservoir.
std::vector<size_t> independentFrameEnds(const std::string& bytes, int kbps);

class Mp3Synth {
 public:
  // Encoded cycles are kept in `cacheDir` as well as in memory.
  explicit Mp3Synth(std::filesystem::path cacheDir);

  // Thread-safe; each cycle is encoded at most once.
  std::shared_ptr<const Mp3Cycle> cycle(int kbps, int tone);

 private:
  struct Slot {
    std::once_flag once;
    std::shared_ptr<const Mp3Cycle> cycle;
  };

  std::shared_ptr<const Mp3Cycle> loadOrEncode(int kbps, int tone) const;

  std::filesystem::path cacheDir_;
  std::mutex mutex_;
  std::map<std::pair<int, int>, std::shared_ptr<Slot>> slots_;
};

}  // namespace kalvora::demo
