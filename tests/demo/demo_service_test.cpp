// The demo music service, driven over plain HTTP the way the program and
// the window tests will drive it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/TextCodec.h"
#include "tests/support/DemoService.h"
#include "tests/support/Mp3Decode.h"
#include "tests/support/PlainHttp.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestKeys.h"

namespace kalvora::test {
namespace {

// The text between kMarker and kMarkerEnd is a track's argument list: id, server, user, quoted
// file and duration, separated by commas.
constexpr std::string_view kMarker = "<img class=\"playimg\" onclick=\"return operate(";
constexpr std::string_view kMarkerEnd = ");\" id=\"imgbutton";
constexpr std::string_view kTitleEnd = "</span> <small class=\"fl_l\">";
constexpr std::string_view kPageType = "text/html; charset=windows-1251";

// The program's query encoding: every byte but "|" as "%" and its hex
// value, one digit for bytes below 16.
std::string encodeQuery(std::string_view utf8) {
  std::string out;
  // Converted first, so the escapes carry Windows-1251 bytes: "К" goes out as "%CA", not as its
  // two UTF-8 bytes.
  for (const char ch : Utf8ToAnsi(utf8)) {
    if (ch == '|') {
      out += '|';
      continue;
    }
    char hex[4];
    // The cast through unsigned char keeps bytes from 0x80 up from turning negative and printing
    // as eight digits. Byte 10 gives "%A" and 0xCA gives "%CA"; with the closing null the longest
    // form just fills the four chars.
    std::snprintf(hex, sizeof hex, "%%%X", static_cast<unsigned>(static_cast<unsigned char>(ch)));
    out += hex;
  }
  return out;
}

// Both values go into the address as they are, so callers must percent-encode them; a raw "&" in
// the password would start a new parameter.
std::string loginPath(std::string_view email, std::string_view pass) {
  return "/?act=login&to=&from_host=m.example&from_protocol=http&pda=1&email=" +
         std::string(email) + "&pass=" + std::string(pass);
}

// Cuts at "\n" and drops it. "a\n\nb" gives "a", "" and "b"; a closing "\n" adds no empty line,
// and an empty body gives no lines. A "\r" would stay on its line.
std::vector<std::string> splitLines(const std::string& body) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    lines.push_back(body.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// An empty text does not count as digits, so a missing number fails the check as markup or a sign
// would.
bool allDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Returns what follows the first `start`, up to the next `end`. Without `start` the result is
// empty; without `end` it runs to the end of the text, so a cut-off line still yields its
// remainder.
std::string between(const std::string& text, std::string_view start, std::string_view end) {
  const size_t from = text.find(start);
  if (from == std::string::npos) return {};
  const size_t begin = from + start.size();
  const size_t to = text.find(end, begin);
  return text.substr(begin, to == std::string::npos ? std::string::npos : to - begin);
}

// One track's row on a page. `line` is an index into the page's lines, from which the tests reach
// the name line at `line + 3`. The fields are raw text, and the file name still has its quotes.
struct Marker {
  size_t line = 0;
  std::vector<std::string> fields;  // id, server, user, 'file', duration
  // Throws when there are fewer than five fields or the duration doesn't start as a number, so
  // tests of broken durations look at the field's text instead.
  int seconds() const { return std::stoi(fields.at(4)); }
};

// Finds at most one marker a line, in page order, and splits its arguments at each comma. The
// fields are copies, so the markers outlive the lines they came from.
std::vector<Marker> findMarkers(const std::vector<std::string>& lines) {
  std::vector<Marker> markers;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(kMarker) == std::string::npos) continue;
    Marker marker;
    marker.line = i;
    const std::string args = between(lines[i], kMarker, kMarkerEnd);
    size_t start = 0;
    while (true) {
      const size_t comma = args.find(',', start);
      // For the last field `comma` is npos, and the huge count that results is clipped by substr
      // to the rest of the text. An empty argument list therefore still gives one empty field.
      marker.fields.push_back(args.substr(start, comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    markers.push_back(marker);
  }
  return markers;
}

// Every total the page announces, as text.
std::vector<std::string> totals(const std::vector<std::string>& lines) {
  // The lines are Windows-1251 bytes, so the Cyrillic text must be converted before it can match.
  const std::string start = Utf8ToAnsi("Аудиозаписи (");
  std::vector<std::string> found;
  for (const auto& line : lines) {
    // "Аудиозаписи (150)" gives "150". Whatever stands before the first ")" is taken, digits or
    // not, so that broken totals can be seen as well.
    if (line.find(start) != std::string::npos) found.push_back(between(line, start, ")"));
  }
  return found;
}

// Drops everything from "<" through ">". The flag is set before the copy and cleared after it, so
// neither bracket gets through; a ">" outside a tag is kept.
std::string stripTags(const std::string& text) {
  std::string out;
  bool inTag = false;
  for (const char ch : text) {
    if (ch == '<') inTag = true;
    if (!inTag) out.push_back(ch);
    if (ch == '>') inTag = false;
  }
  return out;
}

// Artist and title as the page reader cuts them from a name line, tags
// removed (entities kept).
std::pair<std::string, std::string> readNameLine(const std::string& line) {
  // The artist starts after the first `">` on the line and the title after the second. A line
  // without both, or without the closing text after the title, gives two empty strings.
  const size_t first = line.find("\">");
  const size_t second = first == std::string::npos ? first : line.find("\">", first + 1);
  if (second == std::string::npos) return {};
  const std::string artist = between(line, "\">", "</b>");
  const size_t titleEnd = line.find(kTitleEnd, second + 2);
  if (titleEnd == std::string::npos) return {};
  // The 2 is the length of `">`. With `second` at 40 and `titleEnd` at 50, the title is the 8
  // bytes from 42.
  return {stripTags(artist), stripTags(line.substr(second + 2, titleEnd - second - 2))};
}

// Lower-cases Latin letters and the Windows-1251 letters from 0xC0 up by setting one bit: 0xCA
// becomes 0xEA, while 0xE0 and above already have it. "Ё", at 0xA8, is left as it is.
std::string lowerCp1251(std::string text) {
  for (char& ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if ((b >= 'A' && b <= 'Z') || b >= 0xC0) ch = static_cast<char>(b | 0x20);
  }
  return text;
}

// GoogleTest builds a new fixture for each test, so each has its own DemoService and its own
// log-in. The helpers go from an encoded query to a reply, to lines, to markers, and from a marker
// to its file's address.
class DemoServiceTest : public ::testing::Test {
 protected:
  // The default "\x01" stands for the fixture's own cookie, which leaves the empty string free to
  // mean a search without one. A negative offset leaves the parameter out, while 0 is sent as
  // "&offset=0".
  HttpReply search(const std::string& encodedQuery, int offset = -1,
                   const std::string& withCookie = "\x01") const {
    std::string url = service.url("/gsearch.php?section=audio&q=" + encodedQuery);
    if (offset >= 0) url += "&offset=" + std::to_string(offset);
    return httpGet(url, withCookie == "\x01" ? cookie : withCookie);
  }

  // A bad status is recorded and the body is still returned; the ASSERT macros can't be used in a
  // function that returns a value.
  std::vector<std::string> pageLines(const std::string& encodedQuery, int offset = -1) const {
    const HttpReply page = search(encodedQuery, offset);
    EXPECT_EQ(page.status, 200) << encodedQuery;
    return splitLines(page.body);
  }

  // Markers of every page of a search, in order.
  std::vector<Marker> allMarkers(const std::string& encodedQuery) const {
    std::vector<Marker> markers;
    // Stops at the first page without markers; the limit of 20 ends the loop if the service never
    // sends one. For 150 tracks it asks three times: without an offset, at 100 and at 200.
    for (int page = 0; page < 20; ++page) {
      const auto found = findMarkers(pageLines(encodedQuery, page == 0 ? -1 : page * 100));
      if (found.empty()) break;
      markers.insert(markers.end(), found.begin(), found.end());
    }
    return markers;
  }

  // The file URL as the program builds it from FileHostPattern.
  std::string trackUrl(const Marker& marker) const {
    std::string host = service.fileHostPattern();
    // The 8 is the length of "{server}". If the pattern lacks it, find gives npos and replace
    // throws.
    host.replace(host.find("{server}"), 8, marker.fields.at(1));
    std::string file = marker.fields.at(3);
    // The quotes belong to the page's script argument, not to the file name: user 7 and 'abc' give
    // the path "/u7/audio/abc.mp3".
    file.erase(std::remove(file.begin(), file.end(), '\''), file.end());
    return "http://" + host + "/u" + marker.fields.at(2) + "/audio/" + file + ".mp3";
  }

  // Must stay declared before `cookie`, whose initialiser logs in through it; members are built in
  // order of declaration.
  DemoService service;
  std::string cookie = service.logInCookie();
};

// Follows the log-in through both its steps: the account's address answers with a redirect, and
// the redirect's target sets the cookie. A refused log-in is a 200 page with the form, so the
// status and headers together tell the two apart.
TEST_F(DemoServiceTest, LogInRedirectsOnlyTheAccountAndTheRedirectSetsTheCookie) {
  struct Case {
    const char* email;
    const char* pass;
    bool accepted;
  };
  // The address is accepted with "@" raw or escaped, so it must be compared after decoding. Each
  // refused row differs from the account in its password or its address.
  const Case cases[] = {{"demo%40kalvora.local", "", true},
                        {"demo@kalvora.local", "", true},
                        {"demo%40kalvora.local", "secret", false},
                        {"other%40kalvora.local", "", false},
                        {"", "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.email) + " / " + c.pass);
    const HttpReply login = httpGet(service.url(loginPath(c.email, c.pass)));
    if (!c.accepted) {
      EXPECT_EQ(login.status, 200);
      EXPECT_FALSE(login.header("location"));
      EXPECT_FALSE(login.header("set-cookie"));
      EXPECT_NE(login.body.find("<form"), std::string::npos);
      continue;
    }
    // The steps below need the redirect's address, so the test stops here without one.
    ASSERT_EQ(login.status, 302);
    const std::string location = login.header("location").value_or("");
    // rfind with position 0 can match at the start only, which makes this a check of the prefix.
    EXPECT_EQ(location.rfind(service.url("/login_done?"), 0), 0u) << location;
    EXPECT_FALSE(login.header("set-cookie"));

    const HttpReply done = httpGet(location);
    EXPECT_EQ(done.status, 200);
    const std::string setCookie = done.header("set-cookie").value_or("");
    EXPECT_TRUE(std::regex_match(setCookie, std::regex("remixsid=[0-9a-f]{32}; path=/")))
        << setCookie;
    // The redirect's ticket is good for one log-in only.
    EXPECT_EQ(httpGet(location).status, 403);
    // Keeps "remixsid=..." and drops the attributes after ";". The search then shows that this
    // cookie, and not the fixture's, opens the results.
    const std::string fresh = setCookie.substr(0, setCookie.find(';'));
    EXPECT_EQ(findMarkers(splitLines(search(encodeQuery("n:3"), -1, fresh).body)).size(), 3u);
  }

  // Another account by option; the password is compared after decoding.
  DemoService other({"--email", "me@example.org", "--password", "p w&"});
  // "p%20w%26" decodes to "p w&". The next line leaves out the "&" and is refused, which shows
  // that the whole decoded password counts.
  EXPECT_EQ(httpGet(other.url(loginPath("me%40example.org", "p%20w%26"))).status, 302);
  EXPECT_EQ(httpGet(other.url(loginPath("me%40example.org", "p%20w"))).status, 200);
  // Naming another account replaces the default one; both do not work side by side.
  EXPECT_EQ(httpGet(other.url(loginPath("demo%40kalvora.local", ""))).status, 200);
}

// Covers no cookie, the right name with a wrong token, and the right token under a wrong name. The
// reply is still a 200 page, so a client can't learn from the status that it isn't logged in.
TEST_F(DemoServiceTest, SearchWithoutTheLogInCookieShowsNoTracksAndNoTotal) {
  const std::string token = cookie.substr(cookie.find('=') + 1);
  for (const std::string& without :
       {std::string(), "remixsid=" + std::string(32, '0'), "othersid=" + token}) {
    SCOPED_TRACE(without);
    const HttpReply page = search(encodeQuery("n:5"), -1, without);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.header("content-type").value_or(""), kPageType);
    EXPECT_TRUE(findMarkers(splitLines(page.body)).empty());
    EXPECT_TRUE(totals(splitLines(page.body)).empty());
  }
}

// Checks the positions the page reader depends on: five fields in the marker, the name line three
// lines below it, and a total on the first page but not on the second.
TEST_F(DemoServiceTest, PagesFollowTheLayoutThePageReaderExpects) {
  const std::string query = encodeQuery("n:150");
  const HttpReply first = search(query);
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.header("content-type").value_or(""), kPageType);
  const auto lines = splitLines(first.body);
  const auto markers = findMarkers(lines);
  // 150 tracks fill one page of 100 and leave 50 for the next.
  ASSERT_EQ(markers.size(), 100u);
  EXPECT_EQ(totals(lines), std::vector<std::string>{"150"});

  std::set<std::string> ids;
  for (const Marker& m : markers) {
    SCOPED_TRACE(lines[m.line]);
    ASSERT_EQ(m.fields.size(), 5u);
    EXPECT_TRUE(allDigits(m.fields[0]) && allDigits(m.fields[1]) && allDigits(m.fields[2]));
    EXPECT_TRUE(allDigits(m.fields[4]));
    EXPECT_GE(m.seconds(), 60);
    EXPECT_LE(m.seconds(), 400);
    // More than two characters, so that the quotes hold a name between them.
    EXPECT_TRUE(m.fields[3].size() > 2 && m.fields[3].front() == '\'' &&
                m.fields[3].back() == '\'');
    // Stops before the index below can run past the end of the page.
    ASSERT_LT(m.line + 3, lines.size());
    const auto [artist, title] = readNameLine(lines[m.line + 3]);
    EXPECT_FALSE(artist.empty());
    EXPECT_FALSE(title.empty());
    ids.insert(m.fields[0]);
  }

  const auto second = findMarkers(pageLines(query, 100));
  EXPECT_EQ(second.size(), 50u);
  EXPECT_TRUE(totals(pageLines(query, 100)).empty());
  for (const Marker& m : second) ids.insert(m.fields[0]);
  // The set holds the ids of both pages; 150 entries mean that no track was repeated at the page
  // boundary.
  EXPECT_EQ(ids.size(), 150u);
  // An offset past the last track gives a page without markers, the condition on which allMarkers
  // ends.
  EXPECT_TRUE(findMarkers(pageLines(query, 200)).empty());

  // The catalogue exercises the reader's clean-up: links inside the bold
  // tag, tags in titles, entities.
  std::string nameLines;
  // Offsets 0 to 300 cover the 400 tracks in four pages, enough for the name lines to show each of
  // the markup forms looked for below.
  for (int offset = 0; offset < 400; offset += 100) {
    const auto page = pageLines(encodeQuery("n:400"), offset);
    for (const Marker& m : findMarkers(page)) nameLines += page.at(m.line + 3) + "\n";
  }
  EXPECT_NE(nameLines.find("<b><a href='"), std::string::npos);
  EXPECT_NE(nameLines.find("&amp;"), std::string::npos);
  EXPECT_NE(nameLines.find("&#39;"), std::string::npos);
  EXPECT_NE(nameLines.find("<i>"), std::string::npos);
}

// Three spellings of one word, "Кино", "кино" and "КИНО", must find the same tracks. Each result
// is read to its last page and compared with the announced total and with the other spellings.
TEST_F(DemoServiceTest, CyrillicQueryIsReadAsWindows1251AndMatchedWithoutCase) {
  // Empty in the first round, which has nothing to compare with; later rounds must match the count
  // stored here.
  std::optional<size_t> count;
  for (const std::string& query :
       {std::string("%CA%E8%ED%EE"), std::string("%EA%E8%ED%EE"), encodeQuery("КИНО")}) {
    SCOPED_TRACE(query);
    const HttpReply first = search(query);
    // Page text is Windows-1251, not UTF-8.
    EXPECT_NE(first.body.find("\xCA\xE8\xED\xEE"), std::string::npos);
    // These bytes are the same word in UTF-8, which a page sent in Windows-1251 must not hold.
    EXPECT_EQ(first.body.find("\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE"), std::string::npos);

    std::vector<Marker> markers;
    std::vector<std::string> names;
    for (int offset = 0; offset < 1000; offset += 100) {
      const auto page = pageLines(query, offset);
      const auto found = findMarkers(page);
      if (found.empty()) break;
      for (const Marker& m : found) {
        const auto [artist, title] = readNameLine(page.at(m.line + 3));
        names.push_back(artist + " - " + title);
      }
      markers.insert(markers.end(), found.begin(), found.end());
    }
    // More than one page of results, so the total below is checked against tracks gathered over
    // several requests.
    EXPECT_GT(markers.size(), 100u);
    EXPECT_EQ(totals(splitLines(first.body)),
              std::vector<std::string>{std::to_string(markers.size())});
    for (const auto& name : names) {
      // The word may stand in the artist or in the title, hence the search in both joined. The
      // name is converted back to UTF-8 to be readable in a failure message.
      EXPECT_NE(lowerCp1251(name).find("\xEA\xE8\xED\xEE"), std::string::npos) << AnsiToUtf8(name);
    }
    if (count) {
      EXPECT_EQ(markers.size(), *count);
    }
    count = markers.size();
  }
}

TEST_F(DemoServiceTest, LettersBeyondTheCodePageAreFoundByTheReferencesABrowserSends) {
  // "Björk" as a browser sends it from a Windows-1251 form, in either
  // spelling of the reference and either case.
  for (const std::string& query : {encodeQuery("Bj&#246;rk"), encodeQuery("bj&#xF6;RK")}) {
    SCOPED_TRACE(query);
    const auto page = pageLines(query);
    const auto markers = findMarkers(page);
    // Exactly one track, so markers[0] below exists and is the one the reference was meant to
    // find.
    ASSERT_EQ(markers.size(), 1u);
    // The page, in Windows-1251, can carry the name only as references.
    const auto [artist, title] = readNameLine(page.at(markers[0].line + 3));
    // The page writes its references in decimal whichever way the query spelled them: 0xF6 is 246.
    EXPECT_EQ(artist + " - " + title, "Bj&#246;rk - J&#243;ga");
    EXPECT_EQ(httpGet(trackUrl(markers[0])).status, 200);
  }
  // Not matched by the letter the code page puts in its place.
  EXPECT_TRUE(findMarkers(pageLines(encodeQuery("Bj?rk"))).empty());
  // The references spell "Łódź", so here three letters of one word have to be matched by their
  // numbers.
  EXPECT_EQ(findMarkers(pageLines(encodeQuery("&#321;&#243;d&#378;"))).size(), 1u);
}

// Reads the decoded query back from the page's search field. In "%61%A%62|%63" the escape "%A"
// ends at the next "%" and becomes a line feed, which the page writes as "&#10;". In "%|%61" the
// "%" has no digits and vanishes, while the bar stays.
TEST_F(DemoServiceTest, QueryDecodingTakesOneDigitEscapesAndRawBars) {
  const std::pair<std::string, std::string> cases[] = {
      {"%CA%E8%ED%EE", "\xCA\xE8\xED\xEE"},
      {"%61%A%62|%63", "a&#10;b|c"},
      {"%|%61", "|a"},
      {"%61%20%62", "a b"},
      // Parentheses are written as references so no query can pose as a total.
      {encodeQuery("Аудиозаписи (5)"), Utf8ToAnsi("Аудиозаписи &#40;5&#41;")},
  };
  for (const auto& [encoded, shown] : cases) {
    SCOPED_TRACE(encoded);
    const auto lines = pageLines(encoded);
    // The query is echoed on the page, so a raw "Аудиозаписи (5)" would be read as a second total;
    // at most one may be found.
    EXPECT_TRUE(totals(lines).size() <= 1);
    std::string echoed;
    for (const auto& line : lines) {
      if (line.find("id=\"search_query\"") != std::string::npos)
        echoed = between(line, "value=\"", "\">");
    }
    // `echoed` is still empty if no line carries the search field, so a page without it fails here
    // too.
    EXPECT_EQ(echoed, shown);
  }
}

// The query itself tells the demo service what to list, which gives other tests known counts,
// durations and totals. The parts are joined by "/".
TEST_F(DemoServiceTest, SpecialQueryFormsShapeTheResultList) {
  struct Case {
    const char* query;
    size_t count;
    std::vector<int> durations;  // of the first tracks
    std::optional<std::string> total;
    bool totalOnMarkerLine;
  };
  // "short:5" gives five tracks of 2 to 6 seconds. "n:30/total:250" announces more than it lists,
  // and "total-inline" puts the total on a marker's own line, where a reader that handles one
  // thing a line could miss it.
  const Case cases[] = {
      {"n:3/dur:200,215,200", 3, {200, 215, 200}, "3", false},
      {"short:5", 5, {2, 3, 4, 5, 6}, "5", false},
      {"n:30/total:250", 30, {}, "250", false},
      {"n:5/nototal", 5, {}, std::nullopt, false},
      {"n:5/total-inline", 5, {}, "5", true},
      {"short:2/n:4", 4, {}, "4", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const auto lines = pageLines(encodeQuery(c.query));
    const auto markers = findMarkers(lines);
    // The count must hold before the durations and markers[0] are indexed below.
    ASSERT_EQ(markers.size(), c.count);
    for (size_t i = 0; i < c.durations.size(); ++i) EXPECT_EQ(markers[i].seconds(), c.durations[i]);
    const auto announced = totals(lines);
    if (c.total) {
      EXPECT_EQ(announced, std::vector<std::string>{*c.total});
    } else {
      EXPECT_TRUE(announced.empty());
    }
    // Looks at the first marker's line itself, since totals() doesn't say where it found its text.
    const bool inlineTotal =
        lines[markers[0].line].find(Utf8ToAnsi("Аудиозаписи (")) != std::string::npos;
    EXPECT_EQ(inlineTotal, c.totalOnMarkerLine);
  }

  // A track on the second page with the duration of the first page's first.
  const auto markers = allMarkers(encodeQuery("n:150/distinct/dup:100=0"));
  ASSERT_EQ(markers.size(), 150u);
  std::set<int> durations;
  for (const Marker& m : markers) durations.insert(m.seconds());
  EXPECT_EQ(durations.size(), 149u);
  EXPECT_EQ(markers[100].seconds(), markers[0].seconds());
}

// Downloads the listed tracks and decodes them, so the page's duration, the headers and the sound
// are checked against each other. Wrong servers and invented names must give 404, not some other
// file.
TEST_F(DemoServiceTest, TrackFilesAreRealMp3sOfTheirDurationAndBitrate) {
  const TempDir dir;
  struct Case {
    const char* query;
    int kbps;  // 0: the catalogue's own
  };
  for (const Case& c :
       {Case{"n:2/dur:61,75", 0}, Case{"short:5/kbps:320", 320}, Case{"n:1/dur:131/kbps:64", 64}}) {
    for (const Marker& m : findMarkers(pageLines(encodeQuery(c.query)))) {
      const std::string url = trackUrl(m);
      SCOPED_TRACE(url);
      const HttpReply file = httpGet(url);
      ASSERT_EQ(file.status, 200);
      EXPECT_EQ(file.header("content-type").value_or(""), "audio/mpeg");
      EXPECT_EQ(file.header("content-length").value_or(""), std::to_string(file.body.size()));

      const auto path = dir / "track.mp3";
      writeFile(path, file.body);
      const Mp3Decode decoded = decodeMp3(path);
      EXPECT_TRUE(decoded.clean) << decoded.complaints;
      EXPECT_EQ(decoded.sampleRate, 44100);
      EXPECT_EQ(decoded.channels, 2);
      EXPECT_GE(decoded.seconds, m.seconds());
      // MP3 sound comes in whole frames, about 26 ms each at 44100 Hz, so a file may run slightly
      // over its duration but not under it.
      EXPECT_LT(decoded.seconds, m.seconds() + 0.1);
      if (c.kbps > 0) {
        // The size probe's estimate: whole KiB per second, times 8.
        const double estimate = static_cast<double>(file.body.size() / 1024) / m.seconds() * 8;
        // The division by 1024 drops the fraction. 131 s at 64 kbps is about 1048000 bytes, or
        // 1023 whole KiB, and gives about 62.5, the same as 64 * 1000 / 1024; the margin is 3
        // percent of the bitrate.
        EXPECT_NEAR(estimate, c.kbps * 1000.0 / 1024, c.kbps * 0.03);
      }
    }
  }

  const Marker m = findMarkers(pageLines(encodeQuery("n:1"))).at(0);
  Marker wrongServer = m;
  // Gives a server from 1 to 9 that differs from the track's own: 3 becomes 4, and 9 becomes 1.
  wrongServer.fields[1] = std::to_string(std::stoi(m.fields[1]) % 9 + 1);
  EXPECT_EQ(httpGet(trackUrl(wrongServer)).status, 404);
  Marker madeUp = m;
  madeUp.fields[3] = "'no-such-file'";
  EXPECT_EQ(httpGet(trackUrl(madeUp)).status, 404);

  const HttpReply longFile = httpGet(service.url("/long/5.mp3"));
  writeFile(dir / "long.mp3", longFile.body);
  EXPECT_NEAR(decodeMp3(dir / "long.mp3").seconds, 5.0, 0.1);
  // 40000 bytes a second is 320 kbps; the size may be off by 2 percent, here 4000 bytes.
  EXPECT_NEAR(static_cast<double>(longFile.body.size()), 5 * 40000.0, 5 * 40000.0 * 0.02);

  const HttpReply blob = httpGet(service.url("/blob/1000003"));
  EXPECT_EQ(blob.body.size(), 1000003u);
  EXPECT_EQ(blob.header("content-length").value_or(""), "1000003");
  // A second request must bring the same bytes, since other tests compare a blob fetched earlier
  // with one fetched under a fault.
  EXPECT_EQ(httpGet(service.url("/blob/1000003")).body, blob.body);
}

// Fetches one track without and with the tag, and finds the start of the sound from the tag's own
// length.
TEST_F(DemoServiceTest, TaggedFilesCarryAnUploadersTagInFrontOfTheSameAudio) {
  const std::string url = trackUrl(findMarkers(pageLines(encodeQuery("n:1/dur:20"))).at(0));
  const HttpReply plain = httpGet(url);
  service.setFaults({"tagged-files"});
  const HttpReply tagged = httpGet(url);
  ASSERT_EQ(tagged.status, 200);
  // The length is given because the literal holds null bytes, at which a plain C string would end.
  ASSERT_TRUE(tagged.body.starts_with(std::string("ID3\x03\0\0", 6)));
  // An ID3v2 size has seven bits in each of its four bytes, so they are shifted by 21, 14, 7 and
  // 0: 0, 0, 2, 1 means 257.
  const auto size =
      (static_cast<size_t>(tagged.body[6]) << 21) | (static_cast<size_t>(tagged.body[7]) << 14) |
      (static_cast<size_t>(tagged.body[8]) << 7) | static_cast<size_t>(tagged.body[9]);
  // The size doesn't count the tag's 10-byte header, so the sound starts at 10 + size.
  EXPECT_EQ(tagged.body.substr(10 + size), plain.body);
  EXPECT_NE(tagged.body.find("Uploaded Title"), std::string::npos);
  EXPECT_EQ(tagged.header("content-length").value_or(""), std::to_string(tagged.body.size()));
  const TempDir dir;
  writeFile(dir / "tagged.mp3", tagged.body);
  EXPECT_TRUE(decodeMp3(dir / "tagged.mp3").clean);
}

// Each fault is compared with the normal reply taken first. setFaults replaces the set in force,
// so the faults here come one at a time unless several are named together.
TEST_F(DemoServiceTest, FileFaultsBreakTheTransferAsNamed) {
  const std::string url =
      trackUrl(findMarkers(pageLines(encodeQuery("n:1/dur:20/kbps:128"))).at(0));
  const HttpReply normal = httpGet(url);
  ASSERT_TRUE(normal.complete);
  const std::string fullLength = std::to_string(normal.body.size());

  service.setFaults({"error-status"});
  const HttpReply error = httpGet(url);
  EXPECT_EQ(error.status, 404);
  // The error page arrives whole and with a correct length, so only its status tells it from a
  // file.
  EXPECT_EQ(error.header("content-length").value_or(""), std::to_string(error.body.size()));
  EXPECT_NE(error.body.find("<html>"), std::string::npos);

  service.setFaults({"drop-mid-body"});
  const HttpReply dropped = httpGet(url);
  EXPECT_EQ(dropped.status, 200);
  // The full length is announced but half the body is sent, which is how a client can tell that
  // the transfer broke off.
  EXPECT_EQ(dropped.header("content-length").value_or(""), fullLength);
  EXPECT_FALSE(dropped.complete);
  EXPECT_EQ(dropped.body, normal.body.substr(0, normal.body.size() / 2));
  EXPECT_EQ(httpGet(service.url("/blob/100000")).body.size(), 50000u);

  service.setFaults({"no-content-length"});
  const HttpReply chunked = httpGet(url);
  EXPECT_TRUE(chunked.complete);
  EXPECT_FALSE(chunked.header("content-length"));
  EXPECT_EQ(chunked.header("transfer-encoding").value_or(""), "chunked");
  EXPECT_EQ(chunked.body, normal.body);

  // Fetched before "slow" is set, to show that slowness changes the pace and not the bytes.
  const HttpReply blob = httpGet(service.url("/blob/70000"));
  service.setFaults({"slow"});
  EXPECT_EQ(httpGet(service.url("/blob/70000")).body, blob.body);

  service.setFaults({"stall"});
  HttpRequest headersOnly;
  headersOnly.url = url;
  // The body never comes under "stall", so this request ends at the headers instead of waiting for
  // it.
  headersOnly.headersOnly = true;
  const HttpReply head = httpRequest(headersOnly);
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("content-length").value_or(""), fullLength);
  // Stalled bodies hold their connections while pages still answer.
  std::vector<HttpReply> stalled(4);
  std::vector<std::thread> clients;
  for (auto& reply : stalled) {
    // The threads write through references into `stalled`, which is sized beforehand and must not
    // grow while they run.
    clients.emplace_back([&reply, &url] {
      HttpRequest request;
      request.url = url;
      request.timeoutMs = 1500;
      reply = httpRequest(request);
    });
  }
  // Asked while the four clients wait, so a service that handled one connection at a time would
  // fail here.
  EXPECT_EQ(findMarkers(pageLines(encodeQuery("n:3"))).size(), 3u);
  for (auto& client : clients) client.join();
  for (const auto& reply : stalled) {
    EXPECT_EQ(reply.status, 200);
    EXPECT_FALSE(reply.complete);
    EXPECT_TRUE(reply.body.empty());
  }

  service.setFaults({});
  EXPECT_EQ(httpGet(url).body, normal.body);
  // An unknown name is refused, so a misspelt fault can't leave a test running against the normal
  // service.
  EXPECT_THROW(service.setFaults({"no-such-fault"}), std::runtime_error);

  DemoService faulty({"--fault", "error-status", "--fault", "search-500"});
  // The service lists the faults in an order of its own, not in that of the options.
  EXPECT_EQ(httpGet(faulty.url("/_demo/faults")).body, "search-500,error-status\n");
  // Keeps the path from "/cs" on and asks the other service for it. The address had to come from
  // the fixture's service, since this one answers searches with 500.
  EXPECT_EQ(httpGet(faulty.url(url.substr(url.find("/cs")))).status, 404);
}

// Resuming a download rests on these rules: a range is served while the validator still matches,
// and the whole file is sent when it doesn't.
TEST_F(DemoServiceTest, FilesAnswerRangesAndCarryValidators) {
  const std::string url = service.url("/blob/1000");
  const HttpReply whole = httpGet(url);
  ASSERT_EQ(whole.body.size(), 1000u);
  EXPECT_EQ(whole.header("etag"), "\"blob-1000-1\"");
  EXPECT_EQ(whole.header("last-modified"), "Wed, 01 Jan 2025 12:00:00 GMT");

  const auto get = [&](std::vector<std::string> headers) {
    HttpRequest request;
    request.url = url;
    request.headers = std::move(headers);
    return httpRequest(request);
  };
  // A range ending past the file is clipped to byte 999, while one starting at 1000 gets 416 and
  // an empty body. An outdated If-Range gives the whole file, and so do a suffix range and a list
  // of ranges, forms the service doesn't cut.
  const struct {
    std::vector<std::string> headers;
    long status;
    const char* contentRange;  // "": none
    size_t from;               // the body is whole.body from here
    size_t length;
  } cases[] = {
      {{"Range: bytes=600-"}, 206, "bytes 600-999/1000", 600, 400},
      {{"Range: bytes=10-19"}, 206, "bytes 10-19/1000", 10, 10},
      {{"Range: bytes=990-5000"}, 206, "bytes 990-999/1000", 990, 10},
      {{"Range: bytes=999-"}, 206, "bytes 999-999/1000", 999, 1},
      {{"Range: bytes=1000-"}, 416, "bytes */1000", 0, 0},
      {{"Range: bytes=600-", "If-Range: \"blob-1000-1\""}, 206, "bytes 600-999/1000", 600, 400},
      {{"Range: bytes=600-", "If-Range: Wed, 01 Jan 2025 12:00:00 GMT"},
       206,
       "bytes 600-999/1000",
       600,
       400},
      {{"Range: bytes=600-", "If-Range: \"blob-1000-2\""}, 200, "", 0, 1000},
      {{"Range: bytes=-100"}, 200, "", 0, 1000},
      {{"Range: bytes=0-1,5-6"}, 200, "", 0, 1000},
  };
  for (const auto& c : cases) {
    const HttpReply reply = get(c.headers);
    SCOPED_TRACE(c.headers.front());
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.header("content-range").value_or(""), c.contentRange);
    EXPECT_EQ(reply.body, whole.body.substr(c.from, c.length));
    EXPECT_EQ(reply.header("content-length").value_or(""), std::to_string(c.length));
  }

  // The switches: ranges ignored; a file changed at the same address.
  service.setFaults({"ignore-ranges"});
  const HttpReply ignored = get({"Range: bytes=600-"});
  EXPECT_EQ(ignored.status, 200);
  EXPECT_EQ(ignored.body, whole.body);
  service.setFaults({"changed-file"});
  // The old ETag no longer matches, so the answer is the whole new file rather than a tail that
  // would not fit the bytes already held.
  const HttpReply changed = get({"Range: bytes=600-", "If-Range: \"blob-1000-1\""});
  EXPECT_EQ(changed.status, 200);
  EXPECT_EQ(changed.header("etag"), "\"blob-1000-2\"");
  ASSERT_EQ(changed.body.size(), 1000u);
  EXPECT_NE(changed.body, whole.body);
  // With the new ETag the range is served again, and cut from the changed bytes.
  EXPECT_EQ(get({"Range: bytes=600-", "If-Range: \"blob-1000-2\""}).body, changed.body.substr(600));

  // A track changes its sound, not its size; its ETag names its file.
  const std::vector<Marker> tracks = findMarkers(pageLines(encodeQuery("n:1/dur:5")));
  ASSERT_FALSE(tracks.empty());
  const std::string track = trackUrl(tracks.front());
  // Taken while "changed-file" is still on; the faults are cleared before the second fetch, so the
  // two differ by that switch alone.
  const HttpReply newTrack = httpGet(track);
  service.setFaults({});
  const HttpReply oldTrack = httpGet(track);
  EXPECT_EQ(oldTrack.body.size(), newTrack.body.size());
  EXPECT_NE(oldTrack.body, newTrack.body);
  EXPECT_NE(oldTrack.header("etag"), newTrack.header("etag"));
  EXPECT_EQ(get({}).body, whole.body);

  // The drop point is chosen at start; a range is cut at that share of its bytes.
  DemoService dropping({"--drop-at", "60", "--fault", "drop-mid-body"});
  // 60 percent of 1000 bytes.
  EXPECT_EQ(httpGet(dropping.url("/blob/1000")).body, whole.body.substr(0, 600));
  HttpRequest rest;
  rest.url = dropping.url("/blob/1000");
  rest.headers = {"Range: bytes=500-"};
  // The range has 500 bytes, of which 60 percent is 300: bytes 500 to 799 of the file, not up to
  // byte 600.
  EXPECT_EQ(httpRequest(rest).body, whole.body.substr(500, 300));
}

TEST_F(DemoServiceTest, EndlessAndTricklingBodiesNeverEndAndCrawl) {
  const std::string url = trackUrl(findMarkers(pageLines(encodeQuery("n:1/dur:2/kbps:64"))).at(0));
  const std::string file = httpGet(url).body;
  ASSERT_GT(file.size(), 1000u);

  // Endless: no length, and the file over and over, far past its size.
  service.setFaults({"endless-body"});
  HttpRequest endless;
  endless.url = url;
  // Three copies and 17 bytes, so reading stops inside the fourth copy and shows that the file
  // starts over without a gap.
  endless.maxBody = 3 * file.size() + 17;
  const HttpReply again = httpRequest(endless);
  EXPECT_EQ(again.status, 200);
  EXPECT_FALSE(again.header("content-length"));
  ASSERT_EQ(again.body.size(), endless.maxBody);
  EXPECT_EQ(again.body, file + file + file + file.substr(0, 17));

  // Trickle: a byte at once, then one every 2 s, so 3 s bring two at most.
  service.setFaults({"trickle"});
  HttpRequest crawling;
  crawling.url = url;
  // The bytes are due at 0 and 2 seconds and the next at 4, so the limit falls well between two of
  // them.
  crawling.timeoutMs = 3000;
  const HttpReply crawled = httpRequest(crawling);
  EXPECT_EQ(crawled.status, 200);
  EXPECT_FALSE(crawled.complete);
  EXPECT_GE(crawled.body.size(), 1u);
  EXPECT_LE(crawled.body.size(), 2u);
  EXPECT_EQ(crawled.body, file.substr(0, crawled.body.size()));
  // The full length is announced, so from the headers the crawling body looks like a normal one.
  EXPECT_EQ(crawled.header("content-length").value_or(""), std::to_string(file.size()));
}

// Runs three downloads and one size probe at once against a service with a limited pace, then
// reads from its log how many track bodies were under way as each request came in.
TEST_F(DemoServiceTest, ThrottleHoldsBodiesToItsPaceAndTheLogCountsTrackBodiesUnderWay) {
  DemoService throttled({"--throttle", "65536"});
  std::string url = trackUrl(findMarkers(pageLines(encodeQuery("n:1/dur:4/kbps:128"))).at(0));
  const std::string file = httpGet(url).body;
  // Four seconds at 128 kbps is about 64000 bytes, close to a second at 65536 bytes a second. A
  // much smaller file would pass too fast for the downloads to overlap.
  ASSERT_GT(file.size(), 60000u);
  // Only the host is swapped: the track is looked up on the unthrottled service and fetched from
  // the throttled one.
  url.replace(url.find(service.hostPort()), service.hostPort().size(), throttled.hostPort());

  const auto started = std::chrono::steady_clock::now();
  std::vector<HttpReply> replies(3);
  std::vector<std::thread> clients;
  for (auto& reply : replies) clients.emplace_back([&reply, &url] { reply = httpGet(url); });
  HttpRequest probe;
  probe.url = url;
  probe.userAgent = "GetUrlSize";
  probe.headersOnly = true;
  EXPECT_EQ(httpRequest(probe).status, 200);
  for (auto& client : clients) client.join();
  // About a second each, side by side.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(800));
  for (const auto& reply : replies) EXPECT_EQ(reply.body, file);

  // The order in which the three arrive is open, so the counts are compared without it: each
  // download counts itself, giving 1, 2 and 3.
  std::multiset<long> counts;
  for (const auto& request : throttled.requests("/cs")) {
    if (request.header("user-agent") == "GetUrlSize") {
      EXPECT_EQ(request.transfers, -1);  // a probe is no transfer
    } else {
      counts.insert(request.transfers);
    }
  }
  EXPECT_EQ(counts, (std::multiset<long>{1, 2, 3}));
  // Each was counted out before its last bytes went.
  EXPECT_EQ(httpGet(url).body, file);
  // Back to 1, so the three earlier downloads no longer count.
  EXPECT_EQ(throttled.requests("/cs").back().transfers, 1);
}

// Pairs each fault with a check of the one thing it breaks; the faults that leave requests
// unanswered follow in blocks of their own, as they need time limits. The last lines show that
// clearing the faults restores the page.
TEST_F(DemoServiceTest, PageAndLogInFaultsBreakTheRuleTheyName) {
  const std::string query = encodeQuery("n:300");
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"search-500", [&] { EXPECT_EQ(search(query).status, 500); }},
      {"search-500-once",
       [&] {
         EXPECT_EQ(search(query).status, 500);
         EXPECT_EQ(search(query).status, 200);
         // An empty list: the "once" fault has removed itself after its single 500.
         EXPECT_EQ(httpGet(service.url("/_demo/faults")).body, "\n");
       }},
      {"bad-duration",
       [&] {
         const auto markers = findMarkers(pageLines(query));
         // Only the first marker is spoilt, so a reader can be tried on a bad row followed by a
         // good one.
         EXPECT_FALSE(allDigits(markers.at(0).fields.at(4)));
         EXPECT_TRUE(allDigits(markers.at(1).fields.at(4)));
       }},
      {"markup-duration",
       [&] {
         const auto markers = findMarkers(pageLines(query));
         EXPECT_EQ(markers.at(0).fields.at(4), "<b>3</b><img src=cover.png>");
         EXPECT_TRUE(allDigits(markers.at(1).fields.at(4)));
       }},
      {"marker-at-end",
       [&] {
         const auto lines = pageLines(query);
         // The last marker's name line would lie past the end of the page, so a reader that takes
         // `line + 3` unchecked would run over it.
         EXPECT_GE(findMarkers(lines).back().line + 3, lines.size());
       }},
      {"page-over-100", [&] { EXPECT_EQ(findMarkers(pageLines(query)).size(), 150u); }},
      {"page-no-total", [&] { EXPECT_TRUE(totals(pageLines(query)).empty()); }},
      {"bad-total",
       [&] {
         const auto announced = totals(pageLines(query));
         ASSERT_EQ(announced.size(), 1u);
         EXPECT_FALSE(allDigits(announced[0]));
       }},
      {"login-no-redirect",
       [&] {
         const HttpReply login = httpGet(service.url(loginPath("demo%40kalvora.local", "")));
         EXPECT_EQ(login.status, 200);
         EXPECT_FALSE(login.header("location"));
       }},
      {"login-redirect-error",
       [&] {
         const HttpReply login = httpGet(service.url(loginPath("demo%40kalvora.local", "")));
         ASSERT_EQ(login.status, 302);
         const HttpReply target = httpGet(login.header("location").value_or(""));
         EXPECT_EQ(target.status, 500);
         EXPECT_FALSE(target.header("set-cookie"));
       }},
  };
  for (const auto& [fault, check] : cases) {
    SCOPED_TRACE(fault);
    // Replaces the previous round's fault, so each check sees its own alone.
    service.setFaults({fault});
    check();
  }
  {
    SCOPED_TRACE("silent-login");
    service.setFaults({"silent-login"});
    // The log-in checks above are in the log already, so the new request is counted from here.
    const size_t loginsBefore = service.requests("/?act=login").size();
    HttpReply login;
    std::thread client([&] {
      HttpRequest request;
      request.url = service.url(loginPath("demo%40kalvora.local", ""));
      request.timeoutMs = 1500;
      login = httpRequest(request);
    });
    // Pages are served meanwhile.
    EXPECT_EQ(findMarkers(pageLines(encodeQuery("n:3"))).size(), 3u);
    // `login` is written by the thread and may be read only after this.
    client.join();
    // Status 0 means that no answer came before the time ran out; the request is in the log all
    // the same.
    EXPECT_EQ(login.status, 0);
    EXPECT_FALSE(login.complete);
    EXPECT_EQ(service.requests("/?act=login").size(), loginsBefore + 1);
  }
  {
    SCOPED_TRACE("silent-site, silent-search");
    service.setFaults({"silent-site", "silent-search"});
    for (const char* path : {"/version_2", "/mail/", "/gsearch.php"}) {
      SCOPED_TRACE(path);
      const size_t before = service.requests(path).size();
      HttpRequest request;
      request.url = service.url(path);
      // The report address is tried with a POST, as the program's reports are sent; the other two
      // take the default method.
      if (std::string(path) == "/mail/") {
        request.method = "POST";
        request.body = "a=1";
      }
      request.timeoutMs = 1000;
      const HttpReply reply = httpRequest(request);
      EXPECT_EQ(reply.status, 0);
      EXPECT_EQ(service.requests(path).size(), before + 1);
    }
  }
  service.setFaults({});
  const auto lines = pageLines(query);
  EXPECT_EQ(findMarkers(lines).size(), 100u);
  EXPECT_EQ(totals(lines), std::vector<std::string>{"300"});
}

