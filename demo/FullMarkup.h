#pragma once
// The markup a page of the real service carries besides its rows: a long
// head of styles, scripts and settings, a menu and filters above the list,
// wrappers with handlers around each row, and a foot of links and counters.
// It makes a 100-track page about 150 KB, the weight a page fetch really
// has. None of it holds the row marker or the total's marker, and the lines
// a reader takes from a row (the marker line and the name line three lines
// below it) keep their plain layout, so a page reads as the plain one does.
// Every piece is UTF-8; the page is converted as a whole.
#include <string>
#include <vector>

#include "demo/TrackFile.h"

namespace kalvora::demo {

// Inside the head, after the title.
std::vector<std::string> fullHeadLines();
// After <body>, before the search box.
std::vector<std::string> fullTopLines();
// After the search box, before the total and the list.
std::vector<std::string> fullFilterLines();
// After the list, before </body>.
std::vector<std::string> fullFootLines();

// The wrappers a row sits in, opened before its own div.
std::vector<std::string> fullRowOpening(const TrackAudio& audio);
// The attributes of the row's own div after its id, with a leading space.
std::string fullRowAttributes(const TrackAudio& audio);
// What follows the play image on the marker line: the track's hidden
// address and duration.
std::string fullMarkerTail(const TrackAudio& audio);
// The attributes of the name line's opening div after its class: no
// attribute value holds `">`, so the div's own end stays the line's first.
std::string fullTitleWrapAttributes(const TrackAudio& audio);
// The attributes of an artist link after its address, in single quotes.
std::string fullArtistLinkAttributes();
// After the row's info div has closed: its action buttons, its lyrics
// holder, then the row's own div and its wrappers closed.
std::vector<std::string> fullRowClosing(const TrackAudio& audio);

}  // namespace kalvora::demo
