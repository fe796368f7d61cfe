/*
 * Moves the program's settings between an INI file and a plain struct of values. Reading starts
 * from the struct's own defaults and replaces what the file holds, bringing numbers into the range
 * their controls take; writing puts the values into the INI data as they are. Loading tolerates a
 * file it cannot read, while saving lets the error through to the caller.
 */
#include "app/core/SettingsFile.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "base/Log.h"

namespace kalvora {
namespace {

// The range check comes before the narrowing cast: 4294967301 would otherwise turn into 5. Such a
// number gives the fallback and never reaches the caller's clamp, so a volume of 500 becomes 100
// but one of 5000000000 becomes the default.
int ReadInt(const IniFile& ini, const char* key, int fallback) {
  const long long value = ini.GetInt(kSettingsSection, key, fallback);
  // The values are 32-bit integers: one that does not fit is not a number.
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return fallback;
  return static_cast<int>(value);
}

// The fallback travels as 1 or 0, so a missing or oversized value comes back as the default; 2 or
// -1 in the file counts as true.
bool ReadBool(const IniFile& ini, const char* key, bool fallback) {
  return ReadInt(ini, key, fallback ? 1 : 0) != 0;
}

}  // namespace

SettingsValues ReadSettings(const IniFile& ini, const std::string& defaultPath) {
  // Holds the defaults: each read below passes a member's present value as the fallback, then
  // overwrites that member.
  SettingsValues v;
  v.path = ini.GetString(kSettingsSection, "path", defaultPath);
  v.length = ReadBool(ini, "length", v.length);
  v.quest = ReadBool(ini, "quest", v.quest);
  v.open = ReadBool(ini, "open", v.open);
  v.next = ReadBool(ini, "next", v.next);
  v.hide = ReadBool(ini, "hide", v.hide);
  v.range = std::clamp(ReadInt(ini, "range", v.range), 0, kMaxRange);
  v.invert = ReadBool(ini, "invert", v.invert);
  v.volume = std::clamp(ReadInt(ini, "volume", v.volume), 0, kMaxVolume);
  v.mute = std::clamp(ReadInt(ini, "mute", v.mute), 0, kMaxVolume);
  v.errormessages = ReadBool(ini, "errormessages", v.errormessages);
  v.update = ReadBool(ini, "update", v.update);
  v.tags = ReadBool(ini, "tags", v.tags);
  v.tray = ReadBool(ini, "tray", v.tray);
  v.closetotray = ReadBool(ini, "closetotray", v.closetotray);
  v.parallel = std::clamp(ReadInt(ini, "parallel", v.parallel), kMinParallel, kMaxParallel);
  return v;
}

void WriteSettings(IniFile& ini, const SettingsValues& v) {
  ini.Set(kSettingsSection, "path", v.path);
  ini.SetBool(kSettingsSection, "open", v.open);
  ini.SetBool(kSettingsSection, "length", v.length);
  ini.SetBool(kSettingsSection, "quest", v.quest);
  ini.SetBool(kSettingsSection, "next", v.next);
  ini.SetBool(kSettingsSection, "hide", v.hide);
  ini.SetInt(kSettingsSection, "range", v.range);
  ini.SetBool(kSettingsSection, "errormessages", v.errormessages);
  ini.SetBool(kSettingsSection, "invert", v.invert);
  ini.SetInt(kSettingsSection, "volume", v.volume);
  ini.SetBool(kSettingsSection, "update", v.update);
  ini.SetBool(kSettingsSection, "tags", v.tags);
  ini.SetBool(kSettingsSection, "tray", v.tray);
  ini.SetBool(kSettingsSection, "closetotray", v.closetotray);
  // Muted at the end, the program starts silent and its unmute still knows
  // the level to go back to.
  ini.SetInt(kSettingsSection, "mute", v.mute);
  ini.SetInt(kSettingsSection, "parallel", v.parallel);
}

std::filesystem::path SettingsFilePath(const std::filesystem::path& dataFolder) {
  return dataFolder / "settings";
}

SettingsValues LoadSettingsFile(const std::filesystem::path& file, const std::string& defaultPath) {
  IniFile ini;
  // When Load throws, the assignment does not happen and `ini` stays empty, so ReadSettings gives
  // the defaults and `defaultPath`. Other kinds of exception pass through.
  try {
    ini = IniFile::Load(file);
  } catch (const std::runtime_error& error) {
    // The profile functions read an unreadable file as an empty one.
    LogWarning(LogArea::App, "settings read as empty: " + std::string(error.what()));
  }
  return ReadSettings(ini, defaultPath);
}

void SaveSettingsFile(const std::filesystem::path& file, const SettingsValues& values) {
  // The present file is read first so that keys and sections this program does not write survive.
  // An error here is not caught as it is in LoadSettingsFile: treating the file as empty would
  // replace it and lose them.
  IniFile ini = IniFile::Load(file);
  WriteSettings(ini, values);
  ini.Save(file);
}

}  // namespace kalvora
