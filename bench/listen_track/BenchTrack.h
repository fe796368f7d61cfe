#pragma once
// What the engine's benchmarks share: a long synthetic track encoded by the
// `lame` command (cached between runs) and a loopback HTTP server in a child
// process (so its CPU time is not ours).
#include <string>

namespace kalvora::bench {

// A `seconds` long track at `kbps`, as an MP3 file; made once, then reused.
std::string TrackFile(int seconds, int kbps);
std::string ReadFile(const std::string& path);

// Serves `body` at /track.mp3 on 127.0.0.1 from a child process until destroyed.
class TrackServer {
 public:
  explicit TrackServer(const std::string& body);
  ~TrackServer();
  TrackServer(const TrackServer&) = delete;
  TrackServer& operator=(const TrackServer&) = delete;
  std::string Url() const;

 private:
  int pid_ = -1;
  int port_ = 0;
};

}  // namespace kalvora::bench
