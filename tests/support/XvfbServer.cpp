#include "tests/support/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace kalvora::test {
namespace {

// The first line written to `fd` within `limit`; empty when none came.
std::string ReadLine(int fd, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string line;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return {};
    char c = 0;
    if (read(fd, &c, 1) != 1) return {};
    if (c == '\n') return line;
    line += c;
  }
}

}  // namespace

XvfbServer::XvfbServer(int width, int height, int depth, const std::vector<std::string>& more) {
  int report[2];
  if (!OnPath("Xvfb") || pipe(report) != 0) return;
  // Only the writing end goes to the server: it picks a free display
  // number itself and writes it there once it takes connections.
  fcntl(report[0], F_SETFD, FD_CLOEXEC);
  const std::string screen =
      std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
  std::vector<std::string> args{
      "Xvfb", "-displayfd", std::to_string(report[1]), "-nolisten", "tcp", "-screen", "0", screen};
  args.insert(args.end(), more.begin(), more.end());
  server_ = std::make_unique<BackgroundProcess>(args);
  close(report[1]);
  const std::string number = ReadLine(report[0], std::chrono::seconds(10));
  close(report[0]);
  if (server_->started() && !number.empty()) {
    display_ = ":" + number;
  } else {
    server_.reset();
  }
}

}  // namespace kalvora::test
