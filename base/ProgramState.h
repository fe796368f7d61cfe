#pragma once
// The program-wide state shared by the subsystems. Owned by the main window;
// values that a worker thread writes are atomics.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Music.h"

namespace kalvora {

struct ProgramState {
  TMusicTable MusicTable;
  int32_t MusicCount = 0;
  int32_t TotalMusicCount = 0;
  int32_t OldMusic = -1;

  std::atomic<int32_t> SoundInfoRunning{0};

  std::atomic<bool> StreamLoading{false};
  int32_t StreamFileSize = 0;
  int32_t StreamLoaded = 0;
  int32_t MuteVolume = 0;
  std::string TotalTimeText;
  std::string PlayTimeText;

  std::string ErrorText;
  std::string ErrorClass;
  std::vector<std::string> VersionLines;
  bool VersionLinesCreated = false;

  bool Scanning = false;
  bool Redirected = false;

  std::filesystem::path DataFolder;
};

}  // namespace kalvora
