#include "demo/SearchPage.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <vector>

#include "demo/Cp1251.h"
#include "demo/FullMarkup.h"

namespace kalvora::demo {
namespace {

constexpr const char* kQueryMark = "\x01query\x01";

constexpr const char* kHead =
    "<!DOCTYPE html>\n"
    "<html>\n"
    "<head>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">";

// The total marker in titles, none of them a total: no digits, digits
// with a separator, the marker left open.
constexpr std::array<const char*, 3> kMarkerTitles = {"Аудиозаписи (live)", "Аудиозаписи (",
                                                      "Аудиозаписи (1 300) <i>(remix)</i>"};
constexpr std::array<size_t, 2> kLongTitleLengths = {130, 250};
// A duration that is markup, which a reader of the page may lay out.
constexpr const char* kMarkupDuration = "<b>3</b><img src=cover.png>";

// `length` Cyrillic letters and spaces, no character outside Windows-1251.
std::string longCyrillicTitle(size_t length) {
  const std::u32string_view words = U"Бесконечная дорога через северный лес к холодному морю ";
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    const char32_t c = words[i % words.size()];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  // A trailing space would be trimmed away by a reader; end on a letter.
  if (!out.empty() && out.back() == ' ') out.back() = '.';
  return out;
}

std::string minutesText(int seconds) {
  const int rest = seconds % 60;
  return std::to_string(seconds / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

std::string totalText(const std::string& total, const Faults& faults) {
  // A thousands separator is what a careless page would write; the total
  // is then no whole number.
  const std::string shown = faults.has(Fault::BadTotal) ? "1 " + total : total;
  return "Аудиозаписи (" + shown + ")";
}

std::string markerLine(const Track& track, const std::string& duration) {
  const TrackAudio& audio = track.audio;
  return "<img class=\"playimg\" onclick=\"return operate(" + std::to_string(audio.id) + "," +
         std::to_string(trackServer(audio)) + "," + std::to_string(trackUser(audio)) + ",'" +
         trackFileName(audio) + "'," + duration +
         ");\" id=\"imgbutton\" src=\"/images/play.gif\" alt=\"\" width=\"16\" height=\"16\">";
}

std::string nameLine(const Track& track, bool full) {
  std::string artist = track.artistHtml;
  if (track.artistLink) {
    // Single quotes: the page reader takes the first two double-quote-and-">"
    // pairs as the starts of artist and title.
    artist = "<a href='/search?section=audio&amp;id=" + std::to_string(track.audio.id) + "'" +
             (full ? fullArtistLinkAttributes() : std::string()) + ">" + artist + "</a>";
  }
  return "<div class=\"title_wrap\"" +
         (full ? fullTitleWrapAttributes(track.audio) : std::string()) + "><b>" + artist +
         "</b> &ndash; <span class=\"title\">" + track.titleHtml +
         "</span> <small class=\"fl_l\">" + minutesText(track.audio.seconds) + "</small></div>";
}

// Names a hostile page could carry, put on the first tracks of a page.
void applyTitleFaults(Track& track, size_t placeOnPage, const Faults& faults) {
  if (faults.has(Fault::NulTitles)) {
    if (placeOnPage == 0) {
      track.artistHtml = std::string("cover.jpg") + '\0';
      track.artistLink = false;
      track.titleHtml = "x";
    } else if (placeOnPage == 1) {
      // Every control character but the line breaks, which would split the line.
      std::string controls;
      for (char c = 1; c < 0x20; ++c) {
        if (c != '\r' && c != '\n') controls += c;
      }
      track.titleHtml = "a" + controls + "\x7F" + "b";
    }
  }
  if (faults.has(Fault::MarkerTitles) && placeOnPage < kMarkerTitles.size()) {
    track.titleHtml = kMarkerTitles[placeOnPage];
  }
  if (faults.has(Fault::LongTitles) && placeOnPage < kLongTitleLengths.size()) {
    track.titleHtml = longCyrillicTitle(kLongTitleLengths[placeOnPage]);
  }
}

void append(std::vector<std::string>& lines, std::vector<std::string> more) {
  lines.insert(lines.end(), std::make_move_iterator(more.begin()),
               std::make_move_iterator(more.end()));
}

// A track takes seven lines; the name line is the third after the marker.
// With the full markup the track sits in more wrappers and carries more
// attributes, but those seven lines keep their order.
void appendTrack(std::vector<std::string>& lines, const Track& track, const std::string& duration,
                 const std::string& inlineTotal, bool full) {
  const TrackAudio& audio = track.audio;
  if (full) append(lines, fullRowOpening(audio));
  lines.push_back("<div class=\"audio\" id=\"audio" + std::to_string(audio.id) + "\"" +
                  (full ? fullRowAttributes(audio) : std::string()) + ">");
  lines.push_back(markerLine(track, duration) + (full ? fullMarkerTail(audio) : std::string()) +
                  inlineTotal);
  lines.push_back("<div class=\"duration fl_r\">" + minutesText(audio.seconds) + "</div>");
  lines.emplace_back("<div class=\"info fl_l\">");
  lines.push_back(nameLine(track, full));
  lines.emplace_back("</div>");
  if (full) {
    append(lines, fullRowClosing(audio));
  } else {
    lines.emplace_back("</div>");
  }
}

// The query as a search box shows it. Parentheses and control characters are
// written as references too, so that no query can pose as a total line or
// break the page's line layout.
std::string escapeQuery(const std::string& cp1251) {
  std::string out;
  for (const char ch : cp1251) {
    const auto byte = static_cast<unsigned char>(ch);
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (byte < 0x20 || ch == '(' || ch == ')' || byte == 0x7F) {
          out += "&#" + std::to_string(byte) + ";";
        } else {
          out.push_back(ch);
        }
    }
  }
  return out;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) {
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace

std::string renderSearchPage(const SearchResult& result, size_t offset, const Faults& faults) {
  const bool full = faults.has(Fault::FullMarkup);
  std::vector<std::string> lines;
  lines.emplace_back(kHead);
  lines.emplace_back("<title>Поиск аудиозаписей</title>");
  if (full) append(lines, fullHeadLines());
  lines.emplace_back("</head>");
  lines.emplace_back("<body>");
  if (full) append(lines, fullTopLines());
  lines.emplace_back("<div id=\"audio_search\">");
  // Already Windows-1251: marked so that the conversion of the page leaves
  // it alone.
  lines.emplace_back(kQueryMark);
  if (full) append(lines, fullFilterLines());

  const bool firstPage = offset == 0;
  const bool announce =
      firstPage && result.placement != TotalPlacement::None && !faults.has(Fault::PageNoTotal);
  const size_t pageSize = faults.has(Fault::PageOver100) ? kOversizedPageSize : kPageSize;
  const size_t begin = std::min(offset, result.tracks.size());
  const size_t end = std::min(begin + pageSize, result.tracks.size());
  const bool inlineTotal =
      announce && result.placement == TotalPlacement::OnMarkerLine && begin < end;

  if (announce && !inlineTotal) {
    lines.push_back("<div class=\"summary\">" + totalText(result.total, faults) + "</div>");
  }
  lines.emplace_back("<div id=\"audio_list\">");
  for (size_t i = begin; i < end; ++i) {
    const Track& track = result.tracks[i];
    std::string duration = std::to_string(track.audio.seconds);
    if (i == begin && faults.has(Fault::BadDuration)) duration = minutesText(track.audio.seconds);
    if (i == begin && faults.has(Fault::MarkupDuration)) duration = kMarkupDuration;
    const std::string total =
        inlineTotal && i == begin
            ? " <span class=\"summary\">" + totalText(result.total, faults) + "</span>"
            : std::string();
    Track shown = track;
    applyTitleFaults(shown, i - begin, faults);
    appendTrack(lines, shown, duration, total, full);
  }
  lines.emplace_back("</div>");
  lines.emplace_back("</div>");
  if (full) append(lines, fullFootLines());

  std::string page;
  if (faults.has(Fault::MarkerAtEnd)) {
    // A track marker on the page's last line but one, with no line after it
    // to hold its name.
    const Track extra = end < result.tracks.size() ? result.tracks[end] : shortTrack(0);
    lines.push_back(markerLine(extra, std::to_string(extra.audio.seconds)));
    page = joinLines(lines) + "</body></html>";
  } else {
    lines.emplace_back("</body>");
    lines.emplace_back("</html>");
    page = joinLines(lines);
  }
  std::string converted = utf8ToCp1251(page);
  const size_t mark = converted.find(kQueryMark);
  converted.replace(
      mark, std::string_view(kQueryMark).size(),
      "<input type=\"text\" id=\"search_query\" value=\"" + escapeQuery(result.query) + "\">");
  return converted;
}

std::string renderSignInNotice() {
  return utf8ToCp1251(std::string(kHead) +
                      "\n<title>Поиск аудиозаписей</title>\n"
                      "</head>\n"
                      "<body>\n"
                      "<div class=\"notice\">Чтобы слушать музыку, войдите на сайт.</div>\n"
                      "</body>\n"
                      "</html>\n");
}

std::string renderLoginPage() {
  return utf8ToCp1251(std::string(kHead) +
                      "\n<title>Вход</title>\n"
                      "</head>\n"
                      "<body>\n"
                      "<div class=\"error\">Неверный логин или пароль.</div>\n"
                      "<form method=\"get\" action=\"/\">\n"
                      "<input type=\"hidden\" name=\"act\" value=\"login\">\n"
                      "<input type=\"text\" name=\"email\">\n"
                      "<input type=\"password\" name=\"pass\">\n"
                      "<input type=\"submit\" value=\"Войти\">\n"
                      "</form>\n"
                      "</body>\n"
                      "</html>\n");
}

std::string renderErrorPage(int status, const std::string& utf8Message) {
  return utf8ToCp1251(std::string(kHead) + "\n<title>" + std::to_string(status) +
                      "</title>\n</head>\n<body>\n<h1>" + std::to_string(status) + " " +
                      utf8Message + "</h1>\n</body>\n</html>\n");
}

}  // namespace kalvora::demo
