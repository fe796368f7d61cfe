/*
 * Replaces the control characters of each message and passes it to the connected sink, or to
 * standard error when there is none. The sink is one process-wide atomic pointer that SetLogSink
 * swaps and Log reads, so neither takes a lock.
 */
#include "base/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace kalvora {
namespace {

// A local static is made on first use, so logging works even while other globals are still being
// constructed.
std::atomic<LogSink>& Sink() {
  static std::atomic<LogSink> sink{nullptr};
  return sink;
}

void ToStandardError(LogArea area, LogLevel level, std::string_view text) {
  std::string line(LogAreaName(area));
  line += level == LogLevel::Warning ? ": warning: " : ": ";
  line += text;
  line += '\n';
  // One write a line, so lines of several threads do not interleave.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

std::string_view LogAreaName(LogArea area) {
  switch (area) {
    case LogArea::Base:
      return "kalvora.base";
    case LogArea::Net:
      return "kalvora.net";
    case LogArea::Search:
      return "kalvora.search";
    case LogArea::Listen:
      return "kalvora.listen";
    case LogArea::Download:
      return "kalvora.download";
    case LogArea::Upkeep:
      return "kalvora.upkeep";
    case LogArea::App:
      return "kalvora.app";
  }
  return "kalvora";
}

LogSink SetLogSink(LogSink sink) { return Sink().exchange(sink); }

void Log(LogArea area, LogLevel level, std::string_view text) {
  // Names and messages from outside may hold line breaks; a line of the log
  // stays one line, so none can pose as another.
  std::string line(text);
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 letters
  // would turn into blanks.
  std::replace_if(
      line.begin(), line.end(),
      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, ' ');
  // Loaded once, so a swap to nullptr after the test cannot reach the call.
  if (const LogSink sink = Sink().load()) {
    sink(area, level, line);
  } else {
    ToStandardError(area, level, line);
  }
}

std::string UrlForLog(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  const size_t scheme = url.find("://");
  const size_t hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
  const size_t pathStart = std::min(url.find('/', hostStart), url.size());
  const std::string_view authority = url.substr(hostStart, pathStart - hostStart);
  // The last at sign ends the user part, so one inside a password is cut as well: of "u:p@q@host"
  // only "host" remains.
  const size_t at = authority.rfind('@');
  std::string safe(url.substr(0, hostStart));
  safe += at == std::string_view::npos ? authority : authority.substr(at + 1);
  safe += url.substr(pathStart);
  return safe;
}

}  // namespace kalvora
