/*
 * Turns download rows into text and back, and ties that text to a file on disk. Saving picks the
 * rows that fit, writes each as a line of space-separated words and hands the whole text to an
 * atomic write. Loading checks the marker, version, size and final newline before it looks at a
 * row, then reads line by line; the first bad line empties the result and leaves a reason in
 * Russian. Writer and reader share the state words, the escaping and the limits, so a change on
 * one side needs its match on the other.
 */
#include "download/core/DownloadListFile.h"

#include <string_view>
#include <system_error>
#include <utility>

#include "base/Decimal.h"
#include "base/PercentEncoding.h"
#include "base/WholeFile.h"
#include "download/core/FileNameFilter.h"

namespace kalvora {
namespace {

constexpr std::string_view kFirstLine = "kalvora-downloads 1\n";
constexpr std::string_view kOurs = "kalvora-downloads ";

struct StateWord {
  DownloadState state;
  std::string_view word;
};
constexpr StateWord kStateWords[] = {
    {DownloadState::Queued, "queued"},
    {DownloadState::Paused, "paused"},
    {DownloadState::Failed, "failed"},
    {DownloadState::Finished, "finished"},
};

std::string_view WordOf(DownloadState state) {
  // A running row's worker does not outlive the run.
  if (state == DownloadState::Running) return "paused";
  for (const StateWord& s : kStateWords) {
    if (s.state == state) return s.word;
  }
  return "paused";
}

// "running" is not in the table, since the writer never puts it in a file; a list that has it is
// refused.
std::optional<DownloadState> StateOf(std::string_view word) {
  for (const StateWord& s : kStateWords) {
    if (s.word == word) return s.state;
  }
  return std::nullopt;
}

std::optional<int64_t> Count(std::string_view text) {
  const std::optional<int64_t> value = ParseDecimal(text);
  // The sign is looked for in the text as well as in the value, because "-0" is not negative and
  // yet std::to_string never writes it.
  if (!value || *value < 0 || text.front() == '+' || text.front() == '-') return std::nullopt;
  return value;
}

std::string Word(std::string_view text) { return PercentEncode(text, KeptInOwnFile); }

// A doubled space is not skipped: it gives an empty word, which shifts the words after it. The
// words are views into `line` and live no longer than its text.
std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  while (true) {
    const size_t space = line.find(' ');
    words.push_back(line.substr(0, space));
    if (space == std::string_view::npos) return words;
    line.remove_prefix(space + 1);
  }
}

// Only a path the program itself makes for the name: the file-name filter's
// stem with ".mp3" in an absolute folder. A list written by someone else
// must not have a download write wherever it likes under another name.
bool PathFitsName(const std::string& path, const std::string& name) {
  const std::string file = filterFileName(name) + ".mp3";
  // A path that is only the file name has no folder and stops here.
  if (path.size() <= file.size() || !path.ends_with(file)) return false;
  const std::string folder = path.substr(0, path.size() - file.size());
  // The separator must stand right before the file name. For the file "b.mp3", "/m/b.mp3" leaves
  // "/m/" and passes, while "/m/ab.mp3" leaves "/m/a" and fails.
  return folder.ends_with(std::filesystem::path::preferred_separator) &&
         std::filesystem::path(folder).is_absolute();
}

std::string RowLine(const DownloadRow& row) {
  std::string line = "row ";
  line += WordOf(row.state);
  line += ' ' + std::to_string(row.bytes) + ' ' + std::to_string(row.total);
  line += ' ' + Word(row.item.Url) + ' ' + Word(row.item.Name) + ' ' + Word(row.item.Path);
  // Only a failed row has this eighth word, and ReadRow demands exactly that count for the state.
  if (row.state == DownloadState::Failed) line += ' ' + Word(row.failure);
  return line + '\n';
}

// Why a line is not one the writer makes; empty when it is one.
std::string ReadRow(std::string_view line, DownloadRow& row) {
  const std::vector<std::string_view> words = SplitWords(line);
  // Makes sure that words[1] to words[6] exist; the exact count depends on the state, so it is
  // checked once that is known.
  if (words.size() < 7 || words[0] != "row") return "неизвестная строка";
  const std::optional<DownloadState> state = StateOf(words[1]);
  if (!state) return "неизвестное состояние";
  if (words.size() != (*state == DownloadState::Failed ? 8u : 7u)) return "неверная строка";
  const std::optional<int64_t> bytes = Count(words[2]);
  const std::optional<int64_t> total = Count(words[3]);
  // A total of 0 means not known, so 500 of 0 passes while 500 of 400 is refused.
  if (!bytes || !total || (*total > 0 && *bytes > *total)) return "неверный размер";
  std::optional<std::string> url = PercentDecodeExact(words[4], KeptInOwnFile);
  std::optional<std::string> name = PercentDecodeExact(words[5], KeptInOwnFile);
  std::optional<std::string> path = PercentDecodeExact(words[6], KeptInOwnFile);
  if (!url || !name || !path || url->empty() || name->empty()) return "неверная строка";
  if (!PathFitsName(*path, *name)) return "путь не по имени песни";
  row.state = *state;
  row.bytes = *bytes;
  row.total = *total;
  row.item.Url = std::move(*url);
  row.item.Name = std::move(*name);
  row.item.Path = std::move(*path);
  if (*state == DownloadState::Failed) {
    std::optional<std::string> failure = PercentDecodeExact(words[7], KeptInOwnFile);
    if (!failure) return "неверная строка";
    row.failure = std::move(*failure);
  }
  return {};
}

// The rows a saved list keeps: all, or when too many, the latest finished
// ones and every other row, as far as they fit.
std::vector<const DownloadRow*> RowsToKeep(const std::vector<DownloadRow>& rows) {
  std::vector<const DownloadRow*> kept;
  size_t finishedToDrop = 0;
  if (rows.size() > kMaxListRows) {
    size_t finished = 0;
    for (const DownloadRow& row : rows) finished += row.state == DownloadState::Finished;
    // With 10003 rows, 2 of them finished, both finished ones are dropped; 10001 remain and the
    // loop below cuts off the last one. Finished rows go from the front of the list, the earliest
    // first.
    finishedToDrop = std::min(finished, rows.size() - kMaxListRows);
  }
  for (const DownloadRow& row : rows) {
    if (row.state == DownloadState::Finished && finishedToDrop > 0) {
      --finishedToDrop;
      continue;
    }
    if (kept.size() == kMaxListRows) break;
    kept.push_back(&row);
  }
  return kept;
}

}  // namespace

