#include "demo/VirtualMp3.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kalvora::demo {
namespace {

constexpr std::uint64_t kDecoderDelay = 529;

void putBigEndian(std::string& out, size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    out[at + static_cast<size_t>(i)] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
  }
}

}  // namespace

VirtualMp3::VirtualMp3(std::shared_ptr<const Mp3Cycle> layout, CycleSource audio, int seconds,
                       const std::string& id3)
    : layout_(std::move(layout)), source_(std::move(audio)) {
  if (seconds < 0) throw std::invalid_argument("negative duration");
  // Rounded up, so that the decoded length is never short of the duration,
  // also for decoders that drop the customary 529 samples of decoder delay.
  frames_ =
      (static_cast<std::uint64_t>(seconds) * kSampleRate + kDecoderDelay + kSamplesPerFrame - 1) /
      kSamplesPerFrame;
  const std::uint64_t whole = frames_ / kCycleFrames;
  const std::uint64_t rest = frames_ % kCycleFrames;
  audioBytes_ = whole * layout_->bytes.size() + (rest == 0 ? 0 : layout_->frameEnds[rest - 1]);

  // The header frame: same stream parameters, no padding, no CRC, silent
  // side information, then the "Info" tag with frame and byte counts.
  const size_t length = 144000u * static_cast<unsigned>(layout_->kbps) / kSampleRate;
  headerFrame_.assign(length, '\0');
  headerFrame_[0] = static_cast<char>(layout_->header[0]);
  headerFrame_[1] = static_cast<char>(layout_->header[1] | 0x01);
  headerFrame_[2] = static_cast<char>(layout_->header[2] & ~0x02);
  headerFrame_[3] = static_cast<char>(layout_->header[3]);
  const bool mono = (layout_->header[3] >> 6) == 3;
  const size_t info = 4 + (mono ? 17 : 32);
  std::memcpy(headerFrame_.data() + info, "Info", 4);
  putBigEndian(headerFrame_, info + 4, 0x3);  // frame count and byte count present
  putBigEndian(headerFrame_, info + 8, static_cast<std::uint32_t>(frames_));
  putBigEndian(headerFrame_, info + 12, static_cast<std::uint32_t>(length + audioBytes_));
  // The tag is read as part of the header: it is no audio, nor is it
  // counted in the Info frame's byte size.
  headerFrame_.insert(0, id3);
}

const Mp3Cycle& VirtualMp3::audioCycle() {
  if (!audio_) {
    audio_ = source_();
    if (audio_->frameEnds != layout_->frameEnds) {
      throw std::logic_error("the tone's frames differ in size from the bitrate's layout");
    }
  }
  return *audio_;
}

void VirtualMp3::read(std::uint64_t offset, char* out, std::size_t length) {
  if (offset > size() || length > size() - offset) throw std::out_of_range("read past the end");
  while (length > 0) {
    size_t chunk = 0;
    if (offset < headerFrame_.size()) {
      chunk = std::min<std::uint64_t>(length, headerFrame_.size() - offset);
      std::memcpy(out, headerFrame_.data() + offset, chunk);
    } else {
      const Mp3Cycle& cycle = audioCycle();
      const std::uint64_t audio = offset - headerFrame_.size();
      const std::uint64_t within = audio % cycle.bytes.size();
      chunk = std::min<std::uint64_t>(length, cycle.bytes.size() - within);
      std::memcpy(out, cycle.bytes.data() + within, chunk);
    }
    out += chunk;
    offset += chunk;
    length -= chunk;
  }
}

}  // namespace kalvora::demo
