#pragma once
// The script that puts a downloaded update in place of the program: the
// program cannot overwrite its own file while it runs, so a script started
// just before the end waits for it, swaps the file and starts the new one.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace kalvora {

inline constexpr const char* kUpdateFileName = "Data.tmp";

// The Windows batch file, thirteen CR LF lines in UTF-8 (the caller writes
// it in the ANSI code page). It waits by retrying the deletion of the
// program's file, which Windows refuses while the program runs; names are
// quoted, and "%" doubled so the batch interpreter leaves it alone.
std::string UpdateBatchText(std::string_view programName);

// The POSIX sh script: waits until process `pid` has ended, moves `newFile`
// over `program` keeping it executable, starts it and removes itself. When
// `newFile` is missing it only removes itself.
std::string UpdateShellText(const std::filesystem::path& newFile,
                            const std::filesystem::path& program, int64_t pid);

// A single-quoted sh word standing for exactly `text`.
std::string ShellQuote(std::string_view text);

// "update.bat" on Windows, "update.sh" elsewhere.
const char* UpdateScriptName();

// `file` made as CreateFreshFile makes it (the current folder may hold
// anything planted at the update's names), as a stream; not open when the
// file cannot be made (a folder at the name, for one).
std::ofstream CreateFreshStream(const std::filesystem::path& file);

// Writes this platform's script into `folder` for replacing `program` with
// `folder`/Data.tmp once process `pid` has ended; returns its path.
std::filesystem::path WriteUpdateScript(const std::filesystem::path& folder,
                                        const std::filesystem::path& program, int64_t pid);

}  // namespace kalvora
