#include "download/core/LeftDownloads.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "download/core/PartFile.h"
#include "download/core/ResumeNote.h"

namespace kalvora {
namespace {

constexpr std::string_view kPartEnding = ".part";
constexpr std::string_view kNoteEnding = ".info";
// ".part" and ".info" after the base of the names (PartBase).
constexpr size_t kSuffixBytes = 5;

// Removes the part file at `base` and its note, when the note is ours and
// no download holds the part file.
void RemoveLeftPart(const std::string& base) {
  // Other programs name their unfinished downloads "<name>.part" too (a
  // browser keeps a paused one so): only a part file with our note beside
  // it is one of ours.
  if (!HasResumeNote(base)) return;
  const std::string partPath = base + std::string(kPartEnding);
  std::optional<PartFile> part = PartFile::Reopen(base, partPath);
  // A part file held by a running download stays, and so does its note.
  if (!part && ::access(partPath.c_str(), F_OK) == 0) return;
  RemoveResumeNote(base);
  if (part) part->Discard();
}

}  // namespace

void RemoveLeftDownload(const std::string& target) {
  for (int index = 0; index < kPartNames; ++index) RemoveLeftPart(PartBase(target, index));
}

void RemoveStaleLeftDownloads(const std::string& folder, std::chrono::seconds maxAge) {
  namespace fs = std::filesystem;
  const std::time_t oldest = std::time(nullptr) - static_cast<std::time_t>(maxAge.count());
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return;
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    if (error) return;
    const std::string path = entries->path().string();
    const bool part = path.ends_with(kPartEnding);
    if (!part && !path.ends_with(kNoteEnding)) continue;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_mtime >= oldest)
      continue;
    const std::string base = path.substr(0, path.size() - kSuffixBytes);
    if (part) {
      RemoveLeftPart(base);
    } else if (::access((base + std::string(kPartEnding)).c_str(), F_OK) != 0) {
      RemoveResumeNote(base);
    }
  }
}

}  // namespace kalvora
