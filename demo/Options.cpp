/*
 * Turns the command line into an Options value and builds the help text. parseOptions walks argv
 * once, pairing each option with the argument after it and sending numeric values through number.
 * Unknown fault names and the two required options are judged only after the loop, when the whole
 * line has been read. Each refusal leaves as a thrown UsageError, so a caller never receives
 * half-filled options.
 */
#include "demo/Options.h"

#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kalvora::demo {
namespace {

// Both bounds are inclusive. from_chars skips no blanks and takes no plus sign, so " 5" and "+5"
// are refused, and a value too big for long comes back as an error in ec.
long number(std::string_view option, std::string_view text, long min, long max) {
  long value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // For "80x" from_chars reports success with 80 and stops at the x; only the comparison of ptr
  // with the end of the text refuses it.
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value < min ||
      value > max) {
    throw UsageError(std::string(option) + " wants a number from " + std::to_string(min) + " to " +
                     std::to_string(max));
  }
  return value;
}

}  // namespace

std::string usageText() {
  std::string faults;
  for (const auto name : allFaultNames()) {
    // Each name brings its line break in front, so the text after the list has to open with one of
    // its own.
    faults += "\n    ";
    faults += name;
  }
  return "usage: kalvora-demo-service --port N --state DIR [--tracks N] [--fault NAME]...\n"
         "         [--email E] [--password P] [--program FILE] [--version-name TEXT]\n"
         "         [--sign-key PEM] [--version-file FILE] [--cache DIR] [--drop-at PERCENT]\n"
         "         [--throttle BYTES]\n"
         "  --port N           port on 127.0.0.1; 0 picks a free one\n"
         "  --state DIR        requests.jsonl and the audio cache go here\n"
         "  --tracks N         searchable catalogue size (default 1200)\n"
         "  --fault NAME       switch a fault on (repeatable); names:" +
         faults +
         "\n"
         "  --email E          demo account e-mail (default demo@kalvora.local)\n"
         "  --password P       demo account password (default empty)\n"
         "  --program FILE     the program file the maker's site offers\n"
         "  --version-name T   line 2 of /version_2 (default 2.1)\n"
         "  --sign-key PEM     Ed25519 private key; adds the signature as line 4\n"
         "  --version-file F   serve F verbatim as /version_2\n"
         "  --cache DIR        encoded audio cycles (default <state>/mp3-cache); may be\n"
         "                     shared by several services\n"
         "  --drop-at PERCENT  where drop-mid-body breaks a body off (default 50)\n"
         "  --throttle BYTES   every file body at most BYTES a second (default: no limit)\n"
         "See demo/README.md.\n";
}

Options parseOptions(int argc, const char* const* argv) {
  Options options;
  bool haveState = false;
  std::vector<std::string> unknownFaults;
  std::uint32_t faultBits = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    // Help ends the parse at once, so it works without --port and --state and even after an
    // unknown fault name. A bad option further left still throws first.
    if (option == "--help" || option == "-h") {
      options.help = true;
      return options;
    }
    if (i + 1 >= argc) throw UsageError(std::string(option) + " needs a value");
    // The next argument is taken as the value whatever it looks like: "--email --help" sets the
    // e-mail to "--help".
    const std::string_view value = argv[++i];
    if (option == "--port") {
      options.port = static_cast<int>(number(option, value, 0, 65535));
    } else if (option == "--state") {
      options.stateDir = value;
      // An empty directory counts as not given. The last --state decides, so an empty one after a
      // good one brings back the "required" error.
      haveState = !value.empty();
    } else if (option == "--cache") {
      options.cacheDir = std::filesystem::path(value);
    } else if (option == "--tracks") {
      options.tracks = static_cast<std::size_t>(number(option, value, 0, 100000));
    } else if (option == "--fault") {
      // Faults add up over repeated options, while the other options keep their last value.
      faultBits |= parseFaults(value, unknownFaults).bits();
    } else if (option == "--email") {
      options.email = value;
    } else if (option == "--password") {
      options.password = value;
    } else if (option == "--program") {
      options.program = std::filesystem::path(value);
    } else if (option == "--version-name") {
      options.versionName = value;
    } else if (option == "--sign-key") {
      options.signKey = std::filesystem::path(value);
    } else if (option == "--version-file") {
      options.versionFile = std::filesystem::path(value);
    } else if (option == "--drop-at") {
      options.dropAtPercent = static_cast<int>(number(option, value, 0, 100));
    } else if (option == "--throttle") {
      // The lower bound refuses 0, so an unlimited rate is had only by leaving the option out.
      options.throttle = static_cast<std::uint64_t>(number(option, value, 1024, 1L << 30));
    } else {
      throw UsageError("unknown option " + std::string(option));
    }
  }
  if (!unknownFaults.empty()) throw UsageError("unknown fault " + unknownFaults.front());
  // number lets no negative port through, so -1 can only be the default, meaning the option was
  // missing; 0 is a valid choice.
  if (options.port < 0) throw UsageError("--port is required");
  if (!haveState) throw UsageError("--state is required");
  options.faults = Faults(faultBits);
  return options;
}

}  // namespace kalvora::demo
