/*
 * Answers the version and help options with finished text. Whole arguments are compared, so
 * "--versions" or "-vh" matches neither.
 */
#include "app/core/CommandLine.h"

namespace kalvora {

CommandLineReply ReadCommandLine(const std::vector<std::string_view>& args,
                                 std::string_view version) {
  for (const std::string_view arg : args) {
    if (arg == "--version" || arg == "-v") {
      return {false, "kalvora " + std::string(version) + "\n"};
    }
    if (arg == "--help" || arg == "-h") {
      return {false,
              "Usage: kalvora [--help | --version]\n"
              "\n"
              "Find, play and download music from an online music service.\n"
              "\n"
              "  -h, --help     print this text and exit\n"
              "  -v, --version  print the program's version and exit\n"
              "\n"
              "Settings, search history and the log are kept in ~/.local/share/Kalvora;\n"
              "see kalvora(1).\n"};
    }
  }
  // The default reply has `run` true and no text, so an empty list or an unknown option lets the
  // program start.
  return {};
}

}  // namespace kalvora
