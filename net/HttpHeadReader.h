#pragma once
// The head of an answer read line by line, as libcurl hands the lines over,
// with the checks libcurl leaves to its caller. A status line is only the
// first line of a head block; any later line is a header, whatever it looks
// like. A head that would have the body taken for something it is not is
// refused: a Content-Length that is no length (not a plain decimal number,
// too large, or two that disagree), and a transfer coding other than
// chunked (decoding it on the way would make a file of a size nobody
// announced). Plain code, no libcurl, so it can be fuzzed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kalvora {

class HttpHeadReader {
 public:
  // What the lines so far have made.
  enum class Step {
    More,     // the head block goes on
    Interim,  // an interim (1xx) answer's head ended; the final one follows
    Final,    // the final answer's head ended: Status() and the rest say what it is
    Refused,  // the head breaks HTTP: Refusal() says how; read no further
  };

  // `checkLength`: whether Content-Length is judged here (a caller that
  // reads the length text itself, as the size probe does, says no).
  explicit HttpHeadReader(bool checkLength = true) : checkLength_(checkLength) {}

  // One line of the head, its line end included.
  Step Take(std::string_view line);

  // The status the current block's status line names; 0 when none does.
  long Status() const { return status_; }
  // The block's Content-Length when it has a valid one.
  std::optional<int64_t> ContentLength() const { return length_; }
  // The first Content-Length value exactly as sent, blanks around it removed.
  const std::optional<std::string>& ContentLengthText() const { return lengthText_; }
  // The first non-empty Location value.
  const std::optional<std::string>& Location() const { return location_; }
  // Every header line of the block: the name in lower case, the value with
  // blanks around it removed. Taking them leaves the reader without.
  std::vector<std::pair<std::string, std::string>> TakeHeaders() { return std::move(headers_); }
  const std::vector<std::pair<std::string, std::string>>& Headers() const { return headers_; }
  const std::string& Refusal() const { return refusal_; }

 private:
  void BeginBlock(std::string_view statusLine);
  bool CheckLength(std::string_view value);
  bool CheckCodings(std::string_view value);

  bool checkLength_;
  bool atBlockStart_ = true;
  long status_ = 0;
  std::optional<int64_t> length_;
  std::optional<std::string> lengthText_;
  std::optional<std::string> location_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::string refusal_;
};

}  // namespace kalvora
