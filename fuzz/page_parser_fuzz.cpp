// The result page parser over a page split into lines. The first byte picks
// the duplicate-length check and how full the track table already is, so
// the fuzzer reaches the table's last slots as easily as its first.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "base/ConversionErrors.h"
#include "base/ProgramState.h"
#include "base/TextLines.h"
#include "fuzz/FuzzCheck.h"
#include "search/core/MusicListParser.h"

namespace {

enum class Table { Empty, NearlyFull, Few };

// `seed` sets how many slots are taken and which durations they hold.
void Prefill(kalvora::ProgramState& state, Table table, uint8_t seed) {
  int32_t taken = 0;
  if (table == Table::NearlyFull) taken = kalvora::kMusicTableSlots - 1 - seed % 4;
  if (table == Table::Few) taken = seed % 8;
  for (int32_t i = 0; i < taken; ++i) {
    auto& slot = state.MusicTable[static_cast<size_t>(i)];
    slot.Length = table == Table::Few ? (seed >> 3) + i : i;
    slot.Name = "Artist - Title";
    slot.Url = "http://files.example/u1/audio/x.mp3";
  }
  state.MusicCount = taken;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool killByLength = (data[0] & 1) != 0;
  const auto table = static_cast<Table>((data[0] >> 1) % 3);
  // The table is too large for the stack of a fuzzing thread.
  auto state = std::make_unique<kalvora::ProgramState>();
  Prefill(*state, table, data[1]);
  const int32_t before = state->MusicCount;

  const std::string_view page(reinterpret_cast<const char*>(data + 2), size - 2);
  try {
    kalvora::ParsMusicList(kalvora::SplitLines(page), *state, killByLength, "cs{server}.example");
  } catch (const kalvora::EConvertError&) {
  } catch (const kalvora::EStringListError&) {
  }

  FUZZ_CHECK(state->MusicCount >= before);
  FUZZ_CHECK(state->MusicCount <= kalvora::kMusicTableSlots);
  std::set<int32_t> lengths;
  for (int32_t i = 0; i < before; ++i)
    lengths.insert(state->MusicTable[static_cast<size_t>(i)].Length);
  for (int32_t i = before; i < state->MusicCount; ++i) {
    const auto& slot = state->MusicTable[static_cast<size_t>(i)];
    // Tags are gone from names, and entities only ever delete.
    FUZZ_CHECK(slot.Name.find('<') == std::string::npos);
    FUZZ_CHECK(slot.Url.starts_with("http://") && slot.Url.ends_with(".mp3"));
    if (killByLength) FUZZ_CHECK(lengths.insert(slot.Length).second);
  }
  return 0;
}
