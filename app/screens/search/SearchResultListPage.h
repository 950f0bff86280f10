// The results of a place search as text: a header with the keyword, a places tab and an addresses tab
// (each only when the search found that kind), and a "more" row that fetches the next page and appends
// it. Browsing: a tapped row shows its result on the map. Picking a route endpoint (the search was
// started by the route search screen): a tapped row becomes that endpoint.
#pragma once

#include <map>
#include <string>

#include "screens/common/PageBase.h"
#include "services/search/SearchManager.h"

class PlaceSearchItem;
class TableViewWindow;

class SearchResultListPage : public PageBase, public SearchListener {
public:
    // List kinds of a tab.
    static constexpr int kListPlaces = 0;
    static constexpr int kListAddresses = 1;
    // Results never offered beyond three pages of fifteen.
    static constexpr int kMaxResults = 45;

    SearchResultListPage();
    ~SearchResultListPage() override;

    Caption* createCaption() override;
    int tabCount() override;
    int currentTab() override;
    std::wstring tabTitle(int index) override;
    void onLeftCommand(WORD, WORD) override;
    void onRightCommand(WORD, WORD) override {}
    std::wstring leftButtonText() override;
    std::wstring rightButtonText() override { return emptyText(); }
    void onListNotify(LPARAM first, LPARAM second, LPARAM third) override;
    void attachHost(ScreenHost* host) override;

    // SearchListener: the next page has arrived.
    void onSearchDone(BaseObject* sender, bool ok) override;

    // Which endpoint a pick sets (start 1 by default; the route search screen sets 1 or 2).
    void setEndpointKind(int kind) { m_endpointKind = kind; }
    bool isPickingEndpoint() const { return m_pickingEndpoint != 0; }
    bool endpointChosen() const { return m_endpointChosen != 0; }
    bool waitingForMore() const { return m_waitingForMore; }

private:
    struct Tab {
        int listKind;
        std::wstring title;
    };

    void buildTabs();
    void fillTab(int tabIndex, const Tab& tab);
    // One row per item of the wanted kind; marks the row of focused (when given). Rows added.
    int addRows(TableViewWindow* list, int listKind, ResultListView* items, BaseObject* focused);
    void addMoreRowIfDue(TableViewWindow* list, int listKind);
    bool endsWithMoreRow(TableViewWindow* list) const;
    void retitle(int tabIndex, const Tab& tab);
    void requestMore();
    void endWaiting();
    void pickEndpoint(PlaceSearchItem* item);
    void openDetail(PlaceSearchItem* item);

    std::map<int, Tab> m_tabs;
    int32_t m_addressCount = 0;
    int32_t m_placeCount = 0;
    uint8_t m_pickingEndpoint = 0;
    int32_t m_endpointKind = kPointKindStart;
    uint8_t m_endpointChosen = 0;
    bool m_waitingForMore = false;
};
