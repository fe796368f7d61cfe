#include "tests/support/CannedHttpServer.h"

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
  // Port 0 lets the system pick a free one; getsockname below then reads back which it was.
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 16) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    throw std::runtime_error("cannot listen on loopback");
  }
  *port = ntohs(address.sin_port);
  return fd;
}

bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that has
    // gone into an error return, where SIGPIPE would end the whole process.
    const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

Route NotFound() {
  Route route;
  route.status = 404;
  route.contentType = "text/html";
  route.body = "<html><body>Not Found</body></html>";
  return route;
}

// Takes what stands between the first two spaces: in "GET /a.mp3 HTTP/1.1" they are at 3 and 10,
// which gives "/a.mp3". Without both spaces the path is empty.
std::string PathOf(const std::string& head) {
  const size_t start = head.find(' ');
  if (start == std::string::npos) return {};
  const size_t end = head.find(' ', start + 1);
  return end == std::string::npos ? std::string() : head.substr(start + 1, end - start - 1);
}

}  // namespace

CannedHttpServer::CannedHttpServer() {
  listener_ = Listen(&port_);
  acceptor_ = std::thread([this] { Accept(); });
}

// The acceptor already runs when this body starts, so routes go in through Set, which locks. A
// held path without raw bytes gets the 404 answer once released.
CannedHttpServer::CannedHttpServer(const std::map<std::string, std::string>& rawAnswers,
                                   const std::set<std::string>& held)
    : CannedHttpServer() {
  for (const auto& [path, bytes] : rawAnswers) {
    Route route;
    route.raw = bytes;
    route.held = held.contains(path);
    Set(path, std::move(route));
  }
  for (const std::string& path : held) {
    if (rawAnswers.contains(path)) continue;
    Route route = NotFound();
    route.held = true;
    Set(path, std::move(route));
  }
}

CannedHttpServer::~CannedHttpServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  shutdown(listener_, SHUT_RDWR);  // wakes the acceptor
  // Only after this join can no further client or worker be added, so the loops below see them
  // all.
  acceptor_.join();
  close(listener_);
  {
    std::lock_guard lock(mutex_);
    // Only shut down, which ends a blocked recv or send; the worker closes the descriptor itself.
    // The lock is dropped before the joins, since each worker needs it to finish.
    for (const int client : clients_) shutdown(client, SHUT_RDWR);
  }
  released_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void CannedHttpServer::Set(const std::string& path, Route route) {
  std::lock_guard lock(mutex_);
  sequences_.erase(path);
  routes_[path] = std::move(route);
}

void CannedHttpServer::SetSequence(const std::string& path, std::vector<Route> routes) {
  std::lock_guard lock(mutex_);
  routes_.erase(path);
  sequences_[path] = std::move(routes);
}

std::string CannedHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string CannedHttpServer::ClosedPortUrl(const std::string& path) {
  int port = 0;
  close(Listen(&port));  // the port is free again and nothing answers on it
  return "http://127.0.0.1:" + std::to_string(port) + path;
}

std::vector<std::string> CannedHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int CannedHttpServer::Waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

// Release is lasting: held routes requested later are answered without waiting too.
void CannedHttpServer::Release() {
  {
    std::lock_guard lock(mutex_);
    releasedAll_ = true;
  }
  released_.notify_all();
}

Route CannedHttpServer::RouteFor(const std::string& path) {
  if (const auto sequence = sequences_.find(path);
      sequence != sequences_.end() && !sequence->second.empty()) {
    Route next = sequence->second.front();
    if (sequence->second.size() > 1) sequence->second.erase(sequence->second.begin());
    return next;
  }
  const auto found = routes_.find(path);
  return found != routes_.end() ? found->second : NotFound();
}

void CannedHttpServer::Accept() {
  for (;;) {
    const int client = accept(listener_, nullptr, nullptr);
    std::lock_guard lock(mutex_);
    // A client accepted just as the stop begins is closed here, as no worker will own it.
    if (client < 0 || stopping_) {
      if (client >= 0) close(client);
      return;
    }
    clients_.push_back(client);
    workers_.emplace_back([this, client] { Serve(client); });
  }
}

void CannedHttpServer::Serve(int client) {
  std::string head;
  char buffer[4096];
  // The head may arrive in pieces, so the whole text is searched after each read. A client that
  // leaves early gets no answer and is not recorded.
  while (head.find("\r\n\r\n") == std::string::npos) {
    const ssize_t got = recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    head.append(buffer, static_cast<size_t>(got));
  }
  std::optional<Route> route;
  if (head.find("\r\n\r\n") != std::string::npos) {
    std::unique_lock lock(mutex_);
    requests_.push_back(head);
    route = RouteFor(PathOf(head));
    if (route->held && !releasedAll_) {
      ++waiting_;
      // Waiting gives up the mutex, so other requests, Set and Release can go on meanwhile.
      released_.wait(lock, [this] { return releasedAll_ || stopping_; });
      --waiting_;
    }
    if (stopping_) route.reset();
  }
  if (route) Answer(client, *route);
  std::lock_guard lock(mutex_);
  shutdown(client, SHUT_RDWR);
  // Closing and erasing under one lock keeps the destructor from shutting down a descriptor number
  // that has since been reused.
  close(client);
  std::erase(clients_, client);
}

void CannedHttpServer::Answer(int client, const Route& route) {
  if (route.raw) {
    SendAll(client, route.raw->data(), route.raw->size());
    return;
  }
  std::string head = "HTTP/1.1 " + std::to_string(route.status) + " " + Reason(route.status) +
                     "\r\nContent-Type: " + route.contentType + "\r\n";
  if (route.announceLength) head += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
  if (!route.location.empty()) head += "Location: " + route.location + "\r\n";
  head += route.headers;
  head += "Connection: close\r\n\r\n";
  bool ok = SendAll(client, head.data(), head.size());
  const size_t total = std::min(route.body.size(), route.sendOnly.value_or(route.body.size()));
  const auto began = std::chrono::steady_clock::now();
  size_t sent = 0;
  const auto stopping = [this] {
    std::lock_guard lock(mutex_);
    return stopping_;
  };
  while (ok && sent < total && !stopping()) {
    size_t block = total - sent;
    if (route.bytesPerSecond > 0) {
      block = std::min(block, std::max<size_t>(route.bytesPerSecond / 50, 1));
      const auto due =
          began + std::chrono::duration<double>(static_cast<double>(sent) /
                                                static_cast<double>(route.bytesPerSecond));
      std::this_thread::sleep_until(due);
    }
    ok = SendAll(client, route.body.data() + sent, block);
    sent += block;
  }
  if (ok && route.holdAfterSend) {
    // Stall: keep the connection open until the client goes or we stop.
    pollfd watch{client, POLLIN, 0};
    while (!stopping() && poll(&watch, 1, 50) == 0) {
    }
  }
}

}  // namespace kalvora::test
