#pragma once
// The part files and side files failed downloads leave in the music folder:
// removed on request, and at start once they are old.
#include <chrono>
#include <string>

namespace kalvora {

inline constexpr std::chrono::hours kLeftDownloadMaxAge{7 * 24};

// Removes the ".part" and side file a failed download of `target` left
// under any of its names (PartBase), unless a download holds the part file
// now; a part file without a note of ours beside it is another program's
// and stays.
void RemoveLeftDownload(const std::string& target);

// Removes from `folder` (not below it) every part file and side file not
// written to for longer than `maxAge`, except part files a download holds.
// Only plain files of this user with those names are touched, and a part
// file only with a side file of ours beside it.
void RemoveStaleLeftDownloads(const std::string& folder,
                              std::chrono::seconds maxAge = kLeftDownloadMaxAge);

}  // namespace kalvora
