#pragma once
// The private-profile INI format: "[Section]" headers and "key=value" lines,
// no quoting, no escaping. Reading is case-insensitive in section and key
// names and trims blanks around names and values; only the first section of
// a name is read or written. Writing updates a key in place, appends a new
// key after the last line of its section and a new section at the end of the
// file, and leaves every other line as it was.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kalvora {

// The largest INI file read. The program's own files stay under a KiB; a
// hand-edited one may grow with comments, but a file a thousand times that
// size is none of ours, and it is refused rather than read into memory.
inline constexpr int64_t kMaxIniFileBytes = int64_t{1} << 20;

class IniFile {
 public:
  IniFile() = default;
  // Reads `path`; a missing file gives an empty document. An existing file
  // that cannot be read, or is larger than kMaxIniFileBytes, throws
  // std::runtime_error.
  static IniFile Load(const std::filesystem::path& path);
  // A text over kMaxIniFileBytes throws std::runtime_error.
  static IniFile Parse(std::string_view text);

  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view fallback) const;
  // A value that is not a whole decimal number gives the fallback.
  long long GetInt(std::string_view section, std::string_view key, long long fallback) const;

  // A line break in `value` is dropped: the file keeps a key a line and has
  // no escapes, so a break would end the value there and make what follows
  // lines of their own (a pasted text keeps its breaks; a section header
  // among them would take every later key away).
  void Set(std::string_view section, std::string_view key, std::string_view value);
  void SetInt(std::string_view section, std::string_view key, long long value);
  void SetBool(std::string_view section, std::string_view key, bool value);

  std::string Text() const;
  // Writes the document, lines ending in CR LF, replacing the file whole
  // (SaveFileAtomically). Throws std::runtime_error when it cannot be written.
  void Save(const std::filesystem::path& path) const;

 private:
  struct Range {
    size_t begin;  // first line after the section's header
    size_t end;    // the next header, or the end of the file
  };
  std::optional<Range> FindSection(std::string_view section) const;

  // A line as a span of text_: a file of a million empty lines costs a few
  // bytes a line, not a string each. A line Set writes is appended to text_.
  struct Line {
    uint32_t begin;
    uint32_t size;
  };
  std::string_view LineText(size_t index) const;
  Line Append(std::string_view line);

  std::string text_;
  std::vector<Line> lines_;
  bool utf8Bom_ = false;
};

}  // namespace kalvora
