/*
 * Reads, edits and writes INI text while keeping comments, blank lines and unknown entries in
 * place. The text sits in one buffer that only grows, and a list of offsets and sizes gives the
 * lines in file order. Lookups scan that list; Set appends new text to the buffer and points a
 * line at it. Text walks the list, so replaced text is left behind. A view from LineText must not
 * be used after Append, which may move the buffer.
 */
#include "base/IniFile.h"

#include <stdexcept>

#include "base/AsciiCase.h"
#include "base/Decimal.h"
#include "base/TextCodec.h"
#include "base/TextLines.h"
#include "base/Trim.h"
#include "base/WholeFile.h"

namespace kalvora {
namespace {

// The section name of a "[name]" line, or nothing.
std::optional<std::string_view> SectionOf(std::string_view line) {
  // "[ Main ] x" gives "Main": the first "]" ends the name, and what follows it is ignored.
  line = TrimBlanks(line);
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  const auto close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return TrimBlanks(line.substr(1, close - 1));
}

struct KeyValue {
  std::string_view key;
  std::string_view value;
};

std::optional<KeyValue> KeyValueOf(std::string_view line) {
  const auto trimmed = TrimBlanks(line);
  if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
  // Only the first "=" splits, so "a = b=c" has the key "a" and the value "b=c".
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return KeyValue{TrimBlanks(line.substr(0, eq)), TrimBlanks(line.substr(eq + 1))};
}

}  // namespace

IniFile IniFile::Parse(std::string_view text) {
  IniFile ini;
  // A file saved by a text editor may start with a UTF-8 byte-order mark;
  // it is kept for the next write.
  if (const std::string_view bom = ByteOrderMark(TextEncoding::Utf8); text.starts_with(bom)) {
    ini.utf8Bom_ = true;
    text.remove_prefix(bom.size());
  }
  if (text.size() > static_cast<size_t>(kMaxIniFileBytes))
    throw std::runtime_error("An INI text of more than " + std::to_string(kMaxIniFileBytes >> 20) +
                             " MiB");
  ini.text_ = std::string(text);
  // Lines are stored as offsets from here, not as pointers, so they stay right when the buffer is
  // reallocated or the object is moved.
  const char* const start = ini.text_.data();
  ForEachLine(ini.text_, [&ini, start](std::string_view line) {
    ini.lines_.push_back(
        {static_cast<uint32_t>(line.data() - start), static_cast<uint32_t>(line.size())});
  });
  return ini;
}

IniFile IniFile::Load(const std::filesystem::path& path) {
  const auto bytes = ReadWholeFile(path, kMaxIniFileBytes);
  // When ReadWholeFile returns nothing, the result is an INI without lines, and every getter then
  // gives its fallback.
  return bytes ? Parse(*bytes) : IniFile{};
}

std::string_view IniFile::LineText(size_t index) const {
  return std::string_view(text_).substr(lines_[index].begin, lines_[index].size);
}

IniFile::Line IniFile::Append(std::string_view line) {
  const Line appended{static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(line.size())};
  text_ += line;
  return appended;
}

std::optional<IniFile::Range> IniFile::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    const auto name = SectionOf(LineText(i));
    if (!name || !SameIgnoringAsciiCase(*name, section)) continue;
    // The range is half open: it starts after the header and ends at the next header of any name,
    // or at the end of the lines.
    size_t end = i + 1;
    while (end < lines_.size() && !SectionOf(LineText(end))) ++end;
    return Range{i + 1, end};
  }
  return std::nullopt;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  // Like the platform's profile functions, only the first section of a name
  // counts; a repeated one is kept but never read.
  const auto range = FindSection(section);
  if (!range) return std::nullopt;
  for (size_t i = range->begin; i < range->end; ++i) {
    if (auto kv = KeyValueOf(LineText(i)); kv && SameIgnoringAsciiCase(kv->key, key))
      return std::string(kv->value);
  }
  return std::nullopt;
}

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               std::string_view fallback) const {
  auto value = Get(section, key);
  // A key present with nothing after "=" returns the empty text, not the fallback.
  return value ? *value : std::string(fallback);
}

long long IniFile::GetInt(std::string_view section, std::string_view key,
                          long long fallback) const {
  const auto value = Get(section, key);
  if (!value) return fallback;
  const std::optional<int64_t> number = ParseDecimal(*value);
  // A value that is not wholly a number, such as "12px", or that overflows 64 bits counts as
  // missing.
  return number ? *number : fallback;
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::string entry = std::string(key) + "=";
  // Line breaks are dropped from the value, which would otherwise spill into lines of its own.
  for (const char c : value)
    if (c != '\r' && c != '\n') entry += c;
  const auto range = FindSection(section);
  if (!range) {
    lines_.push_back(Append("[" + std::string(section) + "]"));
    lines_.push_back(Append(entry));
    return;
  }
  size_t insertAt = range->begin;  // after the section's last non-blank line
  for (size_t i = range->begin; i < range->end; ++i) {
    if (auto kv = KeyValueOf(LineText(i)); kv && SameIgnoringAsciiCase(kv->key, key)) {
      // The line keeps its place in the list, and only the first entry with this key is changed.
      lines_[i] = Append(entry);
      return;
    }
    // For a header, "a=1", a blank line and another header, the new entry goes right after "a=1",
    // so the blank line still separates the sections.
    if (!TrimBlanks(LineText(i)).empty()) insertAt = i + 1;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), Append(entry));
}

void IniFile::SetInt(std::string_view section, std::string_view key, long long value) {
  Set(section, key, std::to_string(value));
}

void IniFile::SetBool(std::string_view section, std::string_view key, bool value) {
  Set(section, key, value ? "1" : "0");
}

std::string IniFile::Text() const {
  std::string text = utf8Bom_ ? std::string(ByteOrderMark(TextEncoding::Utf8)) : std::string();
  text.reserve(text.size() + text_.size() + 2 * lines_.size());
  for (size_t i = 0; i < lines_.size(); ++i) {
    text += LineText(i);
    // Every line ends in CR LF, whatever ending it was read with.
    text += "\r\n";
  }
  return text;
}

void IniFile::Save(const std::filesystem::path& path) const { SaveFileAtomically(path, Text()); }

}  // namespace kalvora
