#pragma once
// Log-in state: one-time tickets that the log-in redirect carries, and the
// session tokens that the log-in cookie holds.
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace kalvora::demo {

inline constexpr std::string_view kSessionCookie = "remixsid";

class Sessions {
 public:
  std::string issueTicket();
  // True once for a ticket that issueTicket gave.
  bool redeemTicket(const std::string& ticket);

  std::string openSession();
  // True when the Cookie header carries a session that openSession gave.
  bool holdsSession(std::string_view cookieHeader) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::string> tickets_;
  std::set<std::string> sessions_;
};

// 32 lower-case hex digits from the system's random source.
std::string randomToken();

}  // namespace kalvora::demo
