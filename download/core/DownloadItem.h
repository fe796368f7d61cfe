#pragma once
#include <string>

namespace kalvora {

// One requested download. `Name` is its key: its row's caption, its
// worker's key and the text of the questions.
struct TDownloadItem {
  std::string Url;
  std::string Name;
  std::string Path;  // music folder, separator, file-name stem, ".mp3"
  // The setting `tags` when the download was asked for: the whole file
  // gets an artist and title tag before it takes its name.
  bool Tags = true;

  bool operator==(const TDownloadItem&) const = default;
};

}  // namespace kalvora
