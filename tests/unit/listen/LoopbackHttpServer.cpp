/*
 * Serves canned routes over loopback, with one thread and one request per connection. The
 * constructor picks a port and starts the accept loop, which hands each socket to a worker that
 * reads the request, copies the route for its path and sends it at the route's pace. One mutex
 * guards the routes and the open sockets, while an atomic flag tells the threads to stop.
 */
#include "tests/unit/listen/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace kalvora::test {
namespace {

int Listen(int* port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  const int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port; getsockname below reads back which one it was.
  address.sin_port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
    close(fd);
    throw std::runtime_error("cannot listen on loopback");
  }
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  *port = ntohs(address.sin_port);
  return fd;
}

bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // A client may hang up mid-body: MSG_NOSIGNAL makes that an error return, not a SIGPIPE that
    // would end the test program.
    const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
  listener_ = Listen(&port_);
  acceptor_ = std::thread([this] { Accept(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  // The flag goes first, so the accept woken by the shutdown sees it. After the join no client or
  // worker can be added, so the lists below are final. The workers are joined without the lock
  // because each takes it to finish.
  stopping_ = true;
  shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  close(listener_);
  {
    std::lock_guard lock(mutex_);
    for (const int fd : clients_) shutdown(fd, SHUT_RDWR);
  }
  for (auto& worker : workers_) worker.join();
}

void LoopbackHttpServer::Set(const std::string& path, Route route) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(route);
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string LoopbackHttpServer::ClosedPortUrl() {
  int port = 0;
  const int fd = Listen(&port);
  close(fd);  // the port is free again and nothing answers on it
  return "http://127.0.0.1:" + std::to_string(port) + "/track.mp3";
}

void LoopbackHttpServer::Accept() {
  for (;;) {
    const int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0 || stopping_) {
      if (fd >= 0) close(fd);
      return;
    }
    std::lock_guard lock(mutex_);
    clients_.push_back(fd);
    workers_.emplace_back([this, fd] { Serve(fd); });
  }
}

void LoopbackHttpServer::Serve(int fd) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    request.append(buffer, static_cast<size_t>(got));
  }
  // "GET /a.mp3 HTTP/1.1" has spaces at 3 and 10, giving the six characters "/a.mp3". A request
  // without two spaces gives an empty path.
  const size_t start = request.find(' ');
  const size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
  const std::string path =
      end == std::string::npos ? std::string() : request.substr(start + 1, end - start - 1);
  Route route;
  {
    std::lock_guard lock(mutex_);
    const auto found = routes_.find(path);
    if (found != routes_.end()) {
      route = found->second;
    } else {
      route.status = 404;
      route.contentType = "text/html";
      route.body = "<html><body>Not Found</body></html>";
    }
  }
  std::string head = "HTTP/1.1 " + std::to_string(route.status) +
                     " X\r\nContent-Type: " + route.contentType + "\r\n";
  // The length is that of the whole body even when sendOnly cuts it short, so the client can
  // notice the missing bytes.
  if (route.announceLength) head += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
  if (!route.location.empty()) head += "Location: " + route.location + "\r\n";
  head += "Connection: close\r\n\r\n";
  bool ok = SendAll(fd, head.data(), head.size());
  const size_t total = std::min(route.body.size(), route.sendOnly.value_or(route.body.size()));
  const auto began = std::chrono::steady_clock::now();
  size_t sent = 0;
  while (ok && sent < total && !stopping_) {
    size_t block = total - sent;
    if (route.bytesPerSecond > 0) {
      // Blocks hold a fiftieth of a second: at 16000 bytes per second, 320 bytes every 20 ms. Due
      // times count from the start, so delays do not add up.
      block = std::min(block, std::max<size_t>(route.bytesPerSecond / 50, 1));
      const auto due =
          began + std::chrono::duration<double>(static_cast<double>(sent) /
                                                static_cast<double>(route.bytesPerSecond));
      std::this_thread::sleep_until(due);
    }
    ok = SendAll(fd, route.body.data() + sent, block);
    sent += block;
  }
  if (ok && route.holdAfterSend) {
    // Stall: keep the connection open until the client goes or we stop.
    pollfd watch{fd, POLLIN, 0};
    while (!stopping_ && poll(&watch, 1, 50) == 0) {
    }
  }
  // Closing and erasing under one lock keeps the destructor from shutting down a descriptor number
  // already reused elsewhere.
  std::lock_guard lock(mutex_);
  shutdown(fd, SHUT_RDWR);
  close(fd);
  std::erase(clients_, fd);
}

}  // namespace kalvora::test
