#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kalvora {

// Splits text into lines at CR LF, a lone CR or a lone LF. A break at the
// very end opens no further line, and an empty text has no lines. The
// history file, result pages, the version file and INI files share these rules.
std::vector<std::string> SplitLines(std::string_view text);
// The same lines as views into `text`, one call each, in order.
void ForEachLine(std::string_view text, const std::function<void(std::string_view)>& line);

}  // namespace kalvora
