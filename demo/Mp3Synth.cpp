/*
 * Synthesizes a periodic stereo signal, encodes it with LAME and cuts out one cycle of frames that
 * can be repeated end to end. A request for a bitrate and tone goes through a slot in memory, then
 * a file in the cache directory, and last the encoder. Cycles from either source pass through
 * makeCycle, which parses the frames, so a cached file gets the same checks as fresh output. The
 * mutex guards the slot map, while each slot's once flag guards its loading.
 */
#include "demo/Mp3Synth.h"

#include <lame/lame.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <system_error>

namespace kalvora::demo {
namespace {

constexpr int kCycleSamples = kCycleFrames * kSamplesPerFrame;

// Every frequency is a whole number of periods per cycle, so the signal
// repeats exactly at the cycle's seam. Units of 44100 / 43776 Hz, close to
// 1 Hz.
struct Voice {
  // 440 periods give 440 * 44100 / 43776, about 443.3 Hz.
  int periods;
  double level;
};
struct ToneSet {
  std::array<Voice, 4> voices;
  int pulses;  // loudness swells per cycle, so the spectrum moves
};
// The tone number is an index into this table and part of the cache file name. makeCycle cannot
// tell tones apart, so after a change here old cache files are still accepted unless their name
// changes too.
constexpr std::array<ToneSet, 8> kToneSets = {{
    {{{{220, 1.0}, {262, 0.8}, {330, 0.7}, {880, 0.25}}}, 2},
    {{{{262, 1.0}, {330, 0.8}, {392, 0.7}, {1568, 0.2}}}, 1},
    {{{{196, 1.0}, {247, 0.8}, {294, 0.7}, {2350, 0.2}}}, 3},
    {{{{440, 1.0}, {880, 0.5}, {1320, 0.3}, {1760, 0.2}}}, 4},
    {{{{110, 1.0}, {165, 0.8}, {220, 0.6}, {3300, 0.15}}}, 2},
    {{{{523, 1.0}, {659, 0.8}, {784, 0.7}, {5000, 0.15}}}, 1},
    {{{{175, 1.0}, {220, 0.8}, {262, 0.7}, {7000, 0.1}}}, 3},
    {{{{600, 1.0}, {1500, 0.6}, {3000, 0.4}, {9000, 0.2}}}, 4},
}};

using LameHandle = std::unique_ptr<lame_global_flags, decltype(&lame_close)>;

std::vector<short> synthesize(int tone, int cycles) {
  const ToneSet& set = kToneSets.at(static_cast<size_t>(tone));
  double levels = 0;
  for (const Voice& voice : set.voices) levels += voice.level;
  // Dividing by the sum of the levels caps the peak at 0.45 of full scale: levels adding up to
  // 2.75 give a scale of about 5362 and samples of at most 14745.
  const double scale = 0.45 * 32767.0 / levels;
  const double step = 2.0 * std::numbers::pi / kCycleSamples;

  std::vector<short> pcm(static_cast<size_t>(kCycleSamples) * cycles * 2);
  for (int n = 0; n < kCycleSamples; ++n) {
    double sum = 0;
    for (const Voice& voice : set.voices) {
      sum += voice.level * std::sin(step * voice.periods * n);
    }
    // Loudness swings between 0.2 and 1.0, with the channels a quarter swell apart.
    const double left = 0.6 + 0.4 * std::sin(step * set.pulses * n);
    const double right = 0.6 + 0.4 * std::cos(step * set.pulses * n);
    for (int c = 0; c < cycles; ++c) {
      const size_t at = (static_cast<size_t>(c) * kCycleSamples + n) * 2;
      pcm[at] = static_cast<short>(std::lround(sum * left * scale));
      pcm[at + 1] = static_cast<short>(std::lround(sum * right * scale));
    }
  }
  return pcm;
}

// Encodes a little over two cycles and keeps the second: the first holds
// the encoder's start-up, the tail its flush.
std::string encodeCycle(int kbps, int tone) {
  LameHandle lame(lame_init(), &lame_close);
  if (!lame) throw std::runtime_error("lame_init failed");
  lame_global_flags* gf = lame.get();
  lame_set_in_samplerate(gf, kSampleRate);
  lame_set_out_samplerate(gf, kSampleRate);
  lame_set_num_channels(gf, 2);
  lame_set_mode(gf, JOINT_STEREO);
  // Constant bitrate here and the disabled reservoir below are what independentFrameEnds demands;
  // it throws on frames without them.
  lame_set_VBR(gf, vbr_off);
  lame_set_brate(gf, kbps);
  lame_set_quality(gf, 7);
  lame_set_disable_reservoir(gf, 1);
  // No info frame and no ID3 tag: the cut below counts audio frames from the start of the output.
  lame_set_bWriteVbrTag(gf, 0);
  lame_set_write_id3tag_automatic(gf, 0);
  if (lame_init_params(gf) < 0) throw std::runtime_error("lame_init_params failed");

  // Two cycles and a few frames more: the encoder's output lags its input
  // by about a frame, and the flush must stay clear of the second cycle.
  constexpr int kCycles = 3;
  std::vector<short> pcm = synthesize(tone, kCycles);
  // 43776 * 2 + 4 * 1152 = 92160 samples per channel, or 80 frames; the third cycle merely
  // supplies the last four.
  const int samples = kCycleSamples * 2 + 4 * kSamplesPerFrame;
  std::vector<unsigned char> out(static_cast<size_t>(samples) * 5 / 4 + 7200 + 1024 * 1024);
  const int written = lame_encode_buffer_interleaved(gf, pcm.data(), samples, out.data(),
                                                     static_cast<int>(out.size()));
  if (written < 0) throw std::runtime_error("lame_encode_buffer_interleaved failed");
  const int flushed =
      lame_encode_flush(gf, out.data() + written, static_cast<int>(out.size()) - written);
  if (flushed < 0) throw std::runtime_error("lame_encode_flush failed");

  const std::string all(reinterpret_cast<const char*>(out.data()),
                        static_cast<size_t>(written + flushed));
  const std::vector<size_t> ends = independentFrameEnds(all, kbps);
  if (ends.size() < 2 * kCycleFrames + 1) throw std::runtime_error("too few frames encoded");
  // ends[37] is where frame 39 starts and ends[75] is where frame 76 stops, which makes 38 frames.
  // The check for at least 77 leaves a frame or more after the cut.
  const size_t begin = ends[kCycleFrames - 1];
  const size_t end = ends[2 * kCycleFrames - 1];
  return all.substr(begin, end - begin);
}

std::shared_ptr<Mp3Cycle> makeCycle(std::string bytes, int kbps) {
  auto cycle = std::make_shared<Mp3Cycle>();
  cycle->kbps = kbps;
  // The parse and the header copy must come before bytes is moved into the cycle.
  cycle->frameEnds = independentFrameEnds(bytes, kbps);
  if (cycle->frameEnds.size() != kCycleFrames) throw std::runtime_error("not a whole cycle");
  for (size_t i = 0; i < 4; ++i) cycle->header[i] = static_cast<unsigned char>(bytes[i]);
  cycle->bytes = std::move(bytes);
  return cycle;
}

}  // namespace

std::vector<size_t> independentFrameEnds(const std::string& bytes, int kbps) {
  static constexpr std::array<int, 15> kIndex = {0,   32,  40,  48,  56,  64,  80, 96,
                                                 112, 128, 160, 192, 224, 256, 320};
  std::vector<size_t> ends;
  size_t pos = 0;
  while (pos < bytes.size()) {
    if (bytes.size() - pos < 6) throw std::runtime_error("truncated frame");
    const auto* h = reinterpret_cast<const unsigned char*>(bytes.data() + pos);
    // Sync, MPEG-1, Layer III, 44.1 kHz.
    if (h[0] != 0xFF || (h[1] & 0xFE) != 0xFA || ((h[2] >> 2) & 3) != 0) {
      throw std::runtime_error("not an MPEG-1 Layer III frame at 44.1 kHz");
    }
    const int bitrate = kIndex.at(h[2] >> 4);
    if (bitrate != kbps) throw std::runtime_error("unexpected bitrate");
    const size_t sideInfo = (h[1] & 1) ? 4 : 6;  // after the CRC, if any
    // A nine-bit back pointer: one whole byte and the top bit of the next. Above zero, the frame's
    // audio data starts in an earlier frame.
    const int mainDataBegin = (h[sideInfo] << 1) | (h[sideInfo + 1] >> 7);
    if (mainDataBegin != 0) throw std::runtime_error("frame uses the bit reservoir");
    // Integer division drops the fraction: 417 bytes at 128 kbps, or 418 with the padding bit set.
    const size_t length =
        144000u * static_cast<unsigned>(bitrate) / kSampleRate + ((h[2] >> 1) & 1);
    pos += length;
    if (pos > bytes.size()) throw std::runtime_error("truncated frame");
    ends.push_back(pos);
  }
  return ends;
}

Mp3Synth::Mp3Synth(std::filesystem::path cacheDir) : cacheDir_(std::move(cacheDir)) {
  std::filesystem::create_directories(cacheDir_);
}

std::shared_ptr<const Mp3Cycle> Mp3Synth::cycle(int kbps, int tone) {
  std::shared_ptr<Slot> slot;
  {
    const std::lock_guard lock(mutex_);
    auto& entry = slots_[{kbps, tone}];
    if (!entry) entry = std::make_shared<Slot>();
    slot = entry;
  }
  // Runs outside the map lock, so different cycles can be encoded in parallel, while a second
  // caller for the same pair waits here. If loadOrEncode throws, the flag stays unset and the next
  // caller tries again.
  std::call_once(slot->once, [&] { slot->cycle = loadOrEncode(kbps, tone); });
  return slot->cycle;
}

std::shared_ptr<const Mp3Cycle> Mp3Synth::loadOrEncode(int kbps, int tone) const {
  if (tone < 0 || tone >= static_cast<int>(kToneSets.size())) {
    throw std::invalid_argument("no such tone");
  }
  const auto file =
      cacheDir_ / ("cycle-v1-" + std::to_string(kbps) + "k-t" + std::to_string(tone) + ".mp3");
  {
    std::ifstream in(file, std::ios::binary);
    if (in) {
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      try {
        return makeCycle(std::move(bytes), kbps);
      } catch (const std::exception&) {
        // A damaged cache file is encoded afresh.
      }
    }
  }
  auto cycle = makeCycle(encodeCycle(kbps, tone), kbps);
  // The process id keeps services that share the directory from writing the same temporary file;
  // the rename then swaps in the finished file in one step. If it fails, the cycle is still
  // returned from memory.
  const auto temporary = file.string() + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(cycle->bytes.data(), static_cast<std::streamsize>(cycle->bytes.size()));
  }
  std::error_code ignored;
  std::filesystem::rename(temporary, file, ignored);
  return cycle;
}

}  // namespace kalvora::demo
