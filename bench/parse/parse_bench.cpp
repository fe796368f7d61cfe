// ParsMusicList on a page of 100 tracks laid out as the service serves them.
// Target: at most 100 us a page, also for the tenth page of a search with the
// duplicate-duration check on (900 tracks already taken).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ProgramState.h"
#include "search/core/MusicListParser.h"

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
    page.push_back("</td></tr></table>");
    page.push_back("</div>");
  }
  page.push_back("</div><div id=\"footer\">&copy; 2026</div></body></html>");
  return page;
}

void Parse(benchmark::State& bench, int alreadyTaken) {
  const auto page = ResultPage(1000);
  auto state = std::make_unique<ProgramState>();
  for (int i = 0; i < alreadyTaken; ++i)
    state->MusicTable[static_cast<size_t>(i)].Length = 5000 + i;
  for (auto _ : bench) {
    state->MusicCount = alreadyTaken;
    kalvora::ParsMusicList(page, *state, true, "cs{server}.files.test");
    benchmark::DoNotOptimize(state->MusicCount);
  }
  if (state->MusicCount != alreadyTaken + 100)
    bench.SkipWithError("the page did not yield 100 tracks");
}

void BM_ParseFirstPage(benchmark::State& bench) { Parse(bench, 0); }
void BM_ParseTenthPage(benchmark::State& bench) { Parse(bench, 900); }

BENCHMARK(BM_ParseFirstPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseTenthPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
