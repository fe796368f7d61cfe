#pragma once
// The search history file ("history" in the data folder) and the rule by
// which a search text joins the history. Texts are UTF-8 here.
//
// On disk every entry is followed by CR LF. The file is in the ANSI code
// page without a byte-order mark, unless it starts with a UTF-8 or UTF-16
// (LE or BE) mark: then that encoding is used, and kept, mark and all, for
// the next write; an ANSI history with a letter the code page lacks is
// written as UTF-16 instead. Reading splits at CR LF, a lone CR and a lone
// LF; a break at the very end adds no entry, and a NUL ends the text.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextCodec.h"
#include "base/TextLines.h"

namespace kalvora {

struct HistoryText {
  std::vector<std::string> entries;  // oldest first
  TextEncoding encoding = TextEncoding::Ansi;
};

HistoryText DecodeHistory(std::string_view bytes);
// The encoding the entries are written in: `encoding`, but UTF-16 LE (with
// its mark, which the reader takes) for an ANSI history with a character
// the code page lacks, which ANSI would turn into "?". An ANSI history the
// code page holds whole stays ANSI, byte for byte.
TextEncoding HistorySaveEncoding(const std::vector<std::string>& entries, TextEncoding encoding);
// The file's bytes, in HistorySaveEncoding's encoding.
std::string EncodeHistory(const std::vector<std::string>& entries, TextEncoding encoding);

// Beyond this many entries, each new one pushes the oldest out. A longer
// history read from a file stays as long.
inline constexpr std::size_t kHistoryCap = 1000;

struct HistoryChange {
  bool added = false;          // `name` was appended
  bool droppedOldest = false;  // the first entry was removed to make room
};

// Appends `name` unless an entry equals it exactly (case and blanks count)
// or it holds a CR, LF or NUL, which the file cannot keep in one entry; an
// existing entry does not move.
HistoryChange AddToHistory(std::vector<std::string>& entries, const std::string& name);

std::filesystem::path HistoryFilePath(const std::filesystem::path& dataFolder);
// Nothing when there is no file; throws std::runtime_error when one exists
// but cannot be read.
std::optional<HistoryText> LoadHistoryFile(const std::filesystem::path& file);
// Creates or replaces the file whole, never leaving it half written; throws
// std::runtime_error on failure.
void SaveHistoryFile(const std::filesystem::path& file, const HistoryText& history);

}  // namespace kalvora
