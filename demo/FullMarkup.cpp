/*
 * Builds the bulk of a search page's HTML, and of each row in it, as lists of lines in the order
 * they go out. The four page-level functions take no input and join fixed text with the constant
 * tables below, so their result is the same on each call; the row-level ones that need track data
 * take it from one TrackAudio. Some tags open in one function and close in another: what
 * fullTopLines leaves open fullFootLines closes, and what fullRowOpening opens fullRowClosing
 * closes, so either side of a pair changes only with the other. Table text goes unescaped into
 * both markup and script strings.
 */
#include "demo/FullMarkup.h"

#include <array>
#include <string_view>

namespace kalvora::demo {
namespace {

// The position of a name sets the number after its address, so a name put in the middle shifts the
// numbers of those behind it. The array size must match the list: a missing name would leave an
// empty entry and a link to a nameless file.
constexpr std::array<std::string_view, 14> kStyles = {
    "common",   "layout", "audio", "search",  "controls", "page",    "menu",
    "messages", "fonts",  "icons", "tooltip", "dialogs",  "privacy", "print"};

// Plain script tags run in the order they stand, so this is also the order in which the scripts
// load, ahead of the inline block in the head.
constexpr std::array<std::string_view, 9> kScripts = {
    "common", "lang", "audio", "player", "search", "controls", "messages", "page", "stats"};

// The language strings a page script reads: key and text.
constexpr std::array<std::pair<std::string_view, std::string_view>, 40> kLang = {{
    {"audio_add_to_audio", "Добавить в мои аудиозаписи"},
    {"audio_added", "Аудиозапись добавлена"},
    {"audio_delete", "Удалить аудиозапись"},
    {"audio_restore", "Восстановить"},
    {"audio_edit", "Редактировать аудиозапись"},
    {"audio_lyrics", "Текст песни"},
    {"audio_no_lyrics", "Текст этой песни пока не добавлен"},
    {"audio_show_more", "Показать больше записей"},
    {"audio_next", "Следующая запись"},
    {"audio_prev", "Предыдущая запись"},
    {"audio_repeat", "Повторять эту запись"},
    {"audio_shuffle", "Перемешать записи"},
    {"audio_broadcast", "Транслировать музыку в статус"},
    {"audio_similar", "Показать похожие"},
    {"audio_share", "Рассказать друзьям"},
    {"audio_search_nothing", "По вашему запросу ничего не найдено"},
    {"audio_search_hint", "Начните вводить название песни или имя исполнителя"},
    {"audio_only_with_lyrics", "Только с текстом"},
    {"audio_by_artist", "Только по исполнителю"},
    {"audio_sort_popular", "По популярности"},
    {"audio_sort_duration", "По длительности"},
    {"audio_sort_date", "По дате добавления"},
    {"audio_loading", "Загрузка..."},
    {"audio_error", "Не удалось загрузить аудиозапись"},
    {"audio_claimed", "Аудиозапись изъята по просьбе правообладателя"},
    {"audio_volume", "Громкость"},
    {"audio_mute", "Выключить звук"},
    {"audio_unmute", "Включить звук"},
    {"global_close", "Закрыть"},
    {"global_cancel", "Отмена"},
    {"global_save", "Сохранить"},
    {"global_search", "Поиск"},
    {"global_error", "Ошибка"},
    {"global_captcha", "Введите код с картинки"},
    {"global_date_today", "сегодня в"},
    {"global_date_yesterday", "вчера в"},
    {"global_months",
     "января,февраля,марта,апреля,мая,июня,июля,августа,сентября,октября,"
     "ноября,декабря"},
    {"global_back", "Назад"},
    {"global_more", "Ещё"},
    {"global_help", "Помощь"},
}};

// Address and label. The position, counted from 0, becomes part of the item's element id.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kMenu = {{
    {"/home", "Главная"},
    {"/new", "Новинки"},
    {"/charts", "Чарты"},
    {"/artists", "Исполнители"},
    {"/albums", "Альбомы"},
    {"/genres", "Жанры"},
    {"/radio", "Радио"},
    {"/audio", "Мои аудиозаписи"},
    {"/playlists", "Мои плейлисты"},
    {"/recommended", "Рекомендации"},
    {"/mail", "Сообщения"},
    {"/settings", "Настройки"},
}};

