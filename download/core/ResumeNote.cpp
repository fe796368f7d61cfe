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

std::optional<int64_t> Count(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

std::string ResumeNotePath(const std::string& target) { return target + ".info"; }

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
  if (!LooksLikeResumeNote(text) || text.size() > kMaxNoteBytes || !text.ends_with('\n'))
    return std::nullopt;
  ResumeNote note;
  bool seenUrl = false;
  bool seenBytes = false;
  bool seenEtag = false;
  bool seenLastModified = false;
  std::string_view rest = std::string_view(text).substr(kFirstLine.size());
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, space);
    const std::string_view value = line.substr(space + 1);
    const auto once = [](bool& seen) { return !std::exchange(seen, true); };
    if (key == "url" && once(seenUrl)) {
      auto url = PercentDecodeExact(value, KeptInOwnFile);
      if (!url || url->empty()) return std::nullopt;
      note.url = std::move(*url);
    } else if (key == "bytes" && once(seenBytes)) {
      const auto bytes = Count(value);
      if (!bytes) return std::nullopt;
      note.bytes = *bytes;
    } else if (key == "etag" && once(seenEtag)) {
      auto etag = PercentDecodeExact(value, KeptInOwnFile);
      if (!etag) return std::nullopt;
      note.etag = std::move(*etag);
    } else if (key == "last-modified" && once(seenLastModified)) {
      auto date = PercentDecodeExact(value, KeptInOwnFile);
      if (!date) return std::nullopt;
      note.lastModified = std::move(*date);
    } else if (key == "content-length" && !note.contentLength) {
      note.contentLength = Count(value);
      if (!note.contentLength) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (!seenUrl || !seenBytes) return std::nullopt;
  if (note.contentLength && note.bytes > *note.contentLength) return std::nullopt;
  return note;
}

std::optional<ResumeNote> LoadResumeNote(const std::string& target) {
  FileHandle file(OpenOwnPlainFile(ResumeNotePath(target), O_RDONLY));
  if (!file.valid()) return std::nullopt;
  std::string text;
  char buffer[4096];
  while (text.size() <= kMaxNoteBytes) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return ParseResumeNote(text);
    text.append(buffer, static_cast<size_t>(got));
  }
  return std::nullopt;
}

bool SaveResumeNote(const std::string& target, const ResumeNote& note) {
  const std::string path = ResumeNotePath(target);
  if (!IsWholePath(path)) return false;
  FileHandle file(
      ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
  if (!file.valid() || !IsOwnPlainFile(file.get())) return false;
  // A file of that name that is not a note is someone else's.
  char head[kFirstLine.size()];
  const ssize_t got = ::read(file.get(), head, sizeof head);
  if (got < 0 || (got > 0 && std::string_view(head, static_cast<size_t>(got)) !=
                                 kFirstLine.substr(0, static_cast<size_t>(got)))) {
    return false;
  }
  if (::ftruncate(file.get(), 0) != 0 || ::lseek(file.get(), 0, SEEK_SET) != 0) return false;
  const std::string text = FormatResumeNote(note);
  std::string_view left = text;
  while (!left.empty()) {
    const ssize_t written = ::write(file.get(), left.data(), left.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    left.remove_prefix(static_cast<size_t>(written));
  }
  return ::fsync(file.get()) == 0 && file.Close() == 0;
}

bool HasResumeNote(const std::string& target) {
  FileHandle file(OpenOwnPlainFile(ResumeNotePath(target), O_RDONLY));
  if (!file.valid()) return false;
  char head[kFirstLine.size()];
  const ssize_t got = ::read(file.get(), head, sizeof head);
  return got == static_cast<ssize_t>(sizeof head) &&
         std::string_view(head, sizeof head) == kFirstLine;
}

void RemoveResumeNote(const std::string& target) {
  if (HasResumeNote(target)) ::unlink(ResumeNotePath(target).c_str());
}

}  // namespace kalvora
