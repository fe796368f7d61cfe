#pragma once
// Which HTTP answers carry what was asked for and which say it failed. A
// 3xx that was not followed (one naming no target, a 304) is neither: a
// page fetch hands it back as it is, and nothing takes it for the file.
namespace kalvora {

inline constexpr long kPartialContent = 206;
inline constexpr long kRangeNotSatisfiable = 416;

// A 2xx: the body is what was asked for (for a range, 206 is one of them).
constexpr bool IsSuccessStatus(long status) { return status >= 200 && status <= 299; }

// A 4xx or 5xx: the server says the request failed.
constexpr bool IsErrorStatus(long status) { return status >= 400; }

}  // namespace kalvora
