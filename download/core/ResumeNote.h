#pragma once
// What a failed download leaves beside its ".part" so that a later attempt
// can ask for the rest: a small side file "<target>.info". Targets end in
// ".mp3", so the name never meets a target, and stem + ".mp3.info" fits
// wherever stem + ".mp3.part" does.
//
// The file is plain text, one "key value" line each after a first line
// that marks it as ours; values are percent-escaped, so nothing a server
// sends can add a line. Anything unexpected in it means "start from zero".
#include <cstdint>
#include <optional>
#include <string>

namespace kalvora {

struct ResumeNote {
  std::string url;
  int64_t bytes = 0;                     // in the part file
  std::string etag;                      // empty when the server sent none
  std::string lastModified;              // empty when the server sent none
  std::optional<int64_t> contentLength;  // the whole file's size when known
};

std::string ResumeNotePath(const std::string& target);

std::string FormatResumeNote(const ResumeNote& note);
// nullopt for anything FormatResumeNote would not have written.
std::optional<ResumeNote> ParseResumeNote(const std::string& text);

// Whether `text` begins as a side file does.
bool LooksLikeResumeNote(const std::string& text);

// Reads the side file of `target`; nullopt when there is none, it is not a
// plain file of this user, or it is broken.
std::optional<ResumeNote> LoadResumeNote(const std::string& target);
// Writes the side file of `target`, flushed; false on any failure (a
// half-written one is refused by LoadResumeNote).
bool SaveResumeNote(const std::string& target, const ResumeNote& note);
// Whether a side file of ours stands beside `target`: a plain file of this
// user that begins as a note does (a broken one included).
bool HasResumeNote(const std::string& target);
// Removes the side file of `target` when it is one.
void RemoveResumeNote(const std::string& target);

}  // namespace kalvora
