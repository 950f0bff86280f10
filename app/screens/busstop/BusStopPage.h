// The page of one bus stop: its address and the route and panorama actions on the first tab, the buses
// that stop there on the second (fetched while the page is made); a bus opens its line's web page.
#pragma once

#include "screens/common/PageBase.h"
#include "screens/detail/DetailActions.h"

class ApiRequestExecutor;
class BusStopItem;

class BusStopPage : public PageBase, public SearchListener {
public:
    BusStopPage();
    ~BusStopPage() override;

    Caption* createCaption() override;
    int tabCount() override { return 2; }
    int currentTab() override { return 1; }
    std::wstring tabTitle(int index) override;
    void onLeftCommand(WORD, WORD) override { goBack(); }
    void onRightCommand(WORD, WORD) override { goToMapIfStacked(); }
    std::wstring leftButtonText() override { return backOrMapText(); }
    std::wstring rightButtonText() override { return mapTextIfStacked(); }
    void onListNotify(LPARAM first, LPARAM second, LPARAM third) override;
    void attachHost(ScreenHost* host) override;
    void onFirstActivate() override;

    void onSearchDone(BaseObject*, bool) override {}

    ApiRequestExecutor* detailExecutor() const { return m_detailExecutor; }
    const PanoramaLookup& panorama() const { return m_panorama; }

private:
    BusStopItem* stop() const;
    void fillBuses(TableViewWindow* list);
    void openBusLine(BusStopItem* bus);

    ApiRequestExecutor* m_detailExecutor = nullptr;
    PanoramaLookup m_panorama;
};

// The icon of a bus of that type: 206 + type for types 0 to 8, 215 for any other.
int busIconOf(int32_t busType);
