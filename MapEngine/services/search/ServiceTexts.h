// The texts the map services show: numbered ones from the program's string table, keyed ones from the
// localized text table.
#pragma once

#include <cstdint>
#include <initializer_list>

class BasicString;

constexpr int32_t kTextNetworkUnavailable = 8; // "네트워크에 연결되지 않았습니다."
constexpr int32_t kTextCarRouteFailed = 98;    // "길찾기 검색을 실패 하였습니다."
constexpr int32_t kTextPlaceSearchFailed = 99; // "장소검색을 실패 하였습니다."
constexpr int32_t kTextRouteHintLongPress = 119; // "출발/도착 아이콘을 길게 누르면 이동 가능합니다."
constexpr int32_t kTextTurn = 120;               // "방향전환"
constexpr int32_t kTextTransitRouteFailed = 126; // "대중교통 검색을 실패하였습니다."

// Autoreleased; the table's text, or the program's own copy when the table lacks it.
BasicString* serviceString(int32_t id);
// Autoreleased localized text of the key; null when the table has none.
BasicString* serviceText(const wchar_t* key);
// The localized text of the key formatted with one string argument (an empty one for null); autoreleased.
BasicString* serviceTextWith(const wchar_t* key, BasicString* argument);
BasicString* serviceTextWith2(const wchar_t* key, BasicString* first, BasicString* second);
// An info-panel message dismissed by each of the notifications, shown at once.
void showPanelMessage(BasicString* text, int32_t panelId, std::initializer_list<int32_t> dismissedBy);
