// The list of a car route: the recommended and the shortest route in a tab each, as a summary row, the
// start, one row per guidance node and the end. A tapped row shows its place on the map; leaving the
// list shows the route of the tab on the map; the right key asks for a transit route between the same
// points.
#pragma once

#include "screens/common/PageBase.h"

class RouteStepListPage : public PageBase, public SearchListener {
public:
    RouteStepListPage() = default;
    ~RouteStepListPage() override;

    Caption* createCaption() override;
    int tabCount() override { return 2; }
    int currentTab() override;
    std::wstring tabTitle(int index) override;
    void onLeftCommand(WORD, WORD) override;
    void onRightCommand(WORD, WORD) override;
    std::wstring leftButtonText() override { return mapText(); }
    std::wstring rightButtonText() override;
    void onListNotify(LPARAM first, LPARAM second, LPARAM third) override;
    void attachHost(ScreenHost* host) override;

    // The end of the transit search.
    void onSearchDone(BaseObject* sender, bool ok) override;

    // The route method a tab shows: tab 0 the recommended (1), tab 1 the shortest (0).
    static int32_t methodOfTab(int tab) { return tab == 0 ? 1 : 0; }
    // Rows of the start and the end in a tab's list (-1 when the row was not added).
    int startRow(int tab) const { return m_startRow[tab == 0 ? 0 : 1]; }
    int endRow(int tab) const { return m_endRow[tab == 0 ? 0 : 1]; }

private:
    void fillTab(int tab);
    void showTabRoute();

    int m_startRow[2] = {-1, -1};
    int m_endRow[2] = {-1, -1};
};
