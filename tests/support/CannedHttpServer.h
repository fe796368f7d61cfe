#pragma once
// A loopback HTTP server that answers each request with bytes given by the
// test, word for word: for heads that a well-behaved server library would
// refuse to send (a malformed Content-Length, for one).
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kalvora::test {

class CannedHttpServer {
 public:
  // `answers` maps a request path to the raw response sent for it; other
  // paths get a bare 404. The connection is closed after each answer.
  explicit CannedHttpServer(std::map<std::string, std::string> answers);
  ~CannedHttpServer();
  CannedHttpServer(const CannedHttpServer&) = delete;
  CannedHttpServer& operator=(const CannedHttpServer&) = delete;

  std::string Url(const std::string& path) const;
  // The request heads received so far, in arrival order.
  std::vector<std::string> Requests() const;

 private:
  void Serve();
  void Answer(int client);

  std::map<std::string, std::string> answers_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace kalvora::test