// The fuller page may add markup around the rows but must give the page reader the same result.
// Rows and totals are therefore read from both forms and compared, for each page and for an inline
// total too.
TEST_F(DemoServiceTest, FullMarkupWrapsTheSameRowsAndKeepsThePageFaults) {
  // What the page reader takes from a page: each marker's fields with the
  // artist and title of the line three below it, and the totals.
  const auto reading = [&](const std::string& query, int offset) {
    const auto lines = pageLines(query, offset);
    std::vector<std::string> rows;
    for (const Marker& m : findMarkers(lines)) {
      std::string row;
      for (const auto& field : m.fields) row += field + ",";
      const auto [artist, title] = readNameLine(lines.at(m.line + 3));
      rows.push_back(row + artist + " - " + title);
    }
    return std::make_pair(rows, totals(lines));
  };
  for (const char* text : {"n:150", "n:150/total-inline"}) {
    SCOPED_TRACE(text);
    const std::string query = encodeQuery(text);
    service.setFaults({});
    const auto first = reading(query, -1);
    const auto second = reading(query, 100);
    const size_t plainBytes = search(query).body.size();
    // Makes sure the comparison below is of real rows and not of two empty lists.
    ASSERT_EQ(first.first.size(), 100u);
    service.setFaults({"full-markup"});
    EXPECT_EQ(reading(query, -1), first);
    EXPECT_EQ(reading(query, 100), second);
    // Shows that the switch did something: equal readings alone would also pass if the markup had
    // stayed the same.
    EXPECT_GE(search(query).body.size(), 3 * plainBytes);
  }

  const std::string query = encodeQuery("n:150");
  service.setFaults({"full-markup", "marker-at-end"});
  const auto lines = pageLines(query);
  EXPECT_GE(findMarkers(lines).back().line + 3, lines.size());
  service.setFaults({"full-markup", "bad-duration"});
  EXPECT_FALSE(allDigits(findMarkers(pageLines(query)).at(0).fields.at(4)));
}