// The position plus one is the genre's number: the first is 1, the last 18. Both the script's
// genre list in the head and the links in the filter count from this table, so a new order
// renumbers the two alike.
constexpr std::array<std::string_view, 18> kGenres = {
    "Рок",    "Поп",          "Рэп и хип-хоп", "Лёгкая музыка", "Хаус и дэнс", "Инструментальная",
    "Метал",  "Альтернатива", "Дабстеп",       "Джаз и блюз",   "Драм-н-бэйс", "Транс",
    "Шансон", "Этническая",   "Акустика",      "Регги",         "Классика",    "Инди-поп"};

constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kFootLinks = {{
    {"/about", "о сайте"},
    {"/help", "помощь"},
    {"/blog", "блог"},
    {"/jobs", "вакансии"},
    {"/dev", "разработчикам"},
    {"/ads", "реклама"},
    {"/terms", "правила"},
    {"/privacy", "конфиденциальность"},
    {"/support", "техподдержка"},
    {"/lang", "язык"},
}};

// Takes a long, which is why loops with a size_t index cast it first.
std::string number(long value) { return std::to_string(value); }

// The id the page's scripts know a row by: user and track.
std::string fullId(const TrackAudio& audio) {
  // User 12 and track 345 give 12_345. The same text ends the element ids of a row and is what its
  // click handlers pass on; showLyrics finds its holder only because both sides build the id here.
  return number(trackUser(audio)) + "_" + number(audio.id);
}

}  // namespace

