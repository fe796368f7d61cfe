/*
 * Reads the announced frame count straight from the raw bytes of an MPEG audio frame and judges it
 * against the file size. InfoFrameClaimAt validates the header, derives from it where a Xing or
 * Info mark would sit, then tries the fixed VBRI place. It also records the smallest frame size,
 * which ClaimFits divides into the file size.
 */
#include "listen/core/InfoFrame.h"

#include <cstring>

namespace kalvora {
namespace {

// A VBRI header sits this far into its frame; its frame count follows 14
// bytes into it.
constexpr size_t kVbriOffset = 4 + 32;
constexpr size_t kVbriEnd = kVbriOffset + 18;
static_assert(kVbriEnd == kInfoFrameReach);

struct FrameHeader {
  bool mpeg1 = false;
  bool mono = false;
  int sampleRate = 0;
};

uint32_t BigEndian32(const unsigned char* b) {
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
}

// A Layer III frame header at `b`; only that layer carries these headers.
bool ReadHeader(const unsigned char* b, FrameHeader* header) {
  if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return false;
  const int version = (b[1] >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
  const int layer = (b[1] >> 1) & 3;    // 1: III
  const int bitrateIndex = b[2] >> 4;
  const int rateIndex = (b[2] >> 2) & 3;
  if (version == 1 || layer != 1 || bitrateIndex == 15 || rateIndex == 3) return false;
  static constexpr int kRates[3] = {44100, 48000, 32000};
  header->mpeg1 = version == 3;
  header->mono = (b[3] >> 6) == 3;
  // The table holds MPEG 1 rates; version 2 halves them and 2.5 quarters them, so index 0 gives
  // 44100, 22050 or 11025.
  header->sampleRate = kRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
  return true;
}

// Bytes of a frame at `kbps` without padding.
int64_t FrameBytes(const FrameHeader& header, int kbps) {
  const int64_t perKbps = header.mpeg1 ? 144000 : 72000;
  // Rounds down, which errs towards accepting a claim: 144000 * 32 / 44100 gives 104.
  return perKbps * kbps / header.sampleRate;
}

}  // namespace

std::optional<InfoFrameClaim> InfoFrameClaimAt(const char* data, size_t size) {
  const auto* frame = reinterpret_cast<const unsigned char*>(data);
  FrameHeader header;
  if (size < 4 || !ReadHeader(frame, &header)) return std::nullopt;
  // The mark follows the side info, whose size depends on version and channels: for MPEG 1 stereo
  // it is at 4 + 32 = 36.
  const size_t sideInfo = header.mpeg1 ? (header.mono ? 17 : 32) : (header.mono ? 9 : 17);
  const size_t xing = 4 + sideInfo;
  InfoFrameClaim claim;
  claim.minFrameBytes = FrameBytes(header, header.mpeg1 ? 32 : 8);
  if (size >= xing + 12 &&
      (std::memcmp(frame + xing, "Xing", 4) == 0 || std::memcmp(frame + xing, "Info", 4) == 0)) {
    // Bit 0 of the flags says that a frame count follows; without it these bytes belong to
    // something else.
    if ((BigEndian32(frame + xing + 4) & 1) == 0) return std::nullopt;
    claim.frames = BigEndian32(frame + xing + 8);
    return claim;
  }
  if (size >= kVbriEnd && std::memcmp(frame + kVbriOffset, "VBRI", 4) == 0) {
    claim.frames = BigEndian32(frame + kVbriOffset + 14);
    return claim;
  }
  return std::nullopt;
}

bool ClaimFits(const InfoFrameClaim& claim, int64_t fileBytes) {
  if (claim.frames < 0 || fileBytes < 0 || claim.minFrameBytes <= 0) return false;
  // With 104-byte frames a 600-byte file holds at most 5, so a claim of 6 is refused.
  return claim.frames <= fileBytes / claim.minFrameBytes;
}

}  // namespace kalvora