std::filesystem::path DownloadListPath(const std::filesystem::path& dataFolder) {
  return dataFolder / "downloads";
}

std::string FormatDownloadList(const std::vector<DownloadRow>& rows) {
  std::string text(kFirstLine);
  // A row too big for the space left is passed over and the loop goes on, as a shorter one after
  // it may still fit.
  for (const DownloadRow* row : RowsToKeep(rows)) {
    const std::string line = RowLine(*row);
    // A row that alone would make the file too big for its reader is left
    // out rather than have the whole list refused next time.
    if (text.size() + line.size() > kMaxListBytes) continue;
    text += line;
  }
  return text;
}

ParsedDownloadList ParseDownloadList(std::string_view text) {
  ParsedDownloadList parsed;
  const auto refuse = [&parsed](std::string why) {
    parsed.rows.clear();
    parsed.refused = std::move(why);
    return parsed;
  };
  // The bare marker is tested before the full first line, so that a list of another version gets
  // its own reason.
  if (!text.starts_with(kOurs)) return refuse("это не список загрузок Kalvora");
  if (!text.starts_with(kFirstLine)) return refuse("список другой версии");
  if (text.size() > kMaxListBytes) return refuse("файл слишком велик");
  // With a newline at the very end, the find in the loop succeeds for each line; otherwise `end`
  // could be npos, and end + 1 would wrap to 0 and remove nothing.
  if (!text.ends_with('\n')) return refuse("файл оборван");
  text.remove_prefix(kFirstLine.size());
  size_t number = 1;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    DownloadRow row;
    const std::string why = ReadRow(text.substr(0, end), row);
    if (!why.empty()) return refuse(why + " (строка " + std::to_string(number) + ")");
    for (const DownloadRow& earlier : parsed.rows) {
      if (earlier.item.Name == row.item.Name)
        return refuse("песня дважды (строка " + std::to_string(number) + ")");
    }
    if (parsed.rows.size() == kMaxListRows) return refuse("слишком много строк");
    parsed.rows.push_back(std::move(row));
    text.remove_prefix(end + 1);
  }
  return parsed;
}

LoadedDownloadList LoadDownloadList(const std::filesystem::path& file) {
  LoadedDownloadList loaded;
  const FileContent content = ReadFileContent(file);
  if (content.status == FileContent::Status::Missing) return loaded;
  // A file that cannot be read stays where it is, with keptAt empty; only one whose text was
  // refused is renamed.
  if (content.status != FileContent::Status::Read) {
    loaded.refused = "файл не читается: " + std::generic_category().message(content.error);
    return loaded;
  }
  ParsedDownloadList parsed = ParseDownloadList(content.bytes);
  if (parsed.refused.empty()) {
    loaded.rows = std::move(parsed.rows);
    return loaded;
  }
  loaded.refused = std::move(parsed.refused);
  // Put aside, not overwritten by the next save: it may be a newer
  // version's list, or someone's file that only has our name.
  std::filesystem::path aside = file;
  aside += ".refused";
  std::error_code error;
  std::filesystem::rename(file, aside, error);
  if (!error) loaded.keptAt = aside;
  return loaded;
}

void SaveDownloadList(const std::filesystem::path& file, const std::vector<DownloadRow>& rows) {
  SaveFileAtomically(file, FormatDownloadList(rows));
}

}  // namespace kalvora
