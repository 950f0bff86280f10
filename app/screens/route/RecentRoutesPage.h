// The routes searched before, newest first and most used first: a tapped route gives the route search
// its two points (and the page closes); in edit mode rows are marked and the marked routes deleted from
// the history.
#pragma once

#include "screens/common/PageBase.h"

class RouteHistoryEntityList;

class RecentRouteEditPage : public PageBase {
public:
    RecentRouteEditPage() = default;
    ~RecentRouteEditPage() override;

    Caption* createCaption() override;
    int tabCount() override { return 2; }
    std::wstring tabTitle(int index) override;
    void onLeftCommand(WORD, WORD) override;
    void onRightCommand(WORD, WORD) override;
    std::wstring leftButtonText() override { return backText(); }
    std::wstring rightButtonText() override;
    void onListNotify(LPARAM first, LPARAM second, LPARAM third) override;
    void attachHost(ScreenHost* host) override;
    void onTabChanged(int newTab, int oldTab) override;

    // How many routes a tab asks the history for (the table gives one more).
    static constexpr int32_t kListLimit = 50;

    bool editing() const { return m_editMode != 0; }
    int markedCount() const { return m_marked; }

private:
    RouteHistoryEntityList* listOfTab(int tab) const { return tab == 1 ? m_frequent : m_recent; }
    void fillTab(int tab);
    void fill();
    void resetCommands();
    void setLeft(UINT text);
    void setRight(UINT text);
    void setRightForRoutes();
    void invalidateList();

    RouteHistoryEntityList* m_recent = nullptr; // retained
    RouteHistoryEntityList* m_frequent = nullptr;
    int m_marked = 0;
    uint8_t m_editMode = 0;
};
