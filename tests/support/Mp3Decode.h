#pragma once
// Checks an MP3 file with the mpg123 command-line decoder: whether it
// decodes without a complaint, and how long it plays.
#include <filesystem>
#include <string>

namespace kalvora::test {

struct Mp3Decode {
  bool clean = false;  // "mpg123 -t" decoded it and printed no note, warning or error
  double seconds = 0;  // decoded length ("mpg123 -w"), from the sample count
  int sampleRate = 0;
  int channels = 0;
  std::string complaints;  // mpg123's output when not clean
};

Mp3Decode decodeMp3(const std::filesystem::path& mp3);

}  // namespace kalvora::test