// Lays out the head in four steps: descriptive tags, style links, script links, then one inline
// script holding settings, strings and three row functions. The inline script stays last so that
// the linked scripts have run before it.
std::vector<std::string> fullHeadLines() {
  std::vector<std::string> lines = {
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): long lines split to fit
      "<meta name=\"description\" content=\"Поиск аудиозаписей: слушайте музыку, добавляйте "
      "записи к себе, делитесь ими с друзьями.\">",
      "<meta name=\"keywords\" content=\"музыка, аудиозаписи, песни, исполнители, поиск, "
      "слушать онлайн\">",
      "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">",
      "<link rel=\"shortcut icon\" href=\"/images/favicon.ico?3\">",
      "<link rel=\"search\" type=\"application/opensearchdescription+xml\" "
      "href=\"/opensearch.xml\" title=\"Поиск по сайту\">",
      "<meta property=\"og:site_name\" content=\"Kalvora\">",
      "<meta property=\"og:title\" content=\"Поиск аудиозаписей\">",
      "<meta property=\"og:description\" content=\"Миллионы песен любимых исполнителей: "
      "найдите запись по названию или по имени исполнителя и слушайте её прямо на сайте.\">",
      "<meta property=\"og:image\" content=\"/images/og_audio.png\">",
  };
  // The number after the question mark grows by 37 a file: common gets 2311, layout 2348 and
  // print, at index 13, 2792.
  for (size_t i = 0; i < kStyles.size(); ++i) {
    lines.push_back("<link rel=\"stylesheet\" type=\"text/css\" href=\"/css/" +
                    std::string(kStyles[i]) + ".css?" + number(2311 + 37 * static_cast<long>(i)) +
                    "\">");
  }
  // Same scheme with a step of 53: common gets 811, lang 864 and stats, at index 8, 1235.
  for (size_t i = 0; i < kScripts.size(); ++i) {
    lines.push_back("<script type=\"text/javascript\" src=\"/js/" + std::string(kScripts[i]) +
                    ".js?" + number(811 + 53 * static_cast<long>(i)) + "\"></script>");
  }
  // From here to the closing script tag each entry is a line of JavaScript; markup pushed in
  // between would be a syntax error and keep the whole block from running.
  lines.emplace_back("<script type=\"text/javascript\">");
  lines.emplace_back(
      "var site = {lang: 0, user: 0, host: 'kalvora.local', path: 'gsearch.php', width: 791, "
      "version: 4, debug: false, started: 0, staticHost: '/', timezone: 3};");
  // Has to come before the lines that set page.genres, page.sortOptions and page.lang: without the
  // object the first of them would throw and the rest would not be set.
  lines.emplace_back(
      "var page = {module: 'search', section: 'audio', searchPath: "
      "'gsearch.php?section=audio', perPage: 100, defaultVolume: 0.8};");
  // Grows one array of number and name pairs on a single line. The opening bracket of the outer
  // array is already there, so the first pair adds only its own, and later ones a comma before
  // theirs: [[1, 'Рок'], [2, 'Поп'], and so on to 18.
  std::string genres = "page.genres = [";
  for (size_t i = 0; i < kGenres.size(); ++i) {
    genres += (i == 0 ? "[" : ", [") + number(static_cast<long>(i) + 1) + ", '" +
              std::string(kGenres[i]) + "']";
  }
  lines.push_back(genres + "];");
  lines.emplace_back(
      "page.sortOptions = [[0, 'по популярности'], [1, 'по длительности'], [2, 'по дате "
      "добавления']];");
  lines.emplace_back("page.lang = {");
  // Each text lands between single quotes as it is, so a string in the table must hold no
  // apostrophe, backslash or line break.
  for (const auto& [key, text] : kLang)
    lines.push_back("  " + std::string(key) + ": '" + std::string(text) + "',");
  // A last entry without a comma, so that the loop can end each of its lines with one and still
  // leave none dangling before the brace.
  lines.emplace_back("  audio_end: ''");
  lines.emplace_back("};");
  // Climbs from the clicked element's parent to the first ancestor whose class contains audio_row.
  // The match is on part of the name, so for a click handler on the area div the search ends at
  // once at its parent, audio_row_wrap.
  lines.emplace_back(
      "function operateRow(el, ev) { if (!el || page.cancelClick) return false; var row = "
      "el.parentNode; while (row && row.className.indexOf('audio_row') == -1) row = "
      "row.parentNode; return row ? Player.rowClick(row, ev) : false; }");
  // Works as a switch: an open holder is only hidden, a closed one is filled and shown once the
  // answer arrives. The text is not kept for reuse, so each opening posts again.
  lines.emplace_back(
      "function showLyrics(id, lid) { var el = byId('lyrics' + id); if (!el) return false; "
      "if (shown(el)) { hide(el); return false; } request.post('/audio', {act: 'get_lyrics', "
      "lid: lid}, {onDone: function(text) { el.innerHTML = text; show(el); }}); return false; }");
  // page.addingAudio lets one add run at a time over the whole page. It starts out undefined,
  // which reads as false, and both outcomes clear it; if the failure branch did not, one failed
  // add would block the later ones.
  lines.emplace_back(
      "function addAudio(fullId, hash, el) { if (page.addingAudio) return false; page.addingAudio "
      "= "
      "true; request.post('/audio', {act: 'add', audio: fullId, hash: hash}, {onDone: function() "
      "{ page.addingAudio = false; notify(page.lang.audio_added); }, onFail: function() "
      "{ page.addingAudio = false; }}); return false; }");
  lines.emplace_back("</script>");
  return lines;
}

