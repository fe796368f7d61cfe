// ParsMusicList on a page of 100 tracks laid out as the service serves them.
// Target: at most 100 us a page, also for the tenth page of a search with the
// duplicate-duration check on (900 tracks already taken).
// Hostile lines: a name line of 0.6 and 1.8 MB of "&a;", as long texts of
// references to decode, and a long query to encode. The time must grow with the length, not its
// square: 1.8 MB at about three times the cost of 0.6 MB (the square would be nine times).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ProgramState.h"
#include "search/core/MusicListParser.h"
#include "search/core/PageText.h"
#include "search/core/QueryEncoding.h"

namespace {

using kalvora::ProgramState;

std::vector<std::string> ResultPage(int firstLength) {
  std::vector<std::string> page = {
      "<!DOCTYPE html>",
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">",
      "<title>Поиск аудиозаписей</title>",
      "<link rel=\"stylesheet\" href=\"/css/al/common.css\" type=\"text/css\" />",
      "</head><body>",
      "<div id=\"page_header\"><div class=\"summary\">Аудиозаписи (5000)</div></div>",
      "<div id=\"results\">"};
  for (int t = 0; t < 100; ++t) {
    const int length = firstLength + t;
    page.push_back("<div class=\"audio\" id=\"audio" + std::to_string(t) + "\">");
    page.push_back("<table><tr><td><img class=\"playimg\" onclick=\"return operate(" +
                   std::to_string(70000 + t) + "," + std::to_string(100 + t % 40) + "," +
                   std::to_string(1234567 + t) + ",'a1b2c3d4e5f6" + std::to_string(t) + "'," +
                   std::to_string(length) +
                   ");\" id=\"imgbutton\" src=\"/images/play.gif\" /></td>");
    page.push_back("<td class=\"info\"><div class=\"duration fl_r\">" +
                   std::to_string(length / 60) + ":" + std::to_string(length % 60 / 10) +
                   std::to_string(length % 10) + "</div>");
    page.push_back(
        "<div class=\"title_wrap\"><b><a href=\"/search?c[q]=Artist\">Исполнитель &amp; Друзья " +
        std::to_string(t) + "</a></b> - <span class=\"title\">Название песни &#39;" +
        std::to_string(t) + "&#39;</span> <small class=\"fl_l\">(remix)</small></div>");
    page.emplace_back("</td></tr></table>");
    page.emplace_back("</div>");
  }
  page.emplace_back("</div><div id=\"footer\">&copy; 2026</div></body></html>");
  return page;
}

// Times one page parsed on top of `alreadyTaken` tracks. The table is filled once, outside the
// timed loop, and reused by every iteration.
void Parse(benchmark::State& bench, int alreadyTaken) {
  const auto page = ResultPage(1000);
  auto state = std::make_unique<ProgramState>();
  // The taken durations start at 5000 (up to 5899 for 900 tracks) while the page has 1000 to 1099.
  // They must stay apart, or the duplicate check would have matches to drop and the page would no
  // longer add all 100.
  for (int i = 0; i < alreadyTaken; ++i)
    state->MusicTable[static_cast<size_t>(i)].Length = 5000 + i;
  for (auto _ : bench) {
    // Set back each time, so every iteration starts from the same count instead of growing the
    // list by another page.
    state->MusicCount = alreadyTaken;
    kalvora::ParsMusicList(page, *state, true, "cs{server}.files.test");
    benchmark::DoNotOptimize(state->MusicCount);
  }
  // Guards the timing against a parser that skips tracks, which would look fast. The count is that
  // of the last iteration: 900 taken must end at 1000.
  if (state->MusicCount != alreadyTaken + 100)
    bench.SkipWithError("the page did not yield 100 tracks");
}

void BM_ParseFirstPage(benchmark::State& bench) { Parse(bench, 0); }
void BM_ParseTenthPage(benchmark::State& bench) { Parse(bench, 900); }

BENCHMARK(BM_ParseFirstPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseTenthPage)->Unit(benchmark::kMicrosecond);

// Appends whole pieces until at least `bytes` are reached, so the result may run over by less than
// one piece. `piece` must not be empty, or the loop would never end.
std::string Repeated(const std::string& piece, int64_t bytes) {
  std::string text;
  text.reserve(static_cast<size_t>(bytes) + piece.size());
  while (static_cast<int64_t>(text.size()) < bytes) text += piece;
  return text;
}

// A page of one track whose artist and title are `bytes` of "&a;" each.
void BM_ParseEntityLine(benchmark::State& bench) {
  // Half the size for each of artist and title, so the line as a whole has about range(0) bytes:
  // 600000 gives two runs of 100000 entities.
  const std::string entities = Repeated("&a;", bench.range(0) / 2);
  const std::vector<std::string> page = {
      "<img class=\"playimg\" onclick=\"return operate(1,2,3,'f',200);\" id=\"imgbutton\">", "", "",
      "<div class=\"title_wrap\"><b>" + entities + "</b> &ndash; <span class=\"title\">" +
          entities + "</span> <small class=\"fl_l\">3:20</small></div>"};
  auto state = std::make_unique<ProgramState>();
  for (auto _ : bench) {
    // Without this the one track would be added again on every iteration and the table would fill
    // up.
    state->MusicCount = 0;
    kalvora::ParsMusicList(page, *state, false, "cs{server}.files.test");
    benchmark::DoNotOptimize(state->MusicCount);
  }
  // Bytes per second make the growth easy to read: linear work keeps the rate level between the
  // two sizes, while quadratic work would cut it to a third.
  bench.SetBytesProcessed(bench.iterations() * bench.range(0));
}

// "&a;" names no character and stays; the second text is all references
// that do, named, decimal and hex, and a run of digits left open.
void BM_DecodeEntities(benchmark::State& bench) {
  const std::string text = Repeated("&a;", bench.range(0));
  for (auto _ : bench) benchmark::DoNotOptimize(kalvora::DecodeEntities(text));
  bench.SetBytesProcessed(bench.iterations() * bench.range(0));
}

void BM_DecodeKnownEntities(benchmark::State& bench) {
  const std::string text = Repeated("&amp;&#246;&#x142;&thetasym;&#0000000000", bench.range(0));
  for (auto _ : bench) benchmark::DoNotOptimize(kalvora::DecodeEntities(text));
  bench.SetBytesProcessed(bench.iterations() * bench.range(0));
}

void BM_StripTags(benchmark::State& bench) {
  // Each 8-byte piece has an opening tag, one letter and a closing tag, so tags and text alternate
  // all the way through.
  const std::string text = Repeated("<i>a</i>", bench.range(0));
  for (auto _ : bench) benchmark::DoNotOptimize(kalvora::StripTags(text));
  bench.SetBytesProcessed(bench.iterations() * bench.range(0));
}

void BM_EncodeQuery(benchmark::State& bench) {
  // A plain letter alternates with a character that may not stand raw in a URL, so neither kind
  // forms a long run.
  const std::string text = Repeated("a|", bench.range(0));
  for (auto _ : bench) benchmark::DoNotOptimize(kalvora::EncodeQuery(text, 1, " "));
  bench.SetBytesProcessed(bench.iterations() * bench.range(0));
}

constexpr int64_t kSmall = 600 * 1000;
constexpr int64_t kLarge = 1800 * 1000;
BENCHMARK(BM_ParseEntityLine)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeEntities)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeKnownEntities)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripTags)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeQuery)->Arg(64 * 1000)->Arg(192 * 1000)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, so it has to stand outside the unnamed namespace. The benchmarks above have
// registered themselves during static initialisation by the time it runs, and the library's flags
// such as --benchmark_filter choose among them.
BENCHMARK_MAIN();
