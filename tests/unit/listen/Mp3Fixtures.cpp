/*
 * Builds a sine tone as a 16-bit PCM WAV in memory, writes it to a temporary file, has `lame`
 * encode it and reads the result back. Both files are then removed; the encoded bytes stay in a
 * map for the life of the process, so asking again for the same tone costs only a copy.
 */
#include "tests/unit/listen/Mp3Fixtures.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <tuple>
#include <vector>

extern char** environ;

namespace kalvora::test {
namespace {

namespace fs = std::filesystem;

// WAV numbers are little-endian whatever the host: 0x1234 goes out as 34 12.
void Put16(std::string& out, uint16_t v) {
  out.append({static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)});
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

std::string Wav(const ToneFile& tone) {
  const auto frames = static_cast<uint32_t>(std::lround(tone.seconds * tone.sampleRate));
  const uint32_t dataBytes = frames * static_cast<uint32_t>(tone.channels) * 2;
  std::string out = "RIFF";
  // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36. Two
  // seconds of 44100 Hz stereo are 88200 frames, or 352800 data bytes.
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, static_cast<uint16_t>(tone.channels));
  Put32(out, static_cast<uint32_t>(tone.sampleRate));
  Put32(out, static_cast<uint32_t>(tone.sampleRate * tone.channels * 2));
  Put16(out, static_cast<uint16_t>(tone.channels * 2));
  Put16(out, 16);
  out += "data";
  Put32(out, dataBytes);
  for (uint32_t i = 0; i < frames; ++i) {
    const double value = tone.amplitude * 32767.0 *
                         std::sin(2.0 * std::numbers::pi * tone.frequency * i / tone.sampleRate);
    for (int c = 0; c < tone.channels; ++c)
      Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(value))));
  }
  return out;
}

void Run(std::vector<std::string> args) {
  std::vector<char*> argv;
  // These pointers reach into the strings of args, which must stay unchanged until the spawn; the
  // list ends with a null.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot run " + args[0]);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
}

}  // namespace

std::string MakeMp3(const ToneFile& tone) {
  static std::mutex mutex;
  static std::map<std::tuple<double, double, double, int, int, int, bool>, std::string> cache;
  const auto key = std::make_tuple(tone.frequency, tone.amplitude, tone.seconds, tone.sampleRate,
                                   tone.channels, tone.kbps, tone.lameTag);
  // Held through the encoding, so threads wanting the same tone encode it once and cache.size()
  // gives each file its own number. The process id separates test programs running at once.
  std::lock_guard lock(mutex);
  if (const auto found = cache.find(key); found != cache.end()) return found->second;
  const fs::path wav = fs::temp_directory_path() / ("kalvora-tone-" + std::to_string(getpid()) +
                                                    "-" + std::to_string(cache.size()) + ".wav");
  const fs::path mp3 = fs::path(wav).replace_extension(".mp3");
  // The unnamed stream closes at the end of this statement, so the WAV is complete before `lame`
  // opens it.
  std::ofstream(wav, std::ios::binary) << Wav(tone);
  std::vector<std::string> args = {"lame", "--quiet", "--cbr", "-b", std::to_string(tone.kbps)};
  if (!tone.lameTag) args.emplace_back("-t");
  args.push_back(wav.string());
  args.push_back(mp3.string());
  Run(args);
  std::ifstream in(mp3, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(wav);
  fs::remove(mp3);
  return cache.emplace(key, std::move(bytes)).first->second;
}

}  // namespace kalvora::test
