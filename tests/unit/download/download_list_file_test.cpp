// The download list between runs: what is written comes back, and a file
// that is not the program's, or broken, is refused whole and kept aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/WholeFile.h"
#include "download/core/DownloadListFile.h"
#include "tests/support/TempDir.h"

namespace kalvora {
namespace {

namespace fs = std::filesystem;

// The path is built from the name because a list whose path does not match the name is refused
// when read back. The number in the address is name.size(), a count of bytes, so "paused" and
// "failed" share one address, and the list takes both.
DownloadRow Row(const std::string& name, DownloadState state, int64_t bytes = 0,
                int64_t total = 0) {
  DownloadRow row;
  row.item = {"http://127.0.0.1:8080/cs8/u1/audio/" + std::to_string(name.size()) + ".mp3", name,
              "/home/u/Музыка/" + name + ".mp3"};
  row.state = state;
  row.bytes = bytes;
  row.total = total;
  return row;
}

TEST(DownloadListFile, EveryRowComesBackAndARunningOneComesBackPaused) {
  test::TempDir folder;
  const fs::path file = DownloadListPath(folder.path());
  std::vector<DownloadRow> rows = {
      Row("Кино - Группа крови", DownloadState::Queued),
      Row("running", DownloadState::Running, 400, 1000),
      Row("paused", DownloadState::Paused, 100, 0),
      Row("failed", DownloadState::Failed, 7, 9),
      Row("Rock & Roll   Union", DownloadState::Finished, 7883776, 7883776),
  };
  // A failed row needs its reason: the next test shows a "row failed" line without one refused.
  rows[3].failure = "связь прервана";
  SaveDownloadList(file, rows);
  const std::string text = *ReadWholeFile(file);
  // One line a row, and nothing a name holds can start another.
  EXPECT_TRUE(text.starts_with("kalvora-downloads 1\nrow queued 0 0 http://"));
  // One header and five rows make six line ends, the last row's included: a text cut before its
  // final line end is refused as broken.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);

  const LoadedDownloadList loaded = LoadDownloadList(file);
  EXPECT_EQ(loaded.refused, "");
  // No worker outlives the run that wrote the list, so the row saved as running is expected as
  // paused, with its 400 of 1000 bytes kept.
  rows[1].state = DownloadState::Paused;
  EXPECT_EQ(loaded.rows, rows);

  // A missing file gives an empty list and no reason, so a first start is not an error.
  EXPECT_EQ(LoadDownloadList(folder / "none").rows.size(), 0u);
  EXPECT_EQ(LoadDownloadList(folder / "none").refused, "");
}

// Each text goes straight to the parser, with no file between. One bad line empties the whole
// result, even when a good row stands before it, so part of a damaged list is not taken for all of
// it.
TEST(DownloadListFile, HostileOrBrokenTextIsRefusedWhole) {
  const std::string good = "row queued 0 0 http://h/a.mp3 a /m/a.mp3\n";
  const struct {
    std::string text;
    const char* why;
  } cases[] = {
      {"[Settings]\npath=/m\n", "это не список загрузок Kalvora"},
      {"kalvora-downloads 2\n" + good, "список другой версии"},
      {"kalvora-downloads 1\n" + good + "row queued 0 0 http://h/b.mp3 b /m/b.mp3", "файл оборван"},
      {"kalvora-downloads 1\n" + good + "row running 0 0 http://h/b.mp3 b /m/b.mp3\n",
       "неизвестное состояние (строка 3)"},
      {"kalvora-downloads 1\nrow queued 5 4 http://h/a.mp3 a /m/a.mp3\n", "неверный размер"},
      {"kalvora-downloads 1\nrow queued -1 0 http://h/a.mp3 a /m/a.mp3\n", "неверный размер"},
      {"kalvora-downloads 1\nrow queued +1 0 http://h/a.mp3 a /m/a.mp3\n", "неверный размер"},
      {"kalvora-downloads 1\nrow queued 0 99999999999999999999 u a /m/a.mp3\n", "неверный размер"},
      // A download may write only where the program would put the track.
      {"kalvora-downloads 1\nrow queued 0 0 http://h/a.mp3 a /etc/cron.d/a\n",
       "путь не по имени песни"},
      {"kalvora-downloads 1\nrow queued 0 0 http://h/a.mp3 a m/a.mp3\n", "путь не по имени песни"},
      {"kalvora-downloads 1\nrow queued 0 0 http://h/a.mp3 a/b /m/a/b.mp3\n",
       "путь не по имени песни"},
      {"kalvora-downloads 1\nrow queued 0 0 http://h/a.mp3 a /m/xa.mp3\n",
       "путь не по имени песни"},
      {"kalvora-downloads 1\nrow queued 0 0 http://h/a.mp3 a%20b /m/a/b.mp3\n",
       "путь не по имени песни"},
      // Escapes only where the writer makes them, in its own letters.
      {"kalvora-downloads 1\nrow queued 0 0 http://h/a.mp3 %61 /m/a.mp3\n", "неверная строка"},
      {"kalvora-downloads 1\nrow queued 0 0 http://h/a.mp3 a%2f /m/a.mp3\n", "неверная строка"},
      {"kalvora-downloads 1\nrow queued 0 0 http://h/a.mp3 a\t /m/a.mp3\n", "неверная строка"},
      {"kalvora-downloads 1\nrow queued 0 0 http://h/a.mp3 a /m/a.mp3 extra\n", "неверная строка"},
      {"kalvora-downloads 1\nrow failed 0 0 http://h/a.mp3 a /m/a.mp3\n", "неверная строка"},
      {"kalvora-downloads 1\nrow queued 0 0  a /m/a.mp3\n", "неверная строка"},
      {"kalvora-downloads 1\n\n", "неизвестная строка"},
      {"kalvora-downloads 1\n" + good + good, "песня дважды (строка 3)"},
      {"kalvora-downloads 1\n" + std::string(kMaxListBytes, '#'), "файл слишком велик"},
  };
  for (const auto& c : cases) {
    const ParsedDownloadList parsed = ParseDownloadList(c.text);
    EXPECT_TRUE(parsed.refused.starts_with(c.why))
        << c.text.substr(0, 120) << " → " << parsed.refused;
    EXPECT_TRUE(parsed.rows.empty());
  }
  // The same header and row pass on their own, so the refusals come from what each case changes.
  EXPECT_EQ(ParseDownloadList("kalvora-downloads 1\n" + good).refused, "");
}

TEST(DownloadListFile, ARefusedFileIsPutAsideNotOverwritten) {
  test::TempDir folder;
  const fs::path file = DownloadListPath(folder.path());
  const std::string newer = "kalvora-downloads 2\nsomething new\n";
  SaveFileAtomically(file, newer);
  const LoadedDownloadList loaded = LoadDownloadList(file);
  EXPECT_EQ(loaded.refused, "список другой версии");
  ASSERT_TRUE(loaded.keptAt);
  EXPECT_EQ(*ReadWholeFile(*loaded.keptAt), newer);
  // The list's own name is free again, so the save below cannot write over the text that was put
  // aside.
  EXPECT_FALSE(fs::exists(file));
  SaveDownloadList(file, {Row("a", DownloadState::Queued)});
  EXPECT_EQ(*ReadWholeFile(*loaded.keptAt), newer);

  // A name that cannot be read as a file is refused, not waited on.
  fs::remove(file);
  // A folder under the list's name exists but cannot be read as a file, so the answer is a
  // refusal, not the empty list of a missing file.
  fs::create_directory(file);
  EXPECT_TRUE(LoadDownloadList(file).refused.starts_with("файл не читается"));
}

// The rows come to kMaxListRows + 1, one too many, so exactly one must go: the first finished row.
// The second finished row stays, and so do the queued ones.
TEST(DownloadListFile, ATooLongListLosesItsOldestFinishedRowsFirst) {
  std::vector<DownloadRow> rows;
  rows.push_back(Row("finished first", DownloadState::Finished, 1, 1));
  rows.push_back(Row("finished second", DownloadState::Finished, 1, 1));
  for (size_t i = 0; rows.size() < kMaxListRows + 1; ++i)
    rows.push_back(Row("t" + std::to_string(i), DownloadState::Queued));
  const ParsedDownloadList parsed = ParseDownloadList(FormatDownloadList(rows));
  ASSERT_EQ(parsed.refused, "");
  ASSERT_EQ(parsed.rows.size(), kMaxListRows);
  EXPECT_EQ(parsed.rows.front().item.Name, "finished second");
  EXPECT_EQ(parsed.rows.back().item.Name, rows.back().item.Name);
}

}  // namespace
}  // namespace kalvora