// Leaves eight divs open for the content that follows: page_frame, the unnamed one and page_inner,
// page_columns, main_column, and the three content divs. The top bar, the side column and the tabs
// are closed again here. A container added or dropped needs the same change in fullFootLines.
std::vector<std::string> fullTopLines() {
  std::vector<std::string> lines = {
      "<div id=\"notice_area\" class=\"fixed\"></div>",
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): long lines split to fit
      "<div id=\"popup_shade\" class=\"fixed\"></div><div id=\"popup_frame\" class=\"fixed "
      "scrollable\"><div id=\"popup\"></div></div>",
      "<div class=\"scrollable\" id=\"page_frame\"><div><div class=\"page_inner\">",
      "<div id=\"page_columns\" style=\"width: 791px;\">",
      "<div id=\"top_bar\" class=\"top_bar clear_fix\">",
      "<a class=\"logo_link fl_l\" href=\"/\" onclick=\"return openLink(this, event);\" "
      "title=\"На главную\"><div class=\"logo\"></div></a>",
      "<div class=\"quick_search fl_l\"><input type=\"text\" class=\"text quick_input\" "
      "id=\"quick_input\" placeholder=\"Поиск\" autocomplete=\"off\" "
      "onkeyup=\"QuickSearch.keyup(event)\" onfocus=\"QuickSearch.focus(this)\" "
      "onblur=\"QuickSearch.blur(this)\"></div>",
      "<a class=\"top_link fl_r\" id=\"sign_out\" href=\"/login.php?act=logout\" "
      "onclick=\"return signOut();\">выйти</a>",
      "</div>",
      "<div id=\"side_column\" class=\"fl_l\">",
      "<ul id=\"main_menu\">",
  };
  // Ids run from menu_item0 for the first entry to menu_item11 for the last.
  for (size_t i = 0; i < kMenu.size(); ++i) {
    const auto& [href, text] = kMenu[i];
    lines.push_back("<li id=\"menu_item" + number(static_cast<long>(i)) + "\"><a href=\"" +
                    std::string(href) +
                    "\" class=\"menu_link\" onclick=\"return openLink(this, event, {keepScroll: "
                    "true, from: 'menu'});\" onmouseover=\"Menu.over(this)\" "
                    "onmouseout=\"Menu.out(this)\"><span class=\"menu_label\">" +
                    std::string(text) + "</span></a></li>");
  }
  lines.emplace_back("</ul>");
  lines.emplace_back("</div>");
  lines.emplace_back("<div id=\"main_column\" class=\"fl_r\" style=\"width: 631px;\">");
  lines.emplace_back("<div id=\"heading\"><h1>Поиск аудиозаписей</h1></div>");
  lines.emplace_back("<div id=\"content_outer\"><div id=\"content_inner\"><div id=\"content\">");
  lines.emplace_back("<div id=\"search_tabs\" class=\"tabs clear_fix\"><ul class=\"tab_list\">");
  // The first pair spells out its type, and the type of the whole list is deduced from it; the
  // others can then be bare braces.
  for (const auto& [section, text] :
       {std::pair<std::string_view, std::string_view>{"artists", "Исполнители"},
        {"albums", "Альбомы"},
        {"audio", "Аудиозаписи"},
        {"playlists", "Плейлисты"},
        {"video", "Видео"}}) {
    // The audio tab alone gets the class attribute, the others a bare list item. The choice is
    // wrapped in std::string because two plain literals cannot be joined with a plus.
    lines.push_back("<li" + std::string(section == "audio" ? " class=\"tab_active\"" : "") +
                    "><a href=\"/gsearch.php?section=" + std::string(section) +
                    "\" onclick=\"return openLink(this, event, {search: true});\"><span "
                    "class=\"tab_corner\"></span><span class=\"tab_text\">" +
                    std::string(text) + "</span></a></li>");
  }
  lines.emplace_back("</ul></div>");
  return lines;
}

