#pragma once
// The settings file: section [Settings] of an INI file named "settings" in
// the data folder. Booleans are stored as "1"/"0" and read as integers, any
// non-zero number being true; a missing file, section or key, or a value
// that is not a 32-bit decimal number, gives the default.
#include <filesystem>
#include <string>

#include "base/IniFile.h"
#include "base/Settings.h"

namespace kalvora {

inline constexpr const char* kSettingsSection = "Settings";
inline constexpr int kMaxRange = 9;
inline constexpr int kMaxVolume = 100;
inline constexpr int kMinParallel = 1;
inline constexpr int kMaxParallel = 10;

// Values read from `ini`; `range`, `volume` and `parallel` outside their ranges are
// brought to the nearest end, since the controls that hold them take
// nothing else.
SettingsValues ReadSettings(const IniFile& ini, const std::string& defaultPath);
// Writes every key into `ini` in this order: path, open, length, quest,
// next, hide, range, errormessages, invert, volume, update, tags, tray,
// closetotray, parallel (the later ones came later: files without them still
// read). Keys already
// present are updated where they stand; other keys and sections stay.
void WriteSettings(IniFile& ini, const SettingsValues& values);

// The file in the data folder.
std::filesystem::path SettingsFilePath(const std::filesystem::path& dataFolder);
// Reads the file; a file that is missing or cannot be read gives the defaults.
SettingsValues LoadSettingsFile(const std::filesystem::path& file, const std::string& defaultPath);
// Updates (or creates) the file, replacing it whole so that it is never left
// half written; throws std::runtime_error when it cannot be written.
void SaveSettingsFile(const std::filesystem::path& file, const SettingsValues& values);

}  // namespace kalvora
