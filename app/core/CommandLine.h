#pragma once
// The few options the program answers on its own, before any window or
// display is needed; everything else on the command line is left to Qt.
#include <string>
#include <string_view>
#include <vector>

namespace kalvora {

struct CommandLineReply {
  // Whether the program goes on to its windows; when not, `text` goes to
  // standard output and the program ends with success.
  bool run = true;
  std::string text;
};

// `args` without the program's own name; the first of --help/-h and
// --version/-v decides.
CommandLineReply ReadCommandLine(const std::vector<std::string_view>& args,
                                 std::string_view version);

}  // namespace kalvora
