#pragma once
// The download list kept between runs: a small file "downloads" in the
// data folder, saved whole and atomically whenever the list changes.
//
// The first line marks it as ours and gives its version; then one line per
// row: "row STATE BYTES TOTAL URL NAME PATH [REASON]", every text
// percent-escaped so that it is one word. A running row is written as
// paused: at the next start its worker is gone and its part waits to go on.
// Anything the writer would not have written refuses the whole file, which
// is put aside rather than overwritten.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "download/core/DownloadQueue.h"

namespace kalvora {

// Far more rows than a person keeps; a longer list loses its oldest
// finished rows, then its last ones, when it is saved.
inline constexpr size_t kMaxListRows = 10000;
// A file above this is not one of ours.
inline constexpr size_t kMaxListBytes = size_t{8} << 20;

std::filesystem::path DownloadListPath(const std::filesystem::path& dataFolder);

std::string FormatDownloadList(const std::vector<DownloadRow>& rows);

struct ParsedDownloadList {
  std::vector<DownloadRow> rows;
  // Why the text was refused (for the user); empty when it was read.
  std::string refused;
};
ParsedDownloadList ParseDownloadList(std::string_view text);

struct LoadedDownloadList {
  std::vector<DownloadRow> rows;
  // Why the file was refused; empty when it was read or there was none.
  std::string refused;
  // Where a refused file was put aside, when it could be.
  std::optional<std::filesystem::path> keptAt;
};
// Never throws: a file that cannot be read is refused like a broken one.
LoadedDownloadList LoadDownloadList(const std::filesystem::path& file);
// Throws std::runtime_error when it cannot be written; the earlier file
// then stays.
void SaveDownloadList(const std::filesystem::path& file, const std::vector<DownloadRow>& rows);

}  // namespace kalvora
