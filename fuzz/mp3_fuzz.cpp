// The MP3 decoding path fed from memory as a stream start feeds it: the
// ID3v2 tag is measured, blocks go to the decoder until the format is known
// or the frame search gives up, and then the rest is decoded to the end and
// a seek is asked for. Byte 0 picks the block size and whether the file size
// is announced; byte 1 the seek target; the rest is the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

#include "fuzz/FuzzCheck.h"
#include "listen/core/Mp3Decoder.h"
#include "listen/core/Mp3Start.h"

namespace {

// Where the samples read go, so the reads are not optimised away.
volatile int64_t gSampleSum = 0;

class Feeder {
 public:
  Feeder(kalvora::Mp3Decoder& decoder, const uint8_t* data, int64_t size, int64_t block)
      : decoder_(decoder), data_(data), size_(size), block_(block) {}
  bool More() {
    if (fed_ >= size_) return false;
    const int64_t count = std::min(block_, size_ - fed_);
    decoder_.Feed(data_ + fed_, static_cast<size_t>(count));
    fed_ += count;
    return true;
  }
  int64_t fed() const { return fed_; }

 private:
  kalvora::Mp3Decoder& decoder_;
  const uint8_t* data_;
  int64_t size_;
  int64_t block_;
  int64_t fed_ = 0;
};

// Decodes until the format is known; false when the body is not MP3.
bool FindFormat(kalvora::Mp3Decoder& decoder, Feeder& feeder, int64_t limit) {
  while (feeder.More()) {
    for (;;) {
      const int16_t* pcm = nullptr;
      size_t bytes = 0;
      const auto result = decoder.DecodeFrame(&pcm, &bytes);
      if (result == kalvora::Mp3Decoder::Result::NewFormat) return true;
      if (result == kalvora::Mp3Decoder::Result::NeedMore) break;
      if (result != kalvora::Mp3Decoder::Result::Frame) return false;
    }
    if (feeder.fed() > limit) return false;
  }
  return false;
}

void DecodeRest(kalvora::Mp3Decoder& decoder, Feeder& feeder) {
  for (;;) {
    const int16_t* pcm = nullptr;
    size_t bytes = 0;
    switch (decoder.DecodeFrame(&pcm, &bytes)) {
      case kalvora::Mp3Decoder::Result::Frame: {
        FUZZ_CHECK(bytes % kalvora::kBytesPerFrame == 0);
        FUZZ_CHECK(bytes == 0 || pcm != nullptr);
        // Read every sample, so a frame that lies about its size is caught.
        int64_t sum = 0;
        for (size_t i = 0; i < bytes / sizeof(int16_t); ++i) sum += pcm[i];
        gSampleSum = sum;
        break;
      }
      case kalvora::Mp3Decoder::Result::NewFormat:
        break;
      case kalvora::Mp3Decoder::Result::NeedMore:
        if (!feeder.More()) return;
        break;
      case kalvora::Mp3Decoder::Result::Done:
      case kalvora::Mp3Decoder::Result::Error:
        return;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // libmpg123 spends about a millisecond a call while it waits for the rest
  // of an ID3v2 tag, so blocks of a few bytes would measure that instead.
  static constexpr int64_t kBlocks[] = {61, 417, 4096, 16 * 1024};
  const int64_t block = kBlocks[(data[0] & 0x7F) % std::size(kBlocks)];
  const bool announceSize = (data[0] & 0x80) != 0;
  const int64_t seekFrame = int64_t{data[1]} * 1152;
  const uint8_t* file = data + 2;
  const auto fileSize = static_cast<int64_t>(size - 2);

  const int64_t tag = kalvora::Id3v2Size(reinterpret_cast<const char*>(file), fileSize);
  FUZZ_CHECK(tag == 0 || (tag >= 10 && tag <= 10 + (int64_t{1} << 28) + 10));

  kalvora::Mp3Decoder decoder;
  if (announceSize) decoder.SetFileSize(fileSize);
  Feeder feeder(decoder, file, fileSize, block);
  if (!FindFormat(decoder, feeder, tag + kalvora::kFrameSearchLimit)) return 0;

  if (const std::optional<int64_t> length = decoder.LengthFrames()) FUZZ_CHECK(*length >= 0);
  DecodeRest(decoder, feeder);

  int64_t inputOffset = -1;
  if (decoder.FeedSeek(seekFrame, &inputOffset)) FUZZ_CHECK(inputOffset >= 0);
  return 0;
}
