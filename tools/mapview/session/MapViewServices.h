// The map services driven as the map program's screens will drive them, for the development host and the
// end-to-end tests: a keyword search in search mode, and a car or transit route between two places.
#pragma once

#include <string>

namespace mapview {

// Search mode, then the keyword search (its pins, info window and panel message follow the answer).
void searchOnMap(const std::wstring& keyword);

// The mode of the route kind ("car" or "transit"), two points of the stand-in's world (서울역 to 청계천)
// and the route search between them. False for another kind.
bool routeOnMap(const std::string& kind);

} // namespace mapview
