#pragma once
// The switches that make the service misbehave on purpose, or answer the way
// a heavier peer would (full-markup). They are set at start (--fault) and
// replaced at run time (POST /_demo/faults), so request threads read them
// through one atomic word.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalvora::demo {

enum class Fault : unsigned {
  LoginNoRedirect,
  LoginRedirectError,
  Search500,
  BadDuration,
  MarkerAtEnd,
  PageOver100,
  PageNoTotal,
  BadTotal,
  DropMidBody,
  Stall,
  NoContentLength,
  ErrorStatus,
  Slow,
  Version500,
  Mail500,
  HungProbe,
  NulTitles,
  MarkerTitles,
  LongTitles,
  ReportRedirect,
  IgnoreRanges,
  ChangedFile,
  EndlessBody,
  Trickle,
  SilentLogin,
  FullMarkup,
  MarkupDuration,
  TaggedFiles,
  Search500Once,
  SilentSite,
  SilentSearch,
};

std::optional<Fault> faultFromName(std::string_view name);
std::string_view faultName(Fault fault);
std::vector<std::string_view> allFaultNames();

// A snapshot of the switches, taken once per request so that one answer is
// made under one set.
class Faults {
 public:
  Faults() = default;
  explicit Faults(std::uint32_t bits) : bits_(bits) {}
  bool has(Fault fault) const { return (bits_ >> static_cast<unsigned>(fault)) & 1u; }
  std::uint32_t bits() const { return bits_; }
  // The names, comma-separated, in declaration order.
  std::string describe() const;

 private:
  std::uint32_t bits_ = 0;
};

// Parses "name,name,...". Unknown names are reported in `unknown`.
Faults parseFaults(std::string_view list, std::vector<std::string>& unknown);

class FaultSwitches {
 public:
  Faults snapshot() const { return Faults(bits_.load(std::memory_order_acquire)); }
  void replace(Faults faults) { bits_.store(faults.bits(), std::memory_order_release); }
  // Switches `fault` off; whether this call found it on. Of several
  // requests at once, exactly one gets the one-shot fault.
  bool take(Fault fault) {
    const std::uint32_t bit = 1u << static_cast<unsigned>(fault);
    return (bits_.fetch_and(~bit, std::memory_order_acq_rel) & bit) != 0;
  }

 private:
  std::atomic<std::uint32_t> bits_{0};
};

}  // namespace kalvora::demo
