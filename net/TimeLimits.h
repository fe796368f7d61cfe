#pragma once
// How long a call waits on a peer that may go silent: the one home for the
// limits of the page fetches a person waits on. A peer that keeps sending,
// however slowly, stays within the idle limit.
#include <chrono>

namespace kalvora {

struct TimeLimits {
  // To make the connection; zero leaves libcurl's own limit.
  std::chrono::milliseconds connect{0};
  // From the connection until the answer's head is in; zero: no limit.
  std::chrono::milliseconds answer{0};
  // Without a single byte of the answer, head or body; zero: no limit.
  std::chrono::milliseconds idle{0};
};

// The maker's version file at start-up: the start waits for it.
inline constexpr TimeLimits kUpdateCheckLimits{std::chrono::seconds(15), std::chrono::seconds(15),
                                               std::chrono::seconds(15)};
// The log-in at start-up.
inline constexpr TimeLimits kLogInLimits{std::chrono::seconds(30), std::chrono::milliseconds(0),
                                         std::chrono::seconds(30)};
// Each page of a search.
inline constexpr TimeLimits kSearchPageLimits{
    std::chrono::seconds(30), std::chrono::milliseconds(0), std::chrono::seconds(60)};

}  // namespace kalvora
