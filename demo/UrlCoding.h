#pragma once
// Percent-decoding in the three flavours the service meets.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kalvora::demo {

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// The query part of a raw request target ("/path?a=1&b=2"), split at "&"
// and at the first "=" of each pair; names and values stay encoded.
QueryPairs splitQuery(std::string_view target);

// The first value of `name`, still encoded.
std::optional<std::string> queryValue(const QueryPairs& pairs, std::string_view name);

// Strict decoding: "%XX" with two hex digits is a byte, everything else
// (a "+" included) stays as it is.
std::string percentDecode(std::string_view text);

// Form decoding (application/x-www-form-urlencoded): "+" is a space, then
// as percentDecode.
std::string formDecode(std::string_view text);

// The search query as the program sends it: every byte as "%" and one or
// two hex digits (one for bytes below 16), "|" raw. A "%" that no hex digit
// follows is dropped; "+" is a space, as a browser would mean it.
std::string searchQueryDecode(std::string_view text);

// Form fields of a body, decoded, in the order they came.
QueryPairs decodeFormFields(std::string_view body);

}  // namespace kalvora::demo
