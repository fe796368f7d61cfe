#include "listen/core/Mp3Decoder.h"

#include <mpg123.h>

#include <cstdio>
#include <mutex>
#include <stdexcept>

namespace kalvora {
namespace {

mpg123_handle* H(void* handle) { return static_cast<mpg123_handle*>(handle); }

void EnsureMpg123Initialised() {
  // Needed by older libmpg123 releases, a no-op in newer ones.
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

}  // namespace

Mp3Decoder::Mp3Decoder(int sampleRate) {
  EnsureMpg123Initialised();
  int error = MPG123_OK;
  mpg123_handle* mh = mpg123_new(nullptr, &error);
  if (!mh) throw std::runtime_error("Cannot create an MP3 decoder");
  handle_ = mh;
  // ADD_FLAGS keeps the defaults, gapless decoding among them: with a LAME
  // tag the decoded total then equals the announced length exactly.
  // ID3v2 tags are skipped, not parsed: nothing reads them, and parsing
  // allocates the size a tag claims (up to 256 MiB) anew on every call
  // until the whole tag has arrived.
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_STEREO | MPG123_SKIP_ID3V2, 0);
  // One output format for every file: files at 22050 Hz or in mono are
  // resampled and widened by libmpg123, so the mixer never converts.
  mpg123_param(mh, MPG123_FORCE_RATE, sampleRate, 0);
  mpg123_format_none(mh);
  mpg123_format(mh, sampleRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_feed(mh) != MPG123_OK) {
    mpg123_delete(mh);
    handle_ = nullptr;
    throw std::runtime_error("Cannot open the MP3 decoder");
  }
}

Mp3Decoder::~Mp3Decoder() {
  if (handle_) mpg123_delete(H(handle_));
}

Mp3Decoder::Mp3Decoder(Mp3Decoder&& other) noexcept : handle_(other.handle_) {
  other.handle_ = nullptr;
}

Mp3Decoder& Mp3Decoder::operator=(Mp3Decoder&& other) noexcept {
  if (this != &other) {
    if (handle_) mpg123_delete(H(handle_));
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

void Mp3Decoder::SetFileSize(int64_t bytes) {
  if (bytes > 0) mpg123_set_filesize(H(handle_), static_cast<off_t>(bytes));
}

void Mp3Decoder::IgnoreInfoFrame() {
  mpg123_param(H(handle_), MPG123_ADD_FLAGS, MPG123_IGNORE_INFOFRAME, 0);
}

bool Mp3Decoder::Feed(const void* data, size_t size) {
  return mpg123_feed(H(handle_), static_cast<const unsigned char*>(data), size) == MPG123_OK;
}

Mp3Decoder::Result Mp3Decoder::DecodeFrame(const int16_t** pcm, size_t* bytes) {
  off_t frameNumber = 0;
  unsigned char* audio = nullptr;
  size_t size = 0;
  const int result = mpg123_decode_frame(H(handle_), &frameNumber, &audio, &size);
  switch (result) {
    case MPG123_OK:
      *pcm = reinterpret_cast<const int16_t*>(audio);
      *bytes = size;
      return Result::Frame;
    case MPG123_NEED_MORE:
      return Result::NeedMore;
    case MPG123_NEW_FORMAT:
      return Result::NewFormat;
    case MPG123_DONE:
      return Result::Done;
    default:
      return Result::Error;
  }
}

std::optional<int64_t> Mp3Decoder::LengthFrames() const {
  const off_t length = mpg123_length(H(handle_));
  if (length < 0) return std::nullopt;
  return static_cast<int64_t>(length);
}

std::optional<int64_t> Mp3Decoder::FeedSeek(int64_t frame, int64_t* inputOffset) {
  off_t input = 0;
  const off_t reached = mpg123_feedseek(H(handle_), static_cast<off_t>(frame), SEEK_SET, &input);
  if (reached < 0) return std::nullopt;
  *inputOffset = static_cast<int64_t>(input);
  return static_cast<int64_t>(reached);
}

}  // namespace kalvora
