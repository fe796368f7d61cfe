/*
 * Synthesises a music-like MP3 on disk and serves it over loopback HTTP from a forked child
 * process. TrackFile writes a WAV, has lame encode it and leaves the MP3 in the temporary
 * directory for later calls; ReadFile loads a file's bytes, and TrackServer answers requests with
 * the bytes it is given. The child picks the port and reports it through a pipe before the
 * constructor returns.
 */
#include "bench/listen_track/BenchTrack.h"

#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
#include <stdexcept>

#include "bench/support/ChildProcess.h"

namespace kalvora::bench {
namespace {

namespace fs = std::filesystem;

// Low byte first, as RIFF needs: 44100 (0xAC44) in 4 bytes goes out as 44 AC 00 00.
void Put(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Something with the density of music: a chord that changes every half
// second, a melody above it and a little noise, so every band is busy.
void WriteMusicLikeWav(const fs::path& path, int seconds) {
  constexpr int rate = 44100;
  const uint32_t frames = static_cast<uint32_t>(seconds) * rate;
  std::ofstream out(path, std::ios::binary);
  out << "RIFF";
  // Counts what follows this field: 36 header bytes plus 4 per stereo frame, so one second gives
  // 176436.
  Put(out, 36 + frames * 4, 4);
  out << "WAVEfmt ";
  Put(out, 16, 4);
  Put(out, 1, 2);
  Put(out, 2, 2);
  Put(out, rate, 4);
  Put(out, rate * 4, 4);
  Put(out, 4, 2);
  Put(out, 16, 2);
  out << "data";
  Put(out, frames * 4, 4);
  std::mt19937 noise(1);
  std::uniform_real_distribution<double> spread(-1.0, 1.0);
  const double roots[] = {110.0, 146.8, 164.8, 130.8, 98.0, 123.5};
  for (uint32_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    // Frame 44100 is 2 half-seconds in, so it takes 164.8 Hz; the six roots repeat every 3 s.
    const double root = roots[(i / (rate / 2)) % 6];
    const double melody = root * 4 * (1 + ((i / (rate / 8)) % 5) / 8.0);
    double left = 0, right = 0;
    for (const double ratio : {1.0, 1.25, 1.5, 2.0}) {
      left += 0.12 * std::sin(2 * std::numbers::pi * root * ratio * t);
      right += 0.12 * std::sin(2 * std::numbers::pi * root * ratio * 1.003 * t);
    }
    const double lead = 0.15 * std::sin(2 * std::numbers::pi * melody * t);
    left += lead + 0.05 * spread(noise);
    right += lead * 0.8 + 0.05 * spread(noise);
    // The sum peaks at 4 * 0.12 + 0.15 + 0.05 = 0.68, so the sample stays within 16 bits.
    Put(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(left * 32767 * 0.8))), 2);
    Put(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(right * 32767 * 0.8))), 2);
  }
}

}  // namespace

std::string TrackFile(int seconds, int kbps) {
  const fs::path mp3 = fs::temp_directory_path() / ("kalvora-bench-" + std::to_string(seconds) +
                                                    "s-" + std::to_string(kbps) + "k.mp3");
  // The name carries just length and bitrate, so after a change to the synthesis an old file must
  // be deleted by hand.
  if (fs::exists(mp3)) return mp3.string();
  const fs::path wav = fs::path(mp3).replace_extension(".wav");
  WriteMusicLikeWav(wav, seconds);
  // Encoded under another name and renamed when complete, so an interrupted run leaves no partial
  // MP3 for the check above to accept.
  const fs::path part = fs::path(mp3).replace_extension(".part");
  const CommandRun lame = RunCommand(
      {"lame", "--quiet", "--cbr", "-b", std::to_string(kbps), wav.string(), part.string()});
  fs::remove(wav);
  if (lame.exitCode != 0) throw std::runtime_error("lame failed");
  fs::rename(part, mp3);
  return mp3.string();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TrackServer::TrackServer(const std::string& body) {
  int ports[2];
  if (pipe(ports) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(ports[0]);
    httplib::Server server;
    server.Get("/track.mp3", [&](const httplib::Request&, httplib::Response& response) {
      response.set_content(body, "audio/mpeg");
    });
    // Bound before it is reported, so the parent never learns a port the child failed to keep.
    const int port = server.bind_to_any_port("127.0.0.1");
    if (write(ports[1], &port, sizeof port) != sizeof port) _exit(1);
    close(ports[1]);
    server.listen_after_bind();
    // Skips the exit handlers and buffered output inherited from the parent.
    _exit(0);
  }
  // With this end left open, the read below would block forever if the child died before writing.
  close(ports[1]);
  if (read(ports[0], &port_, sizeof port_) != sizeof port_)
    throw std::runtime_error("server did not start");
  close(ports[0]);
}

TrackServer::~TrackServer() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

std::string TrackServer::Url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/track.mp3";
}

}  // namespace kalvora::bench
