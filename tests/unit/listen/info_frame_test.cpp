// Reading the frame count a file's first frame announces, and judging it
// against the size of the file.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "listen/core/InfoFrame.h"

namespace kalvora {
namespace {

// The values are the header's two version bits as they stand; 1 is reserved in MPEG audio.
enum Version { kMpeg25 = 0, kMpeg2 = 2, kMpeg1 = 3 };

// A Layer III frame header without CRC, then zeros up to `size` bytes.
std::string Frame(Version version, int rateIndex, int bitrateIndex, bool mono, size_t size) {
  std::string frame(size, '\0');
  frame[0] = '\xFF';
  // Sync bits, version, layer bits 01 for Layer III, then 1 for no CRC. MPEG-1 gives 0xFB, MPEG-2
  // 0xF3 and MPEG-2.5 0xE3.
  frame[1] = static_cast<char>(0xE0 | (version << 3) | (1 << 1) | 1);
  frame[2] = static_cast<char>((bitrateIndex << 4) | (rateIndex << 2));
  frame[3] = static_cast<char>(mono ? 0xC0 : 0x00);
  return frame;
}

std::string BigEndian(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

// `frame` with `tag`, its flags and a frame count written at `offset`.
std::string WithXing(std::string frame, size_t offset, const char* tag, uint32_t flags,
                     uint32_t frames) {
  // Tag, flags and count take four bytes each, and replacing twelve with twelve keeps the frame's
  // length.
  frame.replace(offset, 12, std::string(tag, 4) + BigEndian(flags) + BigEndian(frames));
  return frame;
}

// Unlike a Xing tag, VBRI sits at byte 36 whatever the version or channel mode, with its frame
// count 14 bytes further in.
std::string WithVbri(std::string frame, uint32_t frames) {
  frame.replace(36, 4, "VBRI");
  frame.replace(36 + 14, 4, BigEndian(frames));
  return frame;
}

// A Xing or Info tag follows the 4-byte header and the side info: 4 + 32 = 36 for MPEG-1 stereo, 4
// + 9 = 13 for MPEG-2 mono, 4 + 17 = 21 for MPEG-2.5 stereo. Flag bit 1 says a count is present,
// so 0xE has none. The smallest frame follows from the lowest bitrate, not the frame's own: 144 *
// 32000 / 44100 rounds down to 104.
TEST(InfoFrame, ReadsTheAnnouncedCountWhereEachKindOfFrameKeepsIt) {
  const std::string mpeg1Stereo = Frame(kMpeg1, 0, 9, false, 417);    // 44100 Hz, 128 kbit/s
  const std::string mpeg2Mono = Frame(kMpeg2, 0, 4, true, 104);       // 22050 Hz, 32 kbit/s
  const std::string mpeg25Stereo = Frame(kMpeg25, 0, 8, false, 208);  // 11025 Hz, 64 kbit/s
  std::string layer2 = WithXing(mpeg1Stereo, 36, "Xing", 1, 7000);
  // Only the layer bits change, to Layer II; the valid tag stays, so the refusal must come from
  // the layer.
  layer2[1] = '\xFD';
  const struct {
    const char* name;
    std::string data;
    std::optional<int64_t> frames;
    int64_t minFrameBytes;
  } cases[] = {
      {"Xing after MPEG-1 stereo side info", WithXing(mpeg1Stereo, 36, "Xing", 0xF, 7000), 7000,
       104},
      {"Info after MPEG-2 mono side info", WithXing(mpeg2Mono, 13, "Info", 1, 0x2D000006),
       0x2D000006, 26},
      {"Xing after MPEG-2.5 stereo side info", WithXing(mpeg25Stereo, 21, "Xing", 3, 99), 99, 52},
      {"a VBRI header", WithVbri(mpeg1Stereo, 12345), 12345, 104},
      {"a file that ends right after the count",
       WithXing(mpeg2Mono, 13, "Info", 1, 77).substr(0, 25), 77, 26},
      {"a Xing header without a frame count", WithXing(mpeg1Stereo, 36, "Xing", 0xE, 7000), {}, 0},
      {"a tag at the wrong place for its frame", WithXing(mpeg1Stereo, 21, "Xing", 1, 7000), {}, 0},
      {"a plain audio frame", mpeg1Stereo, {}, 0},
      {"a Layer II frame", layer2, {}, 0},
      {"no frame header", "\x11" + WithXing(mpeg1Stereo, 36, "Xing", 1, 7000), {}, 0},
      {"the count cut off", WithXing(mpeg1Stereo, 36, "Xing", 1, 7000).substr(0, 47), {}, 0},
      {"nothing", "", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto claim = InfoFrameClaimAt(c.data.data(), c.data.size());
    ASSERT_EQ(claim.has_value(), c.frames.has_value());
    if (!claim) continue;
    EXPECT_EQ(claim->frames, *c.frames);
    EXPECT_EQ(claim->minFrameBytes, c.minFrameBytes);
  }
}

// The boundary is frames times smallest frame size: 28 * 26 = 728 fits in 731 bytes, 29 * 26 = 754
// does not. The first product exceeds 32 bits, so it needs 64-bit arithmetic. Zero frames fit an
// empty file, but a negative count or a zero frame size is refused.
TEST(InfoFrame, ACountFitsOnlyWhereTheFileHasRoomForItsSmallestFrames) {
  const struct {
    int64_t frames;
    int64_t minFrameBytes;
    int64_t fileBytes;
    bool fits;
  } cases[] = {
      {0x2D000006, 26, 731, false},  // the crafted file
      {28, 26, 731, true},
      {29, 26, 731, false},
      {7000, 104, 7000 * 417, true},  // an honest 128 kbit/s file
      {0, 104, 0, true},
      {-1, 104, 1000, false},
      {1, 0, 1000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames in " + std::to_string(c.fileBytes) + " bytes");
    EXPECT_EQ(ClaimFits({.frames = c.frames, .minFrameBytes = c.minFrameBytes}, c.fileBytes),
              c.fits);
  }
}

}  // namespace
}  // namespace kalvora
