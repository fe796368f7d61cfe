#pragma once
// Conversions between UTF-8 (the cores' text) and the byte encodings the
// service, the history file and stream URLs use.
#include <string>
#include <string_view>

namespace kalvora {

enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// The byte-order mark a file in `encoding` may start with: EF BB BF, FF FE
// or FE FF; the ANSI code page has none.
std::string_view ByteOrderMark(TextEncoding encoding);

// The code page that stands for the system's ANSI code page: Windows-1251
// everywhere but Windows.
const char* AnsiCodePageName();

// UTF-8 to the ANSI code page; characters it lacks become "?".
std::string Utf8ToAnsi(std::string_view utf8);
// UTF-8 to the ANSI code page as a browser sends a form of a page in it:
// a character the code page lacks becomes its decimal reference ("ö" ->
// "&#246;"); a byte that is no UTF-8 at all becomes "?".
std::string Utf8ToAnsiForm(std::string_view utf8);
// Whether the ANSI code page holds every character of `utf8`.
bool AnsiKeepsEveryCharacter(std::string_view utf8);
// ANSI code page bytes to UTF-8 (every byte of Windows-1251 but 0x98 maps).
std::string AnsiToUtf8(std::string_view ansi);

// General form used by the two above: convert between iconv encoding names,
// writing `replacement` for every input character the target lacks and
// skipping input bytes that are invalid in the source.
std::string ConvertText(std::string_view input, const char* from, const char* to,
                        std::string_view replacement = "?");

// Text of `bytes` in `encoding`, to UTF-8, and back.
std::string DecodeText(std::string_view bytes, TextEncoding encoding);
std::string EncodeText(std::string_view utf8, TextEncoding encoding);

// Decodes an HTTP body by the charset named in a Content-Type value:
// windows-1251 (or cp1251) and utf-8 are known; anything else, or no charset,
// is taken as UTF-8 when the bytes are valid UTF-8 and as Windows-1251 when not.
std::string DecodeByCharset(std::string_view body, std::string_view contentType);

bool IsValidUtf8(std::string_view bytes);

}  // namespace kalvora
