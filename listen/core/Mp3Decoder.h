#pragma once
// One libmpg123 handle in feed mode: compressed bytes go in as they arrive,
// frames of stereo 16-bit PCM at the engine's rate come out, whatever the
// file's own rate and channel count.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kalvora {

inline constexpr int kEngineRate = 44100;
inline constexpr int kEngineChannels = 2;
inline constexpr int64_t kBytesPerFrame = 2 * kEngineChannels;  // one sample of every channel

class Mp3Decoder {
 public:
  enum class Result {
    Frame,      // `pcm` holds one decoded frame
    NeedMore,   // feed more input
    NewFormat,  // the stream's format is known now (always the engine's format)
    Done,       // the decoder has seen the end of its input
    Error,      // the input cannot be decoded any further
  };

  // Throws std::runtime_error when libmpg123 cannot make a handle.
  explicit Mp3Decoder(int sampleRate = kEngineRate);
  ~Mp3Decoder();
  Mp3Decoder(Mp3Decoder&& other) noexcept;
  Mp3Decoder& operator=(Mp3Decoder&& other) noexcept;
  Mp3Decoder(const Mp3Decoder&) = delete;
  Mp3Decoder& operator=(const Mp3Decoder&) = delete;

  // The whole file's size, for the length estimate of files without a tag.
  void SetFileSize(int64_t bytes);
  // Before the first frame is decoded: the file's Xing, Info or VBRI header
  // is not read, so its frame count and gapless delays are not taken.
  void IgnoreInfoFrame();
  bool Feed(const void* data, size_t size);
  // `pcm` and `bytes` describe the frame until the next call on this decoder.
  Result DecodeFrame(const int16_t** pcm, size_t* bytes);
  // In frames of output (one sample per channel); none when unknown.
  std::optional<int64_t> LengthFrames() const;
  // Moves decoding to output frame `frame`. Returns the frame decoding will
  // resume at (0 when that is not known yet: libmpg123 then finds the frame
  // asked for in the input), and sets `inputOffset` to the file offset to
  // feed from next; none when the decoder cannot seek.
  std::optional<int64_t> FeedSeek(int64_t frame, int64_t* inputOffset);

 private:
  void* handle_ = nullptr;  // mpg123_handle*
};

}  // namespace kalvora
