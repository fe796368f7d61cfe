#include <gtest/gtest.h>

#include "base/IniFile.h"

namespace kalvora {
namespace {

TEST(IniFile, OnlyTheFirstSectionOfANameCountsAndAByteOrderMarkStays) {
  IniFile ini =
      IniFile::Parse("\xEF\xBB\xBF[Settings]\r\nvolume=5\r\n[Settings]\r\nvolume=7\r\nhide=0\r\n");
  EXPECT_EQ(ini.GetInt("SETTINGS", "Volume", -1), 5);
  EXPECT_FALSE(ini.Get("Settings", "hide"));
  ini.SetInt("Settings", "volume", 9);
  ini.SetBool("Settings", "hide", true);
  EXPECT_EQ(ini.Text(),
            "\xEF\xBB\xBF[Settings]\r\nvolume=9\r\nhide=1\r\n[Settings]\r\nvolume=7\r\nhide=0\r\n");
}

}  // namespace
}  // namespace kalvora
