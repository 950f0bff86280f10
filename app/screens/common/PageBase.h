// The page side of the screen stack: the base the result and detail pages derive from, with the standard
// soft-key behaviour and texts they share, and the command codes their rows carry as user data.
//
// A page is made with new, handed to pushScreen, and owned by its host from then on: the host calls
// createCaption, builds the tab bar from tabCount/tabTitle/currentTab, calls attachHost (the page fills
// its lists there), sets the soft keys from leftButtonText/rightButtonText, and deletes the page once.
#pragma once

#include <cstdint>
#include <string>

#include "services/route/RouteManager.h"
#include "services/search/SearchManager.h"
#include "toolkit/CaptionRows.h"
#include "toolkit/ListPage.h"
#include "toolkit/Page.h"
#include "toolkit/ScreenStack.h"

class TableViewWindow;

// Row command codes: a row's user data points at one of these constants; onListNotify reads the code of
// the tapped row with rowCommandCode.
inline constexpr int32_t kRowFavorite = 997;
inline constexpr int32_t kRowShowOnMap = 998;
inline constexpr int32_t kRowCall = 999;
inline constexpr int32_t kRowSetStart = 1000;
inline constexpr int32_t kRowSetEnd = 1001;
inline constexpr int32_t kRowContact = 1002;
inline constexpr int32_t kRowHomePage = 1003;
inline constexpr int32_t kRowWebSearch = 1004;
inline constexpr int32_t kRowStreetPanorama = 1005;
inline constexpr int32_t kRowRecentRoutes = 1009;
inline constexpr int32_t kRowEmail = 1010;

// The user data to give a row of that code.
inline void* rowCommandData(const int32_t& code) {
    return const_cast<int32_t*>(&code);
}
// The code a row's user data points at; 0 for a row without one.
inline int32_t rowCommandCode(const void* userData) {
    return userData ? *static_cast<const int32_t*>(userData) : 0;
}

// The host's notification codes as onListNotify receives them.
constexpr LPARAM kRowTapped = 1024;
constexpr LPARAM kRowButtonTapped = 1025;
constexpr LPARAM kCaptionButton = 1125;

// The map modes (kMapModeSearch 100, kMapModeCarRoute 200, kMapModeTransitRoute 201), result kinds
// (kResultKindPlace 100, kResultKindBusStop 101, kResultKindSubwayStation 102), route point kinds
// (kPointKindStart 1, kPointKindEnd 2) and SearchListener, the second part of most pages, come with the
// services' headers.

// The standard soft-key behaviour.
// Removes the page's screen; the one below shows again (with one screen, the map does).
void goBack();
// Returns to the map when more than one screen is stacked; otherwise nothing.
void goToMapIfStacked();
// The standard texts: "이전" (back) and "지도" (map) from the string table.
std::wstring backOrMapText();    // "이전" with more than one screen stacked, else "지도"
std::wstring mapTextIfStacked(); // "지도" with more than one screen stacked, else "" (disabled)
std::wstring mapText();
std::wstring backText();
std::wstring emptyText();

// The base most pages share: the caption the page made and the host it was given (set by attachHost),
// one tab and the first tab selected. The soft keys, their texts and the taps are the page's own.
class PageBase : public Page {
public:
    PageBase() = default;
    PageBase(const PageBase&) = delete;
    PageBase& operator=(const PageBase&) = delete;

    int tabCount() override { return 1; }
    int currentTab() override { return 0; }
    std::wstring tabTitle(int) override { return emptyText(); }
    void attachHost(ScreenHost* host) override { m_host = host; }

    ScreenHost* host() const { return m_host; }
    // The list of tab index (TableViewWindow index of the tab bar's list control); null before
    // attachHost or for a tab that does not exist.
    TableViewWindow* tabList(int index) const;
    // The list of the tab shown now, or null.
    TableViewWindow* currentList() const;
    int currentTabIndex() const;

protected:
    // A new caption holding row (which it owns from then on), remembered as the page's caption.
    ListPage* makeCaption(RowBase* row);
    // A caption of one title row (kind 1): lines 1 gives the 47-pixel bar, more the 76-pixel one.
    ListPage* makeTitleCaption(const std::wstring& text, int lines = 1);

    ListPage* m_caption = nullptr; // owned by the host once returned
    ScreenHost* m_host = nullptr;  // not owned
};
