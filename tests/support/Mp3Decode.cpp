/*
 * Runs mpg123 twice on the file: a test pass whose exit code and messages decide clean, then a
 * decode to a temporary WAVE file. The format and length come from walking that file's chunks, so
 * they describe the decoded audio and not what the MP3 headers claim.
 */
#include "tests/support/Mp3Decode.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestKeys.h"

namespace kalvora::test {
namespace {

// Starts at the highest byte: 44 AC 00 00 in hex gives 44100. at() throws when the file ends too
// early.
std::uint32_t little32(const std::string& bytes, size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<size_t>(i)));
  return value;
}

std::uint16_t little16(const std::string& bytes, size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes.at(at)) |
                                    (static_cast<unsigned char>(bytes.at(at + 1)) << 8));
}

}  // namespace

Mp3Decode decodeMp3(const std::filesystem::path& mp3) {
  Mp3Decode result;
  const ProgramResult test = runProgram({"mpg123", "-t", mp3.string()});
  // The exit code alone is not enough: the output must also be free of complaints and report that
  // decoding finished.
  result.clean = test.exitCode == 0 && test.output.find("Note:") == std::string::npos &&
                 test.output.find("Warning") == std::string::npos &&
                 test.output.find("error") == std::string::npos &&
                 test.output.find("finished.") != std::string::npos;
  if (!result.clean) result.complaints = test.output;

  const TempDir work("kalvora-mp3");
  const auto wav = work / "decoded.wav";
  const ProgramResult decode = runProgram({"mpg123", "-q", "-w", wav.string(), mp3.string()});
  if (decode.exitCode != 0) throw std::runtime_error("mpg123 -w failed: " + decode.output);
  const std::string bytes = readFile(wav);
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    throw std::runtime_error("mpg123 wrote no WAVE file");
  }
  std::uint32_t blockAlign = 0;
  // Chunks start after the 12-byte RIFF header, each with a 4-byte id and a 4-byte size, so the
  // fields of "fmt " are read from at + 8 on.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const std::uint32_t size = little32(bytes, at + 4);
    if (id == "fmt ") {
      result.channels = little16(bytes, at + 10);
      result.sampleRate = static_cast<int>(little32(bytes, at + 12));
      blockAlign = little16(bytes, at + 20);
    } else if (id == "data" && blockAlign > 0 && result.sampleRate > 0) {
      // The header's size, or what is there when the writer could not
      // go back to fill it in.
      const std::uint64_t data = std::min<std::uint64_t>(size, bytes.size() - at - 8);
      // Whole sample frames only: 1,764,000 bytes at 4 bytes a frame are 441,000 frames, or 10
      // seconds at 44100 Hz.
      result.seconds = static_cast<double>(data / blockAlign) / result.sampleRate;
      break;
    }
    // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
    at += 8 + size + (size & 1);
  }
  return result;
}

}  // namespace kalvora::test