// Closes all it opens, so unlike the top and foot pieces it can change or move without upsetting
// the nesting around it.
std::vector<std::string> fullFilterLines() {
  std::vector<std::string> lines = {
      "<div id=\"search_filters\" class=\"fl_r\">",
      "<div class=\"filter_label\">Параметры поиска</div>",
  };
  for (const auto& [id, text] :
       {std::pair<std::string_view, std::string_view>{"lyrics", "Только с текстом"},
        {"performer", "Только по исполнителю"},
        {"hd", "Только высокое качество"}}) {
    // The id serves twice, as the end of the element id and as a property name in the script: hd
    // gives c_hd and page.searchParams.hd, set to 1 or 0. It must therefore be a valid JavaScript
    // name, without hyphens or spaces.
    lines.push_back("<div class=\"checkbox\" id=\"c_" + std::string(id) +
                    "\" onclick=\"checkbox(this); page.searchParams." + std::string(id) +
                    " = isChecked(this) ? 1 : 0; Search.go();\"><div></div>" + std::string(text) +
                    "</div>");
  }
  lines.emplace_back("<div class=\"filter_label\">Сортировка</div>");
  // The text shown at first repeats option 0 of page.sortOptions from fullHeadLines, so the two
  // change together. The handler stands in a double-quoted attribute and so can hold no double
  // quotes itself.
  lines.emplace_back(
      "<div id=\"sort_select\" class=\"dropdown\" onclick=\"Dropdown.toggle(this, "
      "page.sortOptions, {onChange: function(v) { page.searchParams.sort = v; Search.go(); }});\">"
      "по популярности</div>");
  lines.emplace_back("<div class=\"filter_label\">Жанр</div>");
  lines.emplace_back("<ul id=\"genre_list\">");
  for (size_t i = 0; i < kGenres.size(); ++i) {
    // The number appears both in the address and in the click handler, and equals the one in
    // page.genres: index 9, Джаз и блюз, is genre 10. The ampersand in the address is written as
    // an entity because it sits in an attribute.
    lines.push_back(
        "<li><a href=\"/gsearch.php?section=audio&amp;genre=" + number(static_cast<long>(i) + 1) +
        "\" onclick=\"return Search.setGenre(" + number(static_cast<long>(i) + 1) +
        ", this);\" class=\"genre_link\">" + std::string(kGenres[i]) + "</a></li>");
  }
  lines.emplace_back("</ul>");
  lines.emplace_back("</div>");
  return lines;
}

// Closes what fullTopLines left open, in steps: three tags end the content divs, one ends
// main_column, and the last four follow once the footer is written. The footer thus sits inside
// page_columns, beside the two columns.
std::vector<std::string> fullFootLines() {
  std::vector<std::string> lines = {
      "<div id=\"show_more\" class=\"show_more\" onclick=\"return Search.showMore(this);\" "
      "style=\"display: none;\">Показать больше записей</div>",
      "</div></div></div>",
      "</div>",
      "<div id=\"footer\" class=\"fl_r\"><div id=\"footer_links\">",
  };
  for (const auto& [href, text] : kFootLinks) {
    lines.push_back("<a class=\"footer_link\" href=\"" + std::string(href) +
                    "\" onclick=\"return openLink(this, event);\">" + std::string(text) + "</a>");
  }
  // The first closing tag ends footer_links, opened before the loop, and the last one ends the
  // footer itself.
  lines.emplace_back(
      "</div><div class=\"footer_note\">Kalvora &copy; 2006-2011 <a href=\"/lang\" "
      "onclick=\"return Languages.show();\">Русский</a></div></div>");
  // Ends page_columns, page_inner, the unnamed div and page_frame, so the player bar and the
  // scripts after it lie outside the scrolling frame.
  lines.emplace_back("</div></div></div></div>");
  lines.emplace_back(
      "<div id=\"player_bar\" class=\"fixed\"><div id=\"player_controls\" "
      "class=\"player_controls\"><div class=\"pc_play\" onclick=\"Player.toggle();\">"
      "</div><div class=\"pc_prev\" onclick=\"Player.prev();\"></div><div "
      "class=\"pc_next\" onclick=\"Player.next();\"></div><div class=\"pc_progress\" "
      "onmousedown=\"Player.seekStart(event)\"><div class=\"pc_loaded\"></div><div "
      "class=\"pc_position\"></div></div><div class=\"pc_volume\" "
      "onmousedown=\"Player.volumeStart(event)\"><div class=\"pc_volume_line\"></div>"
      "</div></div></div>");
  lines.emplace_back("<script type=\"text/javascript\">");
  // The page size of 100 and the audio section repeat values given to page in fullHeadLines; a
  // change there belongs here too.
  lines.emplace_back(
      "onReady(function() { Player.init({perPage: 100, autoplay: 0, repeat: 0, shuffle: 0}); "
      "Search.init({section: 'audio', offset: 0}); QuickSearch.init(); Page.start({user: 0, "
      "side: '', path: 'gsearch.php'}); });");
  // The time is in milliseconds, so the quotient goes up by one an hour: within the hour the
  // address stays the same and a cached copy can serve, after it a new one is fetched. The script
  // is inserted as async and does not hold up the page.
  lines.emplace_back(
      "(function() { var s = document.createElement('script'); s.type = 'text/javascript'; "
      "s.async = true; s.src = '/js/counter.js?' + Math.floor(new Date().getTime() / 3600000); "
      "var f = document.getElementsByTagName('script')[0]; f.parentNode.insertBefore(s, f); })();");
  lines.emplace_back("</script>");
  lines.emplace_back(
      "<noscript><img src=\"/stats/pixel.gif?js=0\" width=\"1\" height=\"1\" "
      "alt=\"\"></noscript>");
  return lines;
}

