#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <sstream>

#include "listen/core/TrackDetails.h"

namespace kalvora {
namespace {

TEST(TrackDetails, RoundBitrateSnapsToNearestTiesDown) {
  const std::pair<double, int32_t> cases[] = {
      {312.5, 320}, {150, 160},   {144, 128}, {125, 128}, {0, 18},     {400, 320},
      {330, 320},   {-7, 18},     {17.9, 18}, {19, 18},   {19.01, 20}, {20, 20},
      {288, 256},   {288.5, 320}, {320, 320}, {100, 96},  {104, 96},   {104.1, 112}};
  for (const auto& [value, bitrate] : cases) EXPECT_EQ(RoundBitrate(value), bitrate) << value;
}

TEST(TrackDetails, BitrateFromWholeKibibytesAndLength) {
  struct Case {
    int32_t size, length, bitrate;
  };
  const Case cases[] = {
      {5242880, 131, 320},  // 5120 KiB over 131 s: 312.7
      {3840000, 240, 128},  // 3750 KiB: exactly 125
      {1023, 1, 18},        // under one KiB counts as none
      // Nothing to compute from: not known, rather than the table's lowest.
      {0, 200, 0},       // the probe learnt no size
      {5242880, 0, 0},   // no length: nothing to divide by
      {5242880, -3, 0},  // nor here
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetMusicBitrate(c.size, c.length), c.bitrate) << c.size << " / " << c.length;
  }
}

void ExpectSizeTexts() {
  // 5242 and 5243 bytes lie either side of 0.005 MiB.
  const std::pair<int32_t, const char*> cases[] = {
      {0, "-.-- MB"},       {131072, "0.13 MB"},    {1048576, "1.00 MB"},     {5242880, "5.00 MB"},
      {3500000, "3.34 MB"}, {10485760, "10.00 MB"}, {999999999, "953.67 MB"}, {1572864, "1.50 MB"},
      {5242, "0.00 MB"},    {5243, "0.01 MB"},
  };
  for (const auto& [size, text] : cases) EXPECT_EQ(parsMusicSize(size), text) << size;
  EXPECT_EQ(parsMusicBitrate(128), "128 Kb/s");
  EXPECT_EQ(parsMusicBitrate(18), "18 Kb/s");
  // A failed probe keeps the placeholders the search wrote.
  EXPECT_EQ(parsMusicBitrate(0), "--- Kb/s");
}

TEST(TrackDetails, SizeTextTwoDecimalsHalfUp) { ExpectSizeTexts(); }

// A locale that writes "1,5" and groups thousands with spaces.
struct CommaNumpunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return ' '; }
  std::string do_grouping() const override { return "\3"; }
};

class CommaLocale {
 public:
  CommaLocale()
      : previous_(std::locale::global(std::locale(std::locale::classic(), new CommaNumpunct))) {
    // Where the machine has a decimal-comma C locale, use it too.
    for (const char* name : {"de_DE.UTF-8", "ru_RU.UTF-8", "fr_FR.UTF-8"}) {
      if (std::setlocale(LC_NUMERIC, name)) break;
    }
  }
  ~CommaLocale() {
    std::locale::global(previous_);
    std::setlocale(LC_NUMERIC, "C");
  }

 private:
  std::locale previous_;
};

TEST(TrackDetails, SizeTextKeepsPointUnderDecimalComma) {
  CommaLocale comma;
  std::ostringstream shown;
  shown << 1234.5;
  ASSERT_EQ(shown.str(), "1 234,5");  // the locale is really in force
  ExpectSizeTexts();
}

}  // namespace
}  // namespace kalvora