// Puts names on the first tracks that are hard to use as file names or that look like the page's
// own total, and checks that the tracks after them keep their usual names.
TEST_F(DemoServiceTest, TitleFaultsPutHostileNamesOnTheFirstTracksOfAPage) {
  const std::string query = encodeQuery("n:150");
  // Artist and title of the first tracks of the first and second page.
  const auto names = [&](int offset) {
    const auto lines = pageLines(query, offset);
    std::vector<std::pair<std::string, std::string>> found;
    for (const Marker& marker : findMarkers(lines))
      found.push_back(readNameLine(lines.at(marker.line + 3)));
    return found;
  };
  const std::vector<std::pair<std::string, std::string>> plain = names(-1);

  service.setFaults({"nul-titles"});
  std::string controls;
  // Collects the control characters 1 to 31 without "\r" and "\n", 29 in all; a line feed would
  // split the name line in two.
  for (char c = 1; c < 0x20; ++c) {
    if (c != '\r' && c != '\n') controls += c;
  }
  for (const int offset : {-1, 100}) {
    const auto named = names(offset);
    ASSERT_GE(named.size(), 3u);
    // The length 10 takes in the null after the nine characters of "cover.jpg", which would
    // otherwise be lost.
    EXPECT_EQ(named[0], std::make_pair(std::string("cover.jpg\0", 10), std::string("x")));
    // "\x7F" and "b" are separate literals because "b" is a hex digit and would be read as part of
    // the escape.
    EXPECT_EQ(named[1].second, "a" + controls +
                                   "\x7F"
                                   "b");
    // `plain` was read from the first page, so the second has nothing to be compared with.
    if (offset < 0) {
      EXPECT_EQ(named[2], plain[2]);
    }
  }

  service.setFaults({"marker-titles"});
  const auto marked = names(-1);
  ASSERT_GE(marked.size(), 4u);
  // These titles hold the opening text of a total with its parenthesis unescaped, so totals()
  // picks them up as well; a reader has to look at what stands inside.
  EXPECT_EQ(marked[0].second, Utf8ToAnsi("Аудиозаписи (live)"));
  EXPECT_EQ(marked[1].second, Utf8ToAnsi("Аудиозаписи ("));
  EXPECT_EQ(marked[2].second, Utf8ToAnsi("Аудиозаписи (1 300) (remix)"));
  EXPECT_EQ(marked[3], plain[3]);
  // The page's own total is still the only one with digits closed by ")".
  EXPECT_EQ(totals(pageLines(query)).front(), "150");

  service.setFaults({"long-titles"});
  const auto longNamed = names(-1);
  ASSERT_GE(longNamed.size(), 3u);
  for (const auto& [index, length] : {std::pair<size_t, size_t>{0, 130}, {1, 250}}) {
    const std::string& title = longNamed[index].second;  // one byte a character
    EXPECT_EQ(title.size(), length) << index;
    const size_t cyrillic = static_cast<size_t>(std::count_if(
        title.begin(), title.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xC0; }));
    // In Windows-1251 the letters from 0xC0 up are Cyrillic. More than three quarters are
    // required, at least 98 of 130 and 188 of 250; such names take nearly twice as many bytes in
    // UTF-8.
    EXPECT_GT(cyrillic, length * 3 / 4) << index;
    EXPECT_NE(title.back(), ' ') << index;
  }
  EXPECT_EQ(longNamed[2], plain[2]);

  // The files behind the renamed tracks are the same as ever.
  service.setFaults({"nul-titles", "marker-titles", "long-titles"});
  const auto markers = findMarkers(pageLines(query));
  EXPECT_EQ(httpGet(trackUrl(markers.at(0))).status, 200);
}

