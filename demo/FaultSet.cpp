/*
 * Translates fault names to Fault values and back, and packs a comma-separated list into the bit
 * word that Faults wraps. Everything rests on position: the index of a name in kNames is both the
 * numeric value of its Fault and the number of its bit.
 */
#include "demo/FaultSet.h"

#include <array>

namespace kalvora::demo {
namespace {

// Must keep the order of the Fault enumerators; a name inserted in one place only shifts the
// meaning of those after it. The 31 names leave one bit free in the 32-bit word.
constexpr std::array<std::string_view, 31> kNames = {
    "login-no-redirect",
    "login-redirect-error",
    "search-500",
    "bad-duration",
    "marker-at-end",
    "page-over-100",
    "page-no-total",
    "bad-total",
    "drop-mid-body",
    "stall",
    "no-content-length",
    "error-status",
    "slow",
    "version-500",
    "mail-500",
    "hung-probe",
    "nul-titles",
    "marker-titles",
    "long-titles",
    "report-redirect",
    "ignore-ranges",
    "changed-file",
    "endless-body",
    "trickle",
    "silent-login",
    "full-markup",
    "markup-duration",
    "tagged-files",
    "search-500-once",
    "silent-site",
    "silent-search",
};

// Returns a view into the caller's text, which must outlive it.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
                           text.front() == '\n')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

std::optional<Fault> faultFromName(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    // The match is exact, case included.
    if (kNames[i] == name) return static_cast<Fault>(i);
  }
  return std::nullopt;
}

// A value outside the table makes at() throw std::out_of_range.
std::string_view faultName(Fault fault) { return kNames.at(static_cast<size_t>(fault)); }

std::vector<std::string_view> allFaultNames() { return {kNames.begin(), kNames.end()}; }

std::string Faults::describe() const {
  std::string out;
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (has(static_cast<Fault>(i))) {
      if (!out.empty()) out += ',';
      out += kNames[i];
    }
  }
  return out;
}

Faults parseFaults(std::string_view list, std::vector<std::string>& unknown) {
  std::uint32_t bits = 0;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    // Without a comma, substr takes the whole rest. "stall, ,slow" sets bits 9 and 12, giving
    // 0x1200, and the blank item is passed over.
    const std::string_view item = trim(list.substr(0, comma));
    if (!item.empty()) {
      if (const auto fault = faultFromName(item)) {
        bits |= 1u << static_cast<unsigned>(*fault);
      } else {
        // Appended to what the caller already holds, as a copy, so it does not depend on the
        // list's lifetime.
        unknown.emplace_back(item);
      }
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return Faults(bits);
}

}  // namespace kalvora::demo
