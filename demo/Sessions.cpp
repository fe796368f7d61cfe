/*
 * Hands out random tokens and remembers them in two sets: tickets, which are spent on first use,
 * and sessions, which stay until the object is destroyed. One mutex guards both sets, and tokens
 * are drawn before it is taken.
 */
#include "demo/Sessions.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace kalvora::demo {

std::string randomToken() {
  std::array<unsigned char, 16> bytes{};
  // A failure throws, since the zeroed array would otherwise become a predictable token.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("no random bytes for a token");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char b : bytes) {
    token.push_back(kHex[b >> 4]);
    token.push_back(kHex[b & 15]);
  }
  return token;
}

std::string Sessions::issueTicket() {
  std::string ticket = randomToken();
  const std::lock_guard lock(mutex_);
  tickets_.insert(ticket);
  return ticket;
}

bool Sessions::redeemTicket(const std::string& ticket) {
  const std::lock_guard lock(mutex_);
  // Check and removal are one step under the lock, so of two requests with the same ticket only
  // one gets true.
  return tickets_.erase(ticket) == 1;
}

std::string Sessions::openSession() {
  std::string token = randomToken();
  const std::lock_guard lock(mutex_);
  sessions_.insert(token);
  return token;
}

bool Sessions::holdsSession(std::string_view cookieHeader) const {
  // "a=1; remixsid=TOKEN; b=2"
  while (!cookieHeader.empty()) {
    const size_t semicolon = cookieHeader.find(';');
    std::string_view pair = cookieHeader.substr(0, semicolon);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    const size_t eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == kSessionCookie) {
      const std::string token(pair.substr(eq + 1));
      const std::lock_guard lock(mutex_);
      // An unknown token does not end the search; a later cookie of the same name may still match.
      if (sessions_.contains(token)) return true;
    }
    if (semicolon == std::string_view::npos) break;
    cookieHeader.remove_prefix(semicolon + 1);
  }
  return false;
}

}  // namespace kalvora::demo