// A probe is either a HEAD or a GET by the agent "GetUrlSize". Both must hang for the chosen
// tracks while an ordinary GET is served, so a stuck size probe can be tried without blocking the
// download.
TEST_F(DemoServiceTest, HungProbeHoldsSizeProbesOfEveryTenthTrackOnly) {
  service.setFaults({"hung-probe"});
  const auto markers = findMarkers(pageLines(encodeQuery("n:12")));
  ASSERT_EQ(markers.size(), 12u);
  // The ids that hang end in 1, so of twelve tracks they are the first and the eleventh.
  const std::string hung = trackUrl(markers[0]);      // id 10001
  const std::string served = trackUrl(markers[1]);    // id 10002
  const std::string hungToo = trackUrl(markers[10]);  // id 10011
  const auto probe = [](const std::string& url, const std::string& method,
                        const std::string& agent) {
    HttpRequest request;
    request.url = url;
    request.method = method;
    request.userAgent = agent;
    request.headersOnly = true;
    request.timeoutMs = 1500;
    return httpRequest(request);
  };
  for (const std::string& url : {hung, hungToo}) {
    EXPECT_EQ(probe(url, "HEAD", "").status, 0) << url;
    EXPECT_EQ(probe(url, "GET", "GetUrlSize").status, 0) << url;
    // An ordinary GET of the same file is served whole.
    const HttpReply file = httpGet(url);
    EXPECT_EQ(file.status, 200) << url;
    EXPECT_EQ(std::to_string(file.body.size()), file.header("content-length").value_or("")) << url;
  }
  EXPECT_EQ(probe(served, "HEAD", "").status, 200);
  EXPECT_EQ(probe(served, "GET", "GetUrlSize").status, 200);
  service.setFaults({});
  // The same address answers once the fault is cleared, so the fault was the cause and not the
  // track.
  EXPECT_EQ(probe(hung, "GET", "GetUrlSize").status, 200);
}

