/*
 * Appends a JSON line to the log file for each call of record. The whole line is built in memory
 * under the mutex, then written and flushed before the lock is released, so lines from parallel
 * requests don't mix. Names and values taken from the request go through appendJsonString, which
 * relies on utf8Length to tell which bytes above 0x7F may pass unchanged.
 */
#include "demo/RequestLog.h"

#include <httplib.h>

#include <cctype>
#include <stdexcept>

namespace kalvora::demo {
namespace {

// Length of the valid UTF-8 sequence at `at`, or 0.
size_t utf8Length(std::string_view text, size_t at) {
  // `at` must lie inside the text. Bytes 0x80 to 0xC1 and those above 0xF4 cannot start a sequence
  // and give 0.
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused here, which also keeps the loop below
  // within bounds.
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    // Continuation bytes carry the top bits 10. In C3 A9 the second byte masks to 0x80 and passes;
    // in C3 28 it masks to 0, so C3 is escaped alone and 28 is then read as a plain "(".
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

void appendEscapedByte(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u00";
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 15]);
}

bool isServerNote(const std::string& name) {
  // cpp-httplib files the peer's and its own address among the headers.
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
         name == "LOCAL_PORT";
}

std::string lower(std::string text) {
  // tolower is undefined for negative values other than EOF, which a plain char above 0x7F can be;
  // hence the cast.
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  // The loop header has no step because each branch advances i itself, by one byte or by a whole
  // sequence.
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '"' || byte == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(byte));
      ++i;
    } else if (byte == '\n') {
      out += "\\n";
      ++i;
    } else if (byte == '\r') {
      out += "\\r";
      ++i;
    } else if (byte == '\t') {
      out += "\\t";
      ++i;
    } else if (byte < 0x20 || byte == 0x7F) {
      appendEscapedByte(out, byte);
      ++i;
    } else if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
      ++i;
    } else if (const size_t length = utf8Length(text, i); length > 0) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      appendEscapedByte(out, byte);
      ++i;
    }
  }
  out.push_back('"');
}

// Append mode keeps the lines of earlier runs, while the sequence starts again at 1 with each
// RequestLog.
RequestLog::RequestLog(const std::filesystem::path& file) : file_(std::fopen(file.c_str(), "ab")) {
  if (!file_) throw std::runtime_error("cannot open the request log " + file.string());
}

void RequestLog::record(const httplib::Request& req, const QueryPairs* fields,
                        std::optional<long> transfers) {
  std::string line = "{\"seq\":";
  // Taken before the number is drawn and held past the flush, so the order of lines in the file
  // matches their seq values.
  const std::lock_guard lock(mutex_);
  line += std::to_string(++sequence_);
  line += ",\"method\":";
  appendJsonString(line, req.method);
  line += ",\"path\":";
  appendJsonString(line, req.target);
  line += ",\"cookie\":";
  appendJsonString(line, req.get_header_value("Cookie"));
  line += ",\"body\":";
  appendJsonString(line, req.body);
  line += ",\"headers\":{";
  bool first = true;
  for (const auto& [name, value] : req.headers) {
    // Skipped before the comma is handled, so a left-out entry leaves no stray comma behind.
    if (isServerNote(name)) continue;
    if (!first) line.push_back(',');
    first = false;
    appendJsonString(line, lower(name));
    line.push_back(':');
    appendJsonString(line, value);
  }
  line.push_back('}');
  // A null pointer leaves the key out; an empty list still writes "fields":{}.
  if (fields != nullptr) {
    line += ",\"fields\":{";
    for (size_t i = 0; i < fields->size(); ++i) {
      if (i > 0) line.push_back(',');
      appendJsonString(line, (*fields)[i].first);
      line.push_back(':');
      appendJsonString(line, (*fields)[i].second);
    }
    line.push_back('}');
  }
  // This tests whether a count was given, not its value, so a count of 0 is written too.
  if (transfers) line += ",\"transfers\":" + std::to_string(*transfers);
  line += "}\n";
  std::fwrite(line.data(), 1, line.size(), file_.get());
  std::fflush(file_.get());
}

}  // namespace kalvora::demo
