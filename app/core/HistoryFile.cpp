#include "app/core/HistoryFile.h"

#include <algorithm>

#include "base/WholeFile.h"

namespace kalvora {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEBom = "\xFF\xFE";
constexpr std::string_view kUtf16BEBom = "\xFE\xFF";

std::string_view BomOf(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8: return kUtf8Bom;
    case TextEncoding::Utf16LE: return kUtf16LEBom;
    case TextEncoding::Utf16BE: return kUtf16BEBom;
    case TextEncoding::Ansi: break;
  }
  return {};
}

}  // namespace

HistoryText DecodeHistory(std::string_view bytes) {
  HistoryText history;
  for (const TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
    if (bytes.starts_with(BomOf(encoding))) {
      history.encoding = encoding;
      bytes.remove_prefix(BomOf(encoding).size());
      break;
    }
  }
  std::string text = DecodeText(bytes, history.encoding);
  if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  history.entries = SplitLines(text);
  return history;
}

std::string EncodeHistory(const std::vector<std::string>& entries, TextEncoding encoding) {
  std::string text;
  for (const auto& entry : entries) {
    text += entry;
    text += "\r\n";
  }
  return std::string(BomOf(encoding)) + EncodeText(text, encoding);
}

HistoryChange AddToHistory(std::vector<std::string>& entries, const std::string& name) {
  if (std::find(entries.begin(), entries.end(), name) != entries.end()) return {};
  HistoryChange change{.added = true};
  if (entries.size() >= kHistoryCap) {
    entries.erase(entries.begin());
    change.droppedOldest = true;
  }
  entries.push_back(name);
  return change;
}

std::filesystem::path HistoryFilePath(const std::filesystem::path& dataFolder) { return dataFolder / "history"; }

std::optional<HistoryText> LoadHistoryFile(const std::filesystem::path& file) {
  const auto bytes = ReadWholeFile(file);
  if (!bytes) return std::nullopt;
  return DecodeHistory(*bytes);
}

void SaveHistoryFile(const std::filesystem::path& file, const HistoryText& history) {
  WriteWholeFile(file, EncodeHistory(history.entries, history.encoding));
}

}  // namespace kalvora