TEST_F(DemoServiceTest, ReportRedirectAnswersThePostWithAFoundToAnOkPage) {
  service.setFaults({"report-redirect"});
  const HttpReply posted = httpPost(service.url("/mail/"), "jkd498=1&f1=a%40b.c");
  EXPECT_EQ(posted.status, 302);
  EXPECT_EQ(posted.header("location").value_or(""), service.url("/mail/sent"));
  // Read before "/mail/sent" is fetched, whose path starts with the same text and could be counted
  // as well.
  ASSERT_EQ(service.requests("/mail/").size(), 1u);
  EXPECT_EQ(service.requests("/mail/")[0].field("f1").value_or(""), "a@b.c");
  const HttpReply sent = httpGet(service.url("/mail/sent"));
  EXPECT_EQ(sent.status, 200);
  EXPECT_EQ(sent.body, "OK");
}

// Covers the update side, with a version file that describes a signed program, and the report
// form, whose fields must come back decoded.
TEST_F(DemoServiceTest, MakerSiteServesVersionFileProgramAndReportForm) {
  const TempDir dir;
  std::string program(300000, '\0');
  // Fills the file with a fixed pattern that includes null and high bytes (0, then 0xDD), so a
  // transfer that treated it as text would show.
  for (size_t i = 0; i < program.size(); ++i) program[i] = static_cast<char>((i * 7919) >> 3);
  writeFile(dir / "kalvora", program);
  const Ed25519KeyPair keys = makeEd25519KeyPair();
  writeFile(dir / "key.pem", keys.privatePem);
  DemoService maker({"--program", (dir / "kalvora").string(), "--sign-key",
                     (dir / "key.pem").string(), "--version-name", "2.5 beta"});

  const HttpReply version = httpGet(maker.url("/version_2"));
  ASSERT_EQ(version.status, 200);
  // The body must end in a line break. The loop below relies on it: after an unfinished line `end`
  // would be npos, `start` would wrap round to 1, and the loop would not end.
  ASSERT_EQ(version.body.size() - version.body.rfind("\r\n"), 2u);
  std::vector<std::string> lines;
  for (size_t start = 0; start < version.body.size();) {
    const size_t end = version.body.find("\r\n", start);
    lines.push_back(version.body.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_EQ(lines.size(), 4u);
  // The order of the lines is part of the format: digest, version name, address of the program,
  // signature.
  EXPECT_EQ(lines[0], md5HexUpper(program));
  EXPECT_EQ(lines[1], "2.5 beta");
  EXPECT_EQ(lines[2], maker.url("/files/kalvora-new"));
  const std::string signature = base64Decode(lines[3]);
  EXPECT_TRUE(verifyEd25519(keys.publicPem, program, signature));
  std::string tampered = program;
  // One changed bit must be enough for the signature to fail.
  tampered[1000] ^= 1;
  EXPECT_FALSE(verifyEd25519(keys.publicPem, tampered, signature));

  const HttpReply file = httpGet(lines[2]);
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.header("content-length").value_or(""), std::to_string(program.size()));
  EXPECT_EQ(file.body, program);
  maker.setFaults({"drop-mid-body"});
  EXPECT_EQ(httpGet(lines[2]).body.size(), program.size() / 2);
  maker.setFaults({"version-500"});
  EXPECT_EQ(httpGet(maker.url("/version_2")).status, 500);

  // A given version file is passed on unchanged, even with plain "\n" endings and no digest, so
  // malformed ones can be served too.
  writeFile(dir / "version", "0123\nno digest here\n");
  DemoService verbatim({"--version-file", (dir / "version").string()});
  EXPECT_EQ(httpGet(verbatim.url("/version_2")).body, "0123\nno digest here\n");
  // The fixture's service was given neither a program nor a version file, so it has nothing to
  // describe.
  EXPECT_EQ(httpGet(service.url("/version_2")).status, 404);

  const std::string form =
      "jkd498=1&f1=a%40b.c&f2=std%3A%3Aruntime_error&f3=%D0%98%D0%BC%D1%8F+x%0D%0Ay&_wi=1";
  const HttpReply posted = httpPost(service.url("/mail/"), form);
  EXPECT_EQ(posted.status, 200);
  EXPECT_EQ(posted.body, "OK");
  const auto mails = service.requests("/mail/");
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].method, "POST");
  // The log keeps the body as sent; field() below gives the decoded values, with "+" as a space
  // and "%0D%0A" as a line break.
  EXPECT_EQ(mails[0].body, form);
  EXPECT_EQ(mails[0].header("content-type").value_or(""), "application/x-www-form-urlencoded");
  EXPECT_EQ(mails[0].field("f1").value_or(""), "a@b.c");
  EXPECT_EQ(mails[0].field("f2").value_or(""), "std::runtime_error");
  EXPECT_EQ(mails[0].field("f3").value_or(""), "Имя x\r\ny");
  service.setFaults({"mail-500"});
  EXPECT_EQ(httpPost(service.url("/mail/"), form).status, 500);
}

