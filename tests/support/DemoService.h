#pragma once
// Starts the demo music service for one test and stops it afterwards.
//
//   DemoService service;                       // fresh state, no faults
//   DemoService service({"--fault", "stall"}); // extra command-line options
//   settings.FileHostPattern = service.fileHostPattern();
//   ...
//   service.setFaults({"drop-mid-body"});      // replace the faults at run time
//   for (const auto& r : service.requests("/gsearch.php")) ...
//
// The service listens on a free port of 127.0.0.1 and keeps its state
// (requests.jsonl) in a temporary folder of its own. Its encoded audio is
// cached in the build tree and shared by all services of the test run.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/RecordedRequest.h"
#include "tests/support/TempDir.h"

namespace kalvora::test {

class DemoService {
 public:
  static constexpr std::string_view kEmail = "demo@kalvora.local";
  static constexpr std::string_view kSessionCookie = "remixsid";

  // Starts the service and waits (up to 30 s) until it listens; throws
  // std::runtime_error when it does not.
  explicit DemoService(const std::vector<std::string>& extraArgs = {});
  // SIGTERM, then waits for the process (SIGKILL after 10 s).
  ~DemoService();
  DemoService(const DemoService&) = delete;
  DemoService& operator=(const DemoService&) = delete;

  int port() const { return port_; }
  std::string hostPort() const;                          // "127.0.0.1:PORT"
  std::string baseUrl() const;                           // "http://127.0.0.1:PORT"
  std::string url(std::string_view pathAndQuery) const;  // baseUrl() + pathAndQuery
  // The FileHostPattern setting that points track files at this service.
  std::string fileHostPattern() const;  // "127.0.0.1:PORT/cs{server}"

  // Replaces the fault switches; an empty list switches all off. Throws
  // when the service refuses a name.
  void setFaults(const std::vector<std::string>& faults) const;

  // Logs in with the demo account and returns the Cookie header value
  // ("remixsid=...") for requests made without the program.
  std::string logInCookie() const;

  // The requests so far, oldest first; with a prefix, those whose path
  // starts with it.
  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requests(std::string_view pathPrefix) const;

  const std::filesystem::path& stateDir() const { return state_.path(); }
  pid_t pid() const { return pid_; }

 private:
  void stop() noexcept;

  TempDir state_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace kalvora::test
