#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the engine's tests: each path
// answers with a fixed status and body, delivered whole, slowly, cut short
// or not at all, so streams meet every kind of server.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kalvora::test {

struct Route {
  int status = 200;
  std::string contentType = "audio/mpeg";
  std::string body;
  // Bytes of the body sent before the connection is closed (dropped) or
  // held open without a further byte (stalled); the whole body when none.
  std::optional<size_t> sendOnly{};
  bool holdAfterSend = false;  // stall instead of closing after sendOnly
  size_t bytesPerSecond = 0;   // 0: as fast as the socket takes it
  bool announceLength = true;  // send Content-Length of the whole body
  std::string location{};      // sent as the Location header when not empty
};

class LoopbackHttpServer {
 public:
  LoopbackHttpServer();  // listens on a free port
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  void Set(const std::string& path, Route route);
  std::string Url(const std::string& path) const;
  // A URL of this host on which nothing listens.
  static std::string ClosedPortUrl();

 private:
  void Accept();
  void Serve(int fd);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::vector<int> clients_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace kalvora::test