// The log is what other tests use to see what a client really sent, so it must keep addresses
// undecoded, cookies, order and raw bodies.
TEST_F(DemoServiceTest, RequestLogRecordsEachRequestAsItArrives) {
  search("%CA%E8%ED%EE|%A");
  search("%61", -1, "");
  const auto searches = service.requests("/gsearch.php");
  ASSERT_EQ(searches.size(), 2u);
  EXPECT_EQ(searches[0].method, "GET");
  EXPECT_EQ(searches[0].path, "/gsearch.php?section=audio&q=%CA%E8%ED%EE|%A");
  EXPECT_EQ(searches[0].pathOnly(), "/gsearch.php");
  EXPECT_EQ(searches[0].cookie, cookie);
  EXPECT_EQ(searches[1].cookie, "");
  EXPECT_LT(searches[0].seq, searches[1].seq);

  // Bodies come back byte for byte, also where they are not UTF-8.
  const std::string body = "a\"b\\c\n\x01\xCA\xD0\x98 end";
  HttpRequest post;
  post.url = service.url("/anything?x=1");
  post.method = "POST";
  post.body = body;
  // An unknown address gets 404 but is recorded like the others.
  EXPECT_EQ(httpRequest(post).status, 404);
  const auto posts = service.requests("/anything");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].body, body);
  EXPECT_TRUE(posts[0].fields.empty());

  // A stalled request is on record while it still hangs.
  service.setFaults({"stall"});
  HttpRequest headersOnly;
  headersOnly.url = service.url("/long/3.mp3");
  headersOnly.headersOnly = true;
  // Returns at the headers while the body is still held back, so the entry counted next was
  // written before the reply was finished.
  EXPECT_EQ(httpRequest(headersOnly).status, 200);
  EXPECT_EQ(service.requests("/long/3.mp3").size(), 1u);
}

}  // namespace
}  // namespace kalvora::test
