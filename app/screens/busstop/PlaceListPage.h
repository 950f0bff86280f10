// The list of a bus-stop search: one row per stop found. A tap shows the stop on the map; the row's
// button opens the stop's page over the list.
#pragma once

#include "screens/common/PageBase.h"

class PlaceListPage : public PageBase, public SearchListener {
public:
    Caption* createCaption() override;
    std::wstring tabTitle(int index) override;
    void onLeftCommand(WORD, WORD) override { goBack(); }
    void onRightCommand(WORD, WORD) override {}
    std::wstring leftButtonText() override { return mapText(); }
    std::wstring rightButtonText() override { return emptyText(); }
    void onListNotify(LPARAM first, LPARAM second, LPARAM third) override;
    void attachHost(ScreenHost* host) override;

    void onSearchDone(BaseObject*, bool) override {}
};

// The tap of a stop or station list: the row is focused and its item shown on the map; a plain tap
// returns to the map, the row's button opens the detail page over the list.
void onStopListTap(PageBase& page, int index, LPARAM code);
