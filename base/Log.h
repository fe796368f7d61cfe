#pragma once
// The program's trace as the Qt-free floors write it: one area a floor or
// subsystem, and a warning for every error that is caught and not shown.
// The window side connects a sink that hands the lines to Qt's categorised
// logging (and so to the log file); without a sink they go to standard error.
//
// What goes in a line is the caller's care: never a password, a cookie value
// or an account e-mail. URLs go through UrlForLog.
#include <string>
#include <string_view>

namespace kalvora {

enum class LogArea { Base, Net, Search, Listen, Download, Upkeep, App };
enum class LogLevel { Info, Warning };

// The category an area writes under, e.g. "kalvora.download".
std::string_view LogAreaName(LogArea area);

// Where lines go. A plain function, so that connecting it and calling it
// from any thread are single atomic steps.
using LogSink = void (*)(LogArea area, LogLevel level, std::string_view text);
// Connects `sink` (nullptr: standard error again); returns the one before.
LogSink SetLogSink(LogSink sink);

void Log(LogArea area, LogLevel level, std::string_view text);
inline void LogWarning(LogArea area, std::string_view text) { Log(area, LogLevel::Warning, text); }
inline void LogInfo(LogArea area, std::string_view text) { Log(area, LogLevel::Info, text); }

// A URL as a log line may show it: scheme, host and path. The query and the
// fragment (the log-in carries the account there) and any user part before
// the host are left out.
std::string UrlForLog(std::string_view url);

}  // namespace kalvora
