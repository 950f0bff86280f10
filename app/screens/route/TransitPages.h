// The pages of a transit route: the routings of the answer by vehicle (buses, subway or both combined)
// and the steps of the routing chosen. A chosen routing is the one the map shows; the detail page's
// right key asks for the car route between the same points.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "screens/common/PageBase.h"

class TransitRouting;

class TransitRoutingListPage : public PageBase {
public:
    TransitRoutingListPage();

    Caption* createCaption() override;
    int tabCount() override;
    int currentTab() override;
    std::wstring tabTitle(int index) override;
    void onLeftCommand(WORD, WORD) override { goBack(); }
    void onRightCommand(WORD, WORD) override {}
    std::wstring leftButtonText() override { return backOrMapText(); }
    std::wstring rightButtonText() override { return emptyText(); }
    void onListNotify(LPARAM first, LPARAM second, LPARAM third) override;
    void attachHost(ScreenHost* host) override;

    // List kinds of a tab.
    enum : int { kBus = 0, kSubway = 1, kCombined = 2 };
    // The kind a tab lists, or -1.
    int tabKind(int index) const;

    // The summary a routing's row shows for a tab of that kind, and the step types of its icons.
    static std::wstring routingSummary(TransitRouting* routing, int kind, std::vector<int>* codes);

private:
    struct Tab {
        int kind;
        std::wstring title;
    };
    std::map<int, Tab> m_tabs;
    int32_t m_counts[3] = {0, 0, 0};
};

class TransitRouteDetailPage : public PageBase, public SearchListener {
public:
    TransitRouteDetailPage() = default;
    ~TransitRouteDetailPage() override;

    Caption* createCaption() override;
    void onLeftCommand(WORD, WORD) override { goBack(); }
    void onRightCommand(WORD, WORD) override;
    std::wstring leftButtonText() override { return backOrMapText(); }
    std::wstring rightButtonText() override;
    void onListNotify(LPARAM first, LPARAM second, LPARAM third) override;
    void attachHost(ScreenHost* host) override;

    // The end of the car route search.
    void onSearchDone(BaseObject* sender, bool ok) override;

    int startRow() const { return m_startRow; }
    int endRow() const { return m_endRow; }

private:
    int m_startRow = -1;
    int m_endRow = -1;
};
