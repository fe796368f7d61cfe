/*
 * Turns what is known of an unfinished download into a small text file and back. Saving formats
 * the note and writes it over an older one; loading reads the file and hands each line to a reader
 * that gives up at the first surprise. The fixed first line decides whether a file may be
 * overwritten or removed, so it is checked before either.
 */
#include "download/core/ResumeNote.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>
#include <utility>

#include "base/PercentEncoding.h"
#include "download/core/PlainFile.h"

namespace kalvora {
namespace {

constexpr std::string_view kFirstLine = "kalvora-part 1\n";
// Far more than a note ever needs; a bigger file is not one.
constexpr size_t kMaxNoteBytes = 64 * 1024;

// The number must fill the whole text: "120" gives 120, while "", "12x", "-1" and a value too
// large for int64_t give nullopt.
std::optional<int64_t> Count(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// A note being read line by line: each key may come once, and a value
// FormatResumeNote would not have written refuses the note.
class NoteReader {
 public:
  bool Take(std::string_view key, std::string_view value) {
    if (key == "url") return TakeText(note_.url, value, seenUrl_) && !note_.url.empty();
    if (key == "bytes") return TakeCount(note_.bytes, value, seenBytes_);
    if (key == "etag") return TakeText(note_.etag, value, seenEtag_);
    if (key == "last-modified") return TakeText(note_.lastModified, value, seenLastModified_);
    if (key == "content-length") {
      int64_t length = 0;
      if (!TakeCount(length, value, seenContentLength_)) return false;
      note_.contentLength = length;
      return true;
    }
    return false;
  }

  // The url and the byte count are required, the rest is optional. More bytes than the whole file
  // has, say 100 of 80, is a contradiction; 100 of 100 is accepted.
  std::optional<ResumeNote> Finish() const {
    if (!seenUrl_ || !seenBytes_) return std::nullopt;
    if (note_.contentLength && note_.bytes > *note_.contentLength) return std::nullopt;
    return note_;
  }

 private:
  static bool TakeText(std::string& field, std::string_view value, bool& seen) {
    // The key is marked as seen before its value is checked, so a second line with the same key
    // fails here.
    if (std::exchange(seen, true)) return false;
    auto text = PercentDecodeExact(value, KeptInOwnFile);
    if (!text) return false;
    field = std::move(*text);
    return true;
  }

  static bool TakeCount(int64_t& field, std::string_view value, bool& seen) {
    if (std::exchange(seen, true)) return false;
    const auto count = Count(value);
    if (!count) return false;
    field = *count;
    return true;
  }

  ResumeNote note_;
  bool seenUrl_ = false;
  bool seenBytes_ = false;
  bool seenEtag_ = false;
  bool seenLastModified_ = false;
  bool seenContentLength_ = false;
};

}  // namespace

std::string ResumeNotePath(const std::string& target) { return target + ".info"; }

// The lines left out are those Finish can do without. An empty url is still written, but Take
// refuses it on reading.
std::string FormatResumeNote(const ResumeNote& note) {
  std::string text(kFirstLine);
  text += "url " + PercentEncode(note.url, KeptInOwnFile) + "\n";
  text += "bytes " + std::to_string(note.bytes) + "\n";
  if (!note.etag.empty()) text += "etag " + PercentEncode(note.etag, KeptInOwnFile) + "\n";
  if (!note.lastModified.empty())
    text += "last-modified " + PercentEncode(note.lastModified, KeptInOwnFile) + "\n";
  if (note.contentLength) text += "content-length " + std::to_string(*note.contentLength) + "\n";
  return text;
}

bool LooksLikeResumeNote(const std::string& text) { return text.starts_with(kFirstLine); }

std::optional<ResumeNote> ParseResumeNote(const std::string& text) {
  // The closing newline shows that the last line is whole: "bytes 12345" cut to "bytes 12" would
  // otherwise pass as a smaller count. It also means the search for a newline in the loop below
  // always finds one.
  if (!LooksLikeResumeNote(text) || text.size() > kMaxNoteBytes || !text.ends_with('\n'))
    return std::nullopt;
  NoteReader reader;
  std::string_view rest = std::string_view(text).substr(kFirstLine.size());
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    if (!reader.Take(line.substr(0, space), line.substr(space + 1))) return std::nullopt;
  }
  return reader.Finish();
}

std::optional<ResumeNote> LoadResumeNote(const std::string& target) {
  FileHandle file(OpenOwnPlainFile(ResumeNotePath(target), O_RDONLY));
  if (!file.valid()) return std::nullopt;
  std::string text;
  if (ReadToEnd(file.get(), kMaxNoteBytes, text) != 0) return std::nullopt;
  return ParseResumeNote(text);
}

bool SaveResumeNote(const std::string& target, const ResumeNote& note) {
  const std::string path = ResumeNotePath(target);
  if (!IsWholePath(path)) return false;
  // Opened without O_TRUNC, because the old content must be looked at before it is emptied.
  FileHandle file = OpenUnfollowed(path, O_RDWR | O_CREAT);
  if (!file.valid() || !IsOwnPlainFile(file.get())) return false;
  // A file of that name that is not a note is someone else's.
  char head[kFirstLine.size()];
  // Only the bytes that were read are compared. A new or empty file gives 0 and is accepted, and
  // so is one that breaks off within the first line, such as "kalvora".
  const ssize_t got = ::read(file.get(), head, sizeof head);
  if (got < 0 || (got > 0 && std::string_view(head, static_cast<size_t>(got)) !=
                                 kFirstLine.substr(0, static_cast<size_t>(got)))) {
    return false;
  }
  // The read above moved the position; without the seek the note would begin behind a gap of zero
  // bytes.
  if (::ftruncate(file.get(), 0) != 0 || ::lseek(file.get(), 0, SEEK_SET) != 0) return false;
  if (WriteAll(file.get(), FormatResumeNote(note)) != 0) return false;
  return ::fsync(file.get()) == 0 && file.Close() == 0;
}

bool HasResumeNote(const std::string& target) {
  FileHandle file(OpenOwnPlainFile(ResumeNotePath(target), O_RDONLY));
  if (!file.valid()) return false;
  char head[kFirstLine.size()];
  const ssize_t got = ::read(file.get(), head, sizeof head);
  // Stricter than the check in SaveResumeNote: a file shorter than the first line does not count
  // as a note here, so RemoveResumeNote leaves it in place.
  return got == static_cast<ssize_t>(sizeof head) &&
         std::string_view(head, sizeof head) == kFirstLine;
}

void RemoveResumeNote(const std::string& target) {
  if (HasResumeNote(target)) ::unlink(ResumeNotePath(target).c_str());
}

}  // namespace kalvora
