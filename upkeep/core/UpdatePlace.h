#pragma once
// Where the self-update works and what it remembers between runs: a folder
// of its own under the data folder (never the current folder, which may be
// the user's home with files of the same names), whether the program's file
// can be replaced at all, the note the replacement script leaves when it
// could not put the new file in place, and which offered versions the user
// has already been told about.
#include <filesystem>
#include <optional>
#include <string>

namespace kalvora {

// <data folder>/update: "Data.tmp", the script and the notes live here.
std::filesystem::path UpdateWorkFolder(const std::filesystem::path& dataFolder);

// Makes the folder (private to this user) when missing; throws
// std::runtime_error, in Russian, when it cannot.
void MakeUpdateWorkFolder(const std::filesystem::path& folder);

// Why `program` cannot be replaced by this user (its folder is not
// writable, it sits on a read-only place, another user's sticky folder, not
// a plain file), in Russian; nothing when it can. A package install under
// /usr is the usual case.
std::optional<std::string> CannotReplace(const std::filesystem::path& program);

// The script's note of a replacement that failed: the digest of the version
// it tried and the step that failed.
inline constexpr const char* kInstallNoteName = "install-failed";
struct InstallNote {
  std::string digest;
  std::string step;  // "copy", "move", "start" (the old file put back) or "unstarted"
};

// Reads and removes the note; nothing when there is none. A note that is
// not one (too long, no lines) is removed and read as a failed move.
std::optional<InstallNote> TakeInstallNote(const std::filesystem::path& folder);

// The Russian message for a failed installation of `program`.
std::string InstallFailureMessage(const InstallNote& note, const std::filesystem::path& program);

// Offered versions already told about, with the update key in force then:
// the same version under the same key is not offered again, so a start
// never repeats a download that cannot end in an installation. A new
// version, or a key set since, is offered afresh.
bool AlreadyTold(const std::filesystem::path& folder, const std::string& digest,
                 const std::string& updateKey);
// Remembers the verdict; a failure to keep it is logged, not thrown.
void RememberTold(const std::filesystem::path& folder, const std::string& digest,
                  const std::string& updateKey);

}  // namespace kalvora
