#pragma once
// The script that puts a downloaded update in place of the program: the
// program cannot overwrite its own file while it runs, so a script started
// just before the end waits for it, swaps the file and starts the new one.
// Every step is checked: when the new file cannot be put in place, the old
// program is started again with a note (kInstallNoteName) that tells the
// next start why, instead of it downloading the same update once more.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace kalvora {

inline constexpr const char* kUpdateFileName = "Data.tmp";

struct UpdateScriptPlan {
  // The update's own folder (UpdateWorkFolder): "Data.tmp", the script and
  // the note are here, and the script runs with it as its current folder.
  std::filesystem::path folder;
  // The file the update replaces.
  std::filesystem::path program;
  // The process the script waits for.
  int64_t pid = 0;
  // The digest of "Data.tmp", written into the note; only its hexadecimal
  // digits are kept.
  std::string digest;
};

// The Windows batch file, CR LF lines in UTF-8 (the caller writes it in the
// ANSI code page). Names are quoted, and "%" doubled so the batch
// interpreter leaves it alone.
std::string UpdateBatchText(const UpdateScriptPlan& plan);

// The POSIX sh script. It waits until the process has ended, copies the new
// file beside the program (a copy across file systems may be cut; the
// program's own name is only ever taken by a rename within its folder),
// renames it over the program keeping it executable, starts it, and puts
// the old one back when the new one cannot even be started. When
// "Data.tmp" is missing it only removes itself.
std::string UpdateShellText(const UpdateScriptPlan& plan);

// A single-quoted sh word standing for exactly `text`.
std::string ShellQuote(std::string_view text);

// "update.bat" on Windows, "update.sh" elsewhere.
const char* UpdateScriptName();

// `file` made as CreateFreshFile makes it (anything may have been planted
// at the update's names), as a stream; not open when the file cannot be
// made (a folder at the name, for one).
std::ofstream CreateFreshStream(const std::filesystem::path& file);

// Writes this platform's script into the plan's folder; returns its path.
std::filesystem::path WriteUpdateScript(const UpdateScriptPlan& plan);

}  // namespace kalvora
