// The INI reader and the settings loader over any file text. Whatever the
// file holds, the values read must survive being written back and read again,
// and a document must come back from its own text unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/SettingsFile.h"
#include "base/IniFile.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kalvora::IniFile ini = kalvora::IniFile::Parse(text);
  const std::string defaultPath = "/home/user/Music";

  const kalvora::SettingsValues read = kalvora::ReadSettings(ini, defaultPath);
  FUZZ_CHECK(read.range >= 0 && read.range <= kalvora::kMaxRange);
  FUZZ_CHECK(read.volume >= 0 && read.volume <= kalvora::kMaxVolume);
  FUZZ_CHECK(read.parallel >= kalvora::kMinParallel && read.parallel <= kalvora::kMaxParallel);

  const std::string before = ini.Text();
  FUZZ_CHECK(kalvora::IniFile::Parse(before).Text() == before);

  kalvora::WriteSettings(ini, read);
  const kalvora::IniFile reread = kalvora::IniFile::Parse(ini.Text());
  FUZZ_CHECK(kalvora::ReadSettings(reread, defaultPath) == read);

  // Keys of other sections are left as they were.
  const auto other = kalvora::IniFile::Parse(text).Get("Other", "key");
  FUZZ_CHECK(reread.Get("Other", "key") == other);
  return 0;
}
