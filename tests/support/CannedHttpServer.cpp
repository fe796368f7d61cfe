#include "tests/support/CannedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace kalvora::test {

CannedHttpServer::CannedHttpServer(std::map<std::string, std::string> answers,
                                   std::set<std::string> held)
    : answers_(std::move(answers)), held_(std::move(held)) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  if (listener_ < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      listen(listener_, 16) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(listener_);
    throw std::runtime_error("cannot listen on loopback");
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

CannedHttpServer::~CannedHttpServer() {
  stopping_.store(true);
  thread_.join();
  close(listener_);
  for (const auto& [client, path] : parked_) close(client);
}

std::string CannedHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> CannedHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int CannedHttpServer::Waiting() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(parked_.size());
}

void CannedHttpServer::Release() {
  std::vector<std::pair<int, std::string>> parked;
  {
    std::lock_guard lock(mutex_);
    released_ = true;
    parked.swap(parked_);
  }
  for (const auto& [client, path] : parked) {
    Send(client, AnswerFor(path));
    close(client);
  }
}

std::string CannedHttpServer::AnswerFor(const std::string& path) const {
  const auto found = answers_.find(path);
  return found != answers_.end() ? found->second
                                 : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
}

void CannedHttpServer::Send(int client, const std::string& answer) {
  size_t sent = 0;
  while (sent < answer.size()) {
    const ssize_t put = send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
    if (put <= 0) return;
    sent += static_cast<size_t>(put);
  }
}

void CannedHttpServer::Serve() {
  while (!stopping_.load()) {
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, 20) <= 0) continue;
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    if (Answer(client)) close(client);
  }
}

bool CannedHttpServer::Answer(int client) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    pollfd waiting{client, POLLIN, 0};
    if (poll(&waiting, 1, 2000) <= 0) return true;
    const ssize_t got = recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) return true;
    head.append(buffer, static_cast<size_t>(got));
  }
  const auto pathStart = head.find(' ') + 1;
  const std::string path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(head);
    if (!released_ && held_.contains(path)) {
      parked_.emplace_back(client, path);
      return false;
    }
  }
  Send(client, AnswerFor(path));
  return true;
}

}  // namespace kalvora::test
