/*
 * Turns the bytes of the search history into a list of entries and back, and decides whether a new
 * search joins that list. Loading notes the encoding it finds, and saving takes it back, so a file
 * keeps its form unless ANSI cannot hold an entry. The list belongs to the caller, and adding to
 * it writes nothing to disk.
 */
#include "app/core/HistoryFile.h"

#include <algorithm>

#include "base/WholeFile.h"

namespace kalvora {
HistoryText DecodeHistory(std::string_view bytes) {
  HistoryText history;
  for (const TextEncoding encoding :
       {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
    if (bytes.starts_with(ByteOrderMark(encoding))) {
      history.encoding = encoding;
      bytes.remove_prefix(ByteOrderMark(encoding).size());
      break;
    }
  }
  std::string text = DecodeText(bytes, history.encoding);
  // Cut after decoding, not before: in UTF-16 a plain letter such as "a" holds a zero byte, so a
  // search of the raw bytes would end the text there.
  if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  history.entries = SplitLines(text);
  return history;
}

TextEncoding HistorySaveEncoding(const std::vector<std::string>& entries, TextEncoding encoding) {
  if (encoding != TextEncoding::Ansi) return encoding;
  const bool fits = std::all_of(entries.begin(), entries.end(), [](const std::string& entry) {
    return AnsiKeepsEveryCharacter(entry);
  });
  return fits ? TextEncoding::Ansi : TextEncoding::Utf16LE;
}

std::string EncodeHistory(const std::vector<std::string>& entries, TextEncoding encoding) {
  // Settled before anything is built, so that the mark and the text below it agree.
  encoding = HistorySaveEncoding(entries, encoding);
  std::string text;
  for (const auto& entry : entries) {
    text += entry;
    text += "\r\n";
  }
  return std::string(ByteOrderMark(encoding)) + EncodeText(text, encoding);
}

HistoryChange AddToHistory(std::vector<std::string>& entries, const std::string& name) {
  // The file keeps an entry a line: a pasted text with a break in it would
  // come back as several entries, and one with a NUL would end the file's
  // text there, taking every later entry with it.
  if (name.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) return {};
  // Comes before the cap check, so that a repeated search pushes nothing out.
  if (std::find(entries.begin(), entries.end(), name) != entries.end()) return {};
  HistoryChange change{.added = true};
  // At 1000 entries one goes and one comes, leaving 1000; a loaded list of 1200 likewise stays at
  // 1200.
  if (entries.size() >= kHistoryCap) {
    entries.erase(entries.begin());
    change.droppedOldest = true;
  }
  entries.push_back(name);
  return change;
}

std::filesystem::path HistoryFilePath(const std::filesystem::path& dataFolder) {
  return dataFolder / "history";
}

std::optional<HistoryText> LoadHistoryFile(const std::filesystem::path& file) {
  const auto bytes = ReadWholeFile(file);
  if (!bytes) return std::nullopt;
  return DecodeHistory(*bytes);
}

void SaveHistoryFile(const std::filesystem::path& file, const HistoryText& history) {
  SaveFileAtomically(file, EncodeHistory(history.entries, history.encoding));
}

}  // namespace kalvora