// Both lines leave their div open: the outer wrap carries the id and the duration in seconds, the
// inner area the handlers for click and hover. The row's own div goes inside them, and
// fullRowClosing ends all three.
std::vector<std::string> fullRowOpening(const TrackAudio& audio) {
  const std::string id = fullId(audio);
  return {
      "<div class=\"audio_row_wrap clear_fix\" id=\"audio_row_wrap" + id + "\" data-full-id=\"" +
          id + "\" data-duration=\"" + number(audio.seconds) + "\">",
      "<div class=\"area clear_fix\" onclick=\"return operateRow(this, event);\" "
      "onmouseover=\"Player.rowOver(this, event)\" onmouseout=\"Player.rowOut(this, event)\">",
  };
}

// The value is made of numbers and an underscore, so it needs no escaping. The leading space lets
// it follow directly on the attribute before it.
std::string fullRowAttributes(const TrackAudio& audio) {
  return " data-audio=\"" + fullId(audio) + "\"";
}

// One string rather than a list, because it continues a line already begun. The value joins
// address and duration with a comma: server 5, user 12, file name abc and 200 seconds give
// /cs5/u12/audio/abc.mp3,200.
std::string fullMarkerTail(const TrackAudio& audio) {
  return "<input type=\"hidden\" id=\"audio_info" + fullId(audio) + "\" value=\"/cs" +
         number(trackServer(audio)) + "/u" + number(trackUser(audio)) + "/audio/" +
         trackFileName(audio) + ".mp3," + number(audio.seconds) + "\">";
}

// Stops after the closing quote of the id; the angle bracket that ends the tag is left to the
// caller.
std::string fullTitleWrapAttributes(const TrackAudio& audio) {
  return " id=\"title_wrap" + fullId(audio) + "\"";
}

// The same for each artist, so it takes no track. As the values stand in single quotes, the
// handler's script must not contain any.
std::string fullArtistLinkAttributes() {
  return " onclick='return openLink(this, event, {search: true});' class='performer'";
}

// Writes the action buttons and the empty lyrics holder while the row's own div is still open,
// then three closing tags: for that div, for the area and for the outer wrap of fullRowOpening.
std::vector<std::string> fullRowClosing(const TrackAudio& audio) {
  const std::string id = fullId(audio);
  // Depends on the id alone, so a track shows the same hash on each page: id 1 gives 654435747, id
  // 2 gives 308871487. In signed 64-bit arithmetic the product holds for ids up to about 3.4
  // billion.
  const std::string hash = number((audio.id * 2654435761L) % 1000000007L);
  // The full id is quoted in the handlers since its underscore makes it text, while the second
  // argument of showLyrics is a bare number, the remainder of the track id: 8000 gives 81. The
  // holder's id must stay the word lyrics plus the full id, which is what showLyrics looks up.
  return {
      "<div class=\"actions fl_r\">",
      "<div class=\"audio_add_wrap fl_r\" id=\"audio_add" + id + "\" onclick=\"return addAudio('" +
          id + "', '" + hash +
          "', this);\" onmouseover=\"showTooltip(this, {text: page.lang.audio_add_to_audio, "
          "black: 1});\"><div class=\"audio_add\"></div></div>",
      "<div class=\"audio_lyrics_wrap fl_r\" onclick=\"return showLyrics('" + id + "', " +
          number(audio.id % 7919) + ");\"><div class=\"audio_lyrics\"></div></div>",
      "</div>",
      "<div id=\"lyrics" + id + "\" class=\"lyrics\" style=\"display: none;\"></div>",
      "</div>",
      "</div>",
      "</div>",
  };
}

}  // namespace kalvora::demo
