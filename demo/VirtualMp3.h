#pragma once
// An MP3 file of a given length that exists only as arithmetic: an "Info"
// header frame with the exact frame count and byte size, then the frames of
// one cycle over and over. Its size is known without producing it, and any
// byte range can be read on demand.
//
// The encoder pads frames by frame number alone, so every tone of a bitrate
// has the same frame sizes: the size comes from one cycle of the bitrate
// (the "layout"), and the tone's own cycle is fetched only when audio bytes
// are read. A size probe that hangs up after the headers costs no encoding
// of its tone.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "demo/Mp3Synth.h"

namespace kalvora::demo {

class VirtualMp3 {
 public:
  using CycleSource = std::function<std::shared_ptr<const Mp3Cycle>()>;

  // `id3` (an ID3v2 tag, or nothing) goes in front of the header frame.
  VirtualMp3(std::shared_ptr<const Mp3Cycle> layout, CycleSource audio, int seconds,
             const std::string& id3 = {});

  std::uint64_t size() const { return headerFrame_.size() + audioBytes_; }
  std::uint64_t frames() const { return frames_; }

  // Copies `length` bytes from `offset`; the range must lie in the file.
  // Not for concurrent use: one answer reads its file from one thread.
  void read(std::uint64_t offset, char* out, std::size_t length);

 private:
  const Mp3Cycle& audioCycle();

  std::shared_ptr<const Mp3Cycle> layout_;
  CycleSource source_;
  std::shared_ptr<const Mp3Cycle> audio_;
  std::uint64_t frames_;
  std::uint64_t audioBytes_;
  std::string headerFrame_;  // after the ID3 tag, when there is one
};

}  // namespace kalvora::demo
