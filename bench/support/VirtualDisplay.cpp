#include "bench/support/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace kalvora::bench {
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

VirtualDisplay::VirtualDisplay() {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    name_ = std::string("X display ") + display;
    return;
  }
  int report[2];
  if (test::OnPath("Xvfb") && pipe(report) == 0) {
    // Only the writing end goes to the server: it picks a free display
    // number itself and writes it there once it takes connections.
    fcntl(report[0], F_SETFD, FD_CLOEXEC);
    server_ = std::make_unique<test::BackgroundProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(report[1]), "-nolisten",
                                 "tcp", "-screen", "0", "1024x768x24"});
    close(report[1]);
    const std::string number = ReadLine(report[0], std::chrono::seconds(10));
    close(report[0]);
    if (server_->started() && !number.empty()) {
      setenv("DISPLAY", (":" + number).c_str(), 1);
      setenv("QT_QPA_PLATFORM", "xcb", 1);
      name_ = "Xvfb :" + number;
      return;
    }
    server_.reset();
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

}  // namespace kalvora::bench
