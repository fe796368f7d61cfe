/*
 * Turns the request log back into structs with a small recursive-descent JSON reader. Text is
 * split at newlines, and each line goes through one LineReader whose position only moves forward.
 * Callbacks choose how each value is read by its key, and any mismatch in the grammar throws with
 * the position and the whole line.
 */
#include "tests/support/RecordedRequest.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

namespace kalvora::test {
namespace {

// Reads exactly the JSON the service writes: one object whose values are
// strings, whole numbers, or objects of strings. "\u0080".."\u00ff" stand
// for single bytes (the service's way of writing bytes that are not UTF-8).
class LineReader {
 public:
  // Keeps a view, not a copy: the text must outlive the reader.
  explicit LineReader(std::string_view text) : text_(text) {}

  // Calls `onKey` with the position just past the colon. The callback must consume exactly one
  // value, because a comma or closing brace is expected next. After a comma another key is read,
  // so a trailing comma fails.
  void object(const std::function<void(const std::string& key)>& onKey) {
    expect('{');
    skipSpace();
    if (peek() == '}') {
      ++pos_;
      return;
    }
    while (true) {
      const std::string key = string();
      expect(':');
      onKey(key);
      skipSpace();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      expect('}');
      return;
    }
  }

  // Returns the decoded text and leaves the position after the closing quote. Unescaped bytes are
  // copied as they are, so UTF-8 passes through.
  std::string string() {
    expect('"');
    std::string out;
    while (true) {
      if (pos_ >= text_.size()) fail("unterminated string");
      const char ch = text_[pos_++];
      if (ch == '"') return out;
      if (ch != '\\') {
        out.push_back(ch);
        continue;
      }
      if (pos_ >= text_.size()) fail("unterminated escape");
      const char esc = text_[pos_++];
      switch (esc) {
        case '"':
          out.push_back('"');
          break;
        case '\\':
          out.push_back('\\');
          break;
        case '/':
          out.push_back('/');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u':
          unicode(out);
          break;
        default:
          fail("unknown escape");
      }
    }
  }

  // Takes digits only: a minus sign fails here, and for "1.5" the 1 is read and the caller then
  // stumbles over the point.
  long number() {
    skipSpace();
    const size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    if (start == pos_) fail("number expected");
    return std::stol(std::string(text_.substr(start, pos_ - start)));
  }

  // A vector of pairs keeps the order sent and repeated names, which a map would lose.
  std::vector<std::pair<std::string, std::string>> stringObject() {
    std::vector<std::pair<std::string, std::string>> pairs;
    object([&](const std::string& key) { pairs.emplace_back(key, string()); });
    return pairs;
  }

  // Recurses into objects, so a nested value is consumed whole. Anything that is neither a string
  // nor an object must be a number; arrays, true and null fail.
  void skipValue() {
    skipSpace();
    if (peek() == '"') {
      string();
    } else if (peek() == '{') {
      object([&](const std::string&) { skipValue(); });
    } else {
      number();
    }
  }

  void end() {
    skipSpace();
    if (pos_ != text_.size()) fail("trailing text");
  }

 private:
  void unicode(std::string& out) {
    if (pos_ + 4 > text_.size()) fail("short \\u escape");
    const unsigned long code = std::stoul(std::string(text_.substr(pos_, 4)), nullptr, 16);
    pos_ += 4;
    if (code < 0x100) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }

  // Yields NUL at the end of the text, which matches none of the expected characters, so callers
  // need no bounds check of their own.
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

  void skipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }

  void expect(char ch) {
    skipSpace();
    if (peek() != ch) fail(std::string("'") + ch + "' expected");
    ++pos_;
  }

  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("requests.jsonl: " + what + " at " + std::to_string(pos_) +
                             " in: " + std::string(text_));
  }

  std::string_view text_;
  size_t pos_ = 0;
};

// Compares names exactly, case included; the first of several equal names wins.
std::optional<std::string> lookUp(const std::vector<std::pair<std::string, std::string>>& pairs,
                                  std::string_view name) {
  for (const auto& [key, value] : pairs) {
    if (key == name) return value;
  }
  return std::nullopt;
}

}  // namespace

// Without a '?', find gives npos and substr returns the whole path.
std::string RecordedRequest::pathOnly() const { return path.substr(0, path.find('?')); }

std::optional<std::string> RecordedRequest::header(std::string_view lowerCaseName) const {
  return lookUp(headers, lowerCaseName);
}

std::optional<std::string> RecordedRequest::field(std::string_view name) const {
  return lookUp(fields, name);
}

RecordedRequest parseRecordedRequest(std::string_view jsonLine) {
  RecordedRequest request;
  LineReader reader(jsonLine);
  // Keys may come in any order; a field whose key is absent keeps its default, such as -1 for
  // `transfers`.
  reader.object([&](const std::string& key) {
    if (key == "seq") {
      request.seq = reader.number();
    } else if (key == "method") {
      request.method = reader.string();
    } else if (key == "path") {
      request.path = reader.string();
    } else if (key == "cookie") {
      request.cookie = reader.string();
    } else if (key == "body") {
      request.body = reader.string();
    } else if (key == "headers") {
      request.headers = reader.stringObject();
    } else if (key == "fields") {
      request.fields = reader.stringObject();
    } else if (key == "transfers") {
      request.transfers = reader.number();
    } else {
      // An unknown key's value must still be consumed, or the reader would lose its place.
      reader.skipValue();
    }
  });
  reader.end();
  return request;
}

// Takes in the whole file at once, then parses line by line. A malformed complete line throws, so
// no partial list is returned.
std::vector<RecordedRequest> readRequestLog(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<RecordedRequest> requests;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    // Text after the last newline is dropped: "A\nB" yields only A.
    if (end == std::string::npos) break;
    // Empty lines are skipped, as the parser would reject them.
    if (end > start)
      requests.push_back(parseRecordedRequest(std::string_view(text).substr(start, end - start)));
    start = end + 1;
  }
  return requests;
}

}  // namespace kalvora::test
