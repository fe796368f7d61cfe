/*
 * Pins the exact wording and rounding of the download status line, and the reading of a percentage
 * back out of it. The formatting functions are called with byte counts and compared with literal
 * strings; their results then go into StatusPercent, so a change of wording can break the parsing
 * too. The last test swaps the process-wide locale and has to put it back for whatever runs
 * afterwards.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "download/core/StatusText.h"

namespace kalvora {
namespace {

TEST(StatusText, PercentSizeAndSpeed) {
  // Sizes count 1048576 bytes to the MB: 7883776 / 1048576 = 7.518, shown as 7.52.
  const struct {
    int32_t full, now, speed;
    const char* text;
  } cases[] = {
      {200, 5, 0, "2% 0.00 MB 0 Kb/s"},  // 2.5 goes to the even neighbour
      {200, 7, 0, "4% 0.00 MB 0 Kb/s"},  // 3.5 too
      {7883776, 2916352, 284, "37% 7.52 MB 284 Kb/s"},
      {131072, 131072, 1, "100% 0.13 MB 1 Kb/s"},  // 0.125 MiB: the half goes up
      {1293942784, 0, 12345, "0% 1234.00 MB 12345 Kb/s"},
      // No length announced: no percentage, the size received so far.
      {0, 3407872, 12, "--% 3.25 MB 12 Kb/s"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DownloadStatusText(c.full, c.now, c.speed), c.text) << c.text;
}

TEST(StatusText, TimeLeftQueuedPausedAndDone) {
  EXPECT_EQ(DownloadStatusText(7883776, 3547699, 256, 12), "45% 7.52 MB 256 Kb/s, 0:12");
  // Minutes are not folded into hours: 3725 s = 62 * 60 + 5.
  EXPECT_EQ(DownloadStatusText(7883776, 3547699, 256, 3725), "45% 7.52 MB 256 Kb/s, 62:05");
  EXPECT_EQ(DownloadStatusText(7883776, 3547699, 256, std::nullopt), "45% 7.52 MB 256 Kb/s");
  EXPECT_EQ(QueuedStatusText(), "В очереди");
  EXPECT_EQ(PausedStatusText(3355443, 1509949), "Пауза: 45% 3.20 MB");
  EXPECT_EQ(PausedStatusText(0, 3355443), "Пауза: --% 3.20 MB");
  EXPECT_EQ(FinishedStatusText(3355443), "Готово: 3.20 MB");
}

TEST(StatusText, TheBarFollowsThePercentageTheTextShows) {
  // The finished text carries no percent sign yet must read as 100, while a number needs its sign
  // to count: "45" alone gives nothing.
  const struct {
    std::string text;
    std::optional<int> percent;
  } cases[] = {
      {DownloadStatusText(1000, 450, 3, 12), 45},
      {PausedStatusText(1000, 999), 100},  // 99.9 shows as 100 %
      {PausedStatusText(1000, 0), 0},
      {FinishedStatusText(5), 100},
      {QueuedStatusText(), std::nullopt},
      {"Подготовка...", std::nullopt},
      {DownloadStatusText(0, 450, 3), std::nullopt},
      {FailureStatusText("HTTP 404"), std::nullopt},
      {"12345% x", std::nullopt},
      {"45", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(StatusPercent(c.text), c.percent) << c.text;
}

TEST(StatusText, AverageSpeedSinceTheStart) {
  // 2916352 / 1024 = 2848 KiB, and 2848 / 10 = 284. Below 1000 ms the whole seconds are 0, so
  // there is nothing to divide by and the previous figure is returned.
  const struct {
    int32_t now;
    uint32_t elapsedMs;
    int32_t previous, speed;
  } cases[] = {
      {2916352, 10400, 0, 284},  // 2848 KiB over 10 whole seconds
      {5000000, 999, 0, 0},      // first second: nothing known yet
      {5000000, 999, 7, 7},      // ... and an earlier figure stays
      {5000000, 1999, 7, 4882},  // seconds are truncated, so are KiB
  };
  for (const auto& c : cases)
    EXPECT_EQ(AverageSpeed(c.now, c.elapsedMs, c.previous), c.speed) << c.elapsedMs;
}

// Under this facet a stream would write 1234.00 as "1 234,00", so both the separator and the
// grouping would show.
struct CommaDecimals : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return ' '; }
  std::string do_grouping() const override { return "\3"; }
};

TEST(StatusText, DecimalCommaLocaleStillShowsAPoint) {
  const std::locale saved;
  // Copied into a string because later setlocale calls may overwrite the buffer returned.
  const std::string savedC = std::setlocale(LC_ALL, nullptr);
  // The locale owns the facet and deletes it.
  std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
  // The C library's locale too, where one with a decimal comma is installed.
  for (const char* name : {"ru_RU.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
    if (std::setlocale(LC_ALL, name)) break;
  }
  const std::string text = DownloadStatusText(1293942784, 477560832, 2848);
  // Restored before the check; the C locale goes last, since setting a named global C++ locale
  // changes it too.
  std::locale::global(saved);
  std::setlocale(LC_ALL, savedC.c_str());
  EXPECT_EQ(text, "37% 1234.00 MB 2848 Kb/s");
}

}  // namespace
}  // namespace kalvora
