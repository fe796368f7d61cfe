#pragma once
// The tag a downloaded track gets before it takes its name: artist and
// title from the row's name, as an ID3v2.3 tag with UTF-16 text, which the
// widest range of players reads. What the file carries of its own is the
// uploader's and wins: a file whose ID3v2 tag has a title is left as it
// is, byte for byte, and the audio is never touched.
#include <cstddef>
#include <string>
#include <string_view>

namespace kalvora {

enum class TagResult {
  Written,  // the tag was written
  Kept,     // nothing written: a title already there, no MP3, or no text
  Failed,   // the writing failed part way: the file's bytes are in doubt
};

// A tag text holds at most this many characters; a name beyond it is of a
// hostile page, and no player shows as much.
inline constexpr std::size_t kMaxTagTextCharacters = 250;

// `text` as it may go into a tag: only whole UTF-8 characters, without
// control characters (a NUL would end an ID3v2.3 text, a line break splits
// it in many players) or byte-order marks, trimmed of spaces and bounded
// to kMaxTagTextCharacters.
std::string CleanTagText(std::string_view text);

// Tags the MP3 open at `fd` (read and write; its offset moves) with the
// artist and title of `trackName` ("artist - title"). Only a file that
// begins with an ID3v2 tag or an MPEG audio frame is tagged.
TagResult WriteTrackTags(int fd, std::string_view trackName);

}  // namespace kalvora
