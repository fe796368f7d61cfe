#pragma once
// MP3 files made for a test: a sine tone written as WAV and encoded by the
// `lame` command, cached in a temporary folder for the run.
#include <string>

namespace kalvora::test {

struct ToneFile {
  double frequency = 1000.0;
  double amplitude = 0.5;  // of full scale
  double seconds = 2.0;
  int sampleRate = 44100;
  int channels = 2;
  int kbps = 128;
  bool lameTag = true;  // false: no Info tag, so the length is an estimate
};

// The bytes of the encoded file.
std::string MakeMp3(const ToneFile& tone);

}  // namespace kalvora::test
