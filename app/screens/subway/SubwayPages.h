// The pages of a subway station search: the list of the stations found, and a station's page with its
// basic data and actions in one tab and the service's web pages about it (first and last trains, fast
// transfers, exits) in the other. The page's caption steps to the previous or next station of the line.
#pragma once

#include <string>

#include "screens/busstop/PlaceListPage.h"
#include "screens/common/PageBase.h"
#include "screens/detail/DetailActions.h"

class ApiRequestExecutor;
class RowAdapter;
class SubwayStationItem;

class SubwayStationListPage : public PlaceListPage {
public:
    void attachHost(ScreenHost* host) override;
};

class SubwayStationPage : public PageBase {
public:
    SubwayStationPage();
    ~SubwayStationPage() override;

    Caption* createCaption() override;
    int tabCount() override { return 2; }
    int currentTab() override { return 1; }
    std::wstring tabTitle(int index) override;
    void onLeftCommand(WORD, WORD) override;
    void onRightCommand(WORD, WORD) override { goToMapIfStacked(); }
    std::wstring leftButtonText() override { return backOrMapText(); }
    std::wstring rightButtonText() override { return mapTextIfStacked(); }
    void onListNotify(LPARAM first, LPARAM second, LPARAM third) override;
    void attachHost(ScreenHost* host) override;
    void onFirstActivate() override;

    SubwayStationItem* station() const { return m_station; }
    // The address of a web page of the station (string 70, 71 or 72), its id encoded at the end.
    static std::wstring webPageAddress(UINT format, SubwayStationItem* station);

private:
    void fillBasic();
    void fillDetail();
    // The caption's previous (0) or next (1) button: the neighbouring station's answer replaces the
    // station; a failed request keeps it.
    void step(int direction);
    void showOnMap();
    void askThenRun(UINT question, UINT failure, UINT command);

    ApiRequestExecutor* m_detailExecutor = nullptr; // retained: it keeps a stepped-to station alive
    RowAdapter* m_captionRow = nullptr;             // owned by the caption
    SubwayStationItem* m_station = nullptr;         // not owned
    PanoramaLookup* m_panorama = nullptr;
};
