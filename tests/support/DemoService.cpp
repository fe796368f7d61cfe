/*
 * Forks and execs the demo service, learns its port from the first line it prints, and ends the
 * process again on destruction. The constructor starts the child with its stdout on a pipe and
 * turns the ready line into port_, from which the address methods build their strings. Faults and
 * the log-in go to the running process over HTTP, while the recorded requests are read from a file
 * in the state folder. A pid_ above zero means there is a child that stop() still has to reap.
 */
#include "tests/support/DemoService.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include "tests/support/PlainHttp.h"
#include "tests/support/WaitFor.h"

namespace kalvora::test {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(30);
constexpr auto kStopTimeout = std::chrono::seconds(10);
constexpr std::string_view kReadyLine = "listening on http://127.0.0.1:";

// Two levels up from the executable: /b/tools/demo gives /b/demo-cache.
std::filesystem::path sharedAudioCache() {
  return std::filesystem::path(KALVORA_DEMO_SERVICE).parent_path().parent_path() / "demo-cache";
}

// Reads the child's first line of output, or less when it ends or the
// time is up.
std::string readFirstLine(int fd) {
  // One deadline covers all the reads, so output that trickles in without a newline cannot stretch
  // the wait.
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  std::string text;
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd pfd{fd, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  // Without a newline find gives npos, and substr then returns all the text so far, which the
  // constructor can quote in its error.
  return text.substr(0, text.find('\n'));
}

}  // namespace

DemoService::DemoService(const std::vector<std::string>& extraArgs) : state_("kalvora-demo") {
  // The argument list is complete before the fork, because the child must not allocate memory
  // before exec.
  std::vector<std::string> args = {
      KALVORA_DEMO_SERVICE,       "--port", "0", "--state", state_.path().string(), "--cache",
      sharedAudioCache().string()};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  // These pointers lead into the strings of args, so args must not change from here until exec;
  // execv needs the closing null.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // O_CLOEXEC closes both pipe ends at exec, while the copy that dup2 puts on stdout does not
  // inherit the flag and stays open.
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    // Only async-signal-safe calls until exec. The service goes with the
    // test process even when that dies without running destructors.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that died before prctl took effect sends no signal any more; the changed parent pid
    // reveals that case.
    if (::getppid() != parent) ::_exit(127);
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  // The parent's write end is closed by now, so a child that exits early gives end of file here
  // instead of using up the whole timeout.
  const std::string line = readFirstLine(pipeFds[0]);
  ::close(pipeFds[0]);

  if (line.rfind(kReadyLine, 0) == 0) {
    try {
      // stoi stops at the first character that is no digit, so "43817/" would still give 43817.
      port_ = std::stoi(line.substr(kReadyLine.size()));
    } catch (const std::exception&) {
      port_ = 0;
    }
  }
  if (port_ <= 0) {
    // A constructor that throws gets no destructor call, so the child has to be stopped here.
    stop();
    throw std::runtime_error("the demo service did not start; its first line was: \"" + line +
                             "\"");
  }
}

DemoService::~DemoService() { stop(); }

void DemoService::stop() noexcept {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  const bool ended = WaitFor(
      [&] {
        // WNOHANG keeps each poll from blocking, so the time limit holds. An error other than
        // EINTR, such as no such child, also counts as ended.
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        return done == pid_ || (done < 0 && errno != EINTR);
      },
      kStopTimeout);
  if (!ended) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  }
  // Makes a further call return at once, so a pid the system may have reused is not signalled.
  pid_ = -1;
}

std::string DemoService::hostPort() const { return "127.0.0.1:" + std::to_string(port_); }

std::string DemoService::baseUrl() const { return "http://" + hostPort(); }

std::string DemoService::url(std::string_view pathAndQuery) const {
  return baseUrl() + std::string(pathAndQuery);
}

std::string DemoService::fileHostPattern() const { return hostPort() + "/cs{server}"; }

void DemoService::setFaults(const std::vector<std::string>& faults) const {
  std::string list;
  for (const auto& fault : faults) {
    if (!list.empty()) list += ',';
    list += fault;
  }
  HttpRequest request;
  request.url = url("/_demo/faults");
  request.method = "POST";
  request.body = list;
  request.contentType = "text/plain";
  const HttpReply reply = httpRequest(request);
  if (reply.status != 200) {
    throw std::runtime_error("the demo service refused the faults \"" + list +
                             "\": " + (reply.complete ? reply.body : reply.error));
  }
}

std::string DemoService::logInCookie() const {
  // httpGet follows no redirects, so the two steps are made by hand: the log-in answers 302, and
  // the page it points to sets the cookie.
  const HttpReply login =
      httpGet(url("/?act=login&to=&from_host=" + hostPort() +
                  "&from_protocol=http&pda=1&email=demo%40kalvora.local&pass="));
  const auto location = login.header("location");
  if (login.status != 302 || !location)
    throw std::runtime_error("the demo log-in did not redirect");
  const HttpReply done = httpGet(*location);
  const auto setCookie = done.header("set-cookie");
  if (done.status != 200 || !setCookie) throw std::runtime_error("the demo log-in set no cookie");
  // Drops the cookie's attributes: "remixsid=abc; path=/" becomes "remixsid=abc".
  return setCookie->substr(0, setCookie->find(';'));
}

std::vector<RecordedRequest> DemoService::requests() const {
  return readRequestLog(stateDir() / "requests.jsonl");
}

std::vector<RecordedRequest> DemoService::requests(std::string_view pathPrefix) const {
  std::vector<RecordedRequest> matching;
  // requests() returns a fresh vector, so its elements can be moved out.
  for (auto& request : requests()) {
    if (request.path.rfind(pathPrefix, 0) == 0) matching.push_back(std::move(request));
  }
  return matching;
}

}  // namespace kalvora::test
