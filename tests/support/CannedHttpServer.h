#pragma once
// A loopback HTTP server whose every answer is set by the test: a status and
// body delivered whole, slowly, cut short or stalled; bytes sent word for word
// for heads a well-behaved server library would refuse to send (a malformed
// Content-Length, for one); or no answer at all until the test releases it.
// Each connection gets one answer and is closed.
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <set>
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
  std::string headers{};       // further header lines, each ending in CR LF
  // Sent as it is in place of a head and body made from the fields above.
  std::optional<std::string> raw{};
  // No answer until Release; the connection stays open meanwhile.
  bool held = false;
};

class CannedHttpServer {
 public:
  CannedHttpServer();  // listens on a free port; every path is a 404 until Set
  // Each path answered with its bytes as they are; requests for the paths in
  // `held` wait for Release.
  explicit CannedHttpServer(const std::map<std::string, std::string>& rawAnswers,
                            const std::set<std::string>& held = {});
  ~CannedHttpServer();
  CannedHttpServer(const CannedHttpServer&) = delete;
  CannedHttpServer& operator=(const CannedHttpServer&) = delete;

  void Set(const std::string& path, Route route);
  // The path answered with each route in turn, one a request; the last one
  // answers every request after.
  void SetSequence(const std::string& path, std::vector<Route> routes);
  std::string Url(const std::string& path) const;
  // A URL of this host on which nothing listens.
  static std::string ClosedPortUrl(const std::string& path = "/");

  // The request heads received so far, in arrival order.
  std::vector<std::string> Requests() const;
  // How many held requests wait for their answer now.
  int Waiting() const;
  // Answers every held request, and later ones at once.
  void Release();

 private:
  void Accept();
  void Serve(int client);
  void Answer(int client, const Route& route);
  Route RouteFor(const std::string& path);  // under mutex_

  int listener_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool stopping_ = false;
  bool releasedAll_ = false;
  int waiting_ = 0;
  std::map<std::string, Route> routes_;
  std::map<std::string, std::vector<Route>> sequences_;  // the next first
  std::vector<std::string> requests_;
  std::vector<int> clients_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace kalvora::test
