// The details of one place or address found by a place search: its photo, category and name in the
// caption, then its address and telephone rows and the actions the program has for a place (show on the
// map, route start or end, street panorama, favourite, contact, e-mail, home page, web search; the right
// soft key sends it as a text message).
#pragma once

#include <memory>

#include "screens/common/PageBase.h"
#include "screens/detail/DetailActions.h"
#include "services/search/SearchManager.h"

class PlaceSearchItem;

class PlaceDetailPage : public PageBase, public SearchListener {
public:
    PlaceDetailPage();
    ~PlaceDetailPage() override;

    // The place shown when the page picks a route endpoint (set by its creator; not owned).
    void setPlace(PlaceSearchItem* place) { m_place = place; }
    // The place of the page: the given one while picking an endpoint, else the one selected on the map.
    PlaceSearchItem* place() const;
    bool isPickingEndpoint() const { return m_pickingEndpoint != 0; }
    const PanoramaLookup& panorama() const { return m_panorama; }

    Caption* createCaption() override;
    std::wstring tabTitle(int index) override;
    void onLeftCommand(WORD, WORD) override { goBack(); }
    void onRightCommand(WORD, WORD) override;
    std::wstring leftButtonText() override;
    std::wstring rightButtonText() override;
    void onListNotify(LPARAM first, LPARAM second, LPARAM third) override;
    void attachHost(ScreenHost* host) override;
    void onFirstActivate() override;

    // SearchListener: nothing this page starts answers through it.
    void onSearchDone(BaseObject*, bool) override {}

private:
    void addRows(TableViewWindow* list, PlaceSearchItem* item);
    void addToFavourites(PlaceSearchItem* item);
    void showOnMap(PlaceSearchItem* item);
    void setRouteEndpoint(int kind, PlaceSearchItem* item);
    void openHomePage(PlaceSearchItem* item);
    void searchOnPortal(PlaceSearchItem* item);
    void callPlace(PlaceSearchItem* item);
    void saveAsContact(PlaceSearchItem* item);
    void sendByEmail(PlaceSearchItem* item);

    PanoramaLookup m_panorama;
    uint8_t m_pickingEndpoint = 0;
    PlaceSearchItem* m_place = nullptr;
};

// The map portal's host (its place pages, the links to a map position), by the host rule.
std::wstring placePageHost();

// The map portal's page of a place (string 124 on the portal host), with the place's id percent-encoded.
std::wstring placePageAddress(const std::wstring& id);

// Whether a link from an answer may be handed to the browser: an http or https address without blanks
// or control characters.
bool isBrowsableLink(const std::wstring& link);
