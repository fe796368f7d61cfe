#pragma once
// A loopback HTTP server that answers each request with bytes given by the
// test, word for word: for heads that a well-behaved server library would
// refuse to send (a malformed Content-Length, for one).
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kalvora::test {

class CannedHttpServer {
 public:
  // `answers` maps a request path to the raw response sent for it; other
  // paths get a bare 404. The connection is closed after each answer.
  // Requests for the paths in `held` get no answer at all, their
  // connections left open, until Release.
  explicit CannedHttpServer(std::map<std::string, std::string> answers,
                            std::set<std::string> held = {});
  ~CannedHttpServer();
  CannedHttpServer(const CannedHttpServer&) = delete;
  CannedHttpServer& operator=(const CannedHttpServer&) = delete;

  std::string Url(const std::string& path) const;
  // The request heads received so far, in arrival order.
  std::vector<std::string> Requests() const;
  // How many held requests wait for their answer now.
  int Waiting() const;
  // Sends every held request its answer, and answers later ones at once.
  void Release();

 private:
  void Serve();
  // False when the connection was parked to be answered later.
  bool Answer(int client);
  static void Send(int client, const std::string& answer);
  std::string AnswerFor(const std::string& path) const;

  std::map<std::string, std::string> answers_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::set<std::string> held_;
  bool released_ = false;
  std::vector<std::pair<int, std::string>> parked_;  // connection, its path
  std::thread thread_;
};

}  // namespace kalvora::test
