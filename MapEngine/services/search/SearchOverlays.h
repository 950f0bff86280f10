// The map overlays of the search results: the group of pins, one pin per result item, and the info window
// of the selected one, whose tap opens the detail screen.
#pragma once

#include <cstdint>

#include "map/box/MapViewItem.h"
#include "map/infowindow/InfoWindowSource.h"
#include "map/overlay/MapOverlay.h"
#include "map/overlay/OverlayList.h"

class BasicString;
class SearchResultItem;

// The group of search result pins; one instance, held by the search overlay holder.
class SearchOverlayGroup : public MapOverlayGroup {
    KIVO_RUNTIME_INFO(SearchOverlayGroup)

public:
    static SearchOverlayGroup* create(); // autoreleased

    // Info windows closed, then emptied and hidden.
    void hide() override;
    // The selection is cleared, except by the per-frame step.
    void setNeedsLayout() override;
    void update() override;
    // Not retained.
    virtual void setSelectedMarker(MapOverlay* marker) { _selectedMarker = marker; }
    virtual MapOverlay* selectedMarker() const { return _selectedMarker; }

protected:
    SearchOverlayGroup() = default;
    ~SearchOverlayGroup() override = default;

private:
    MapOverlay* _selectedMarker = nullptr;
    bool _stepping = false;
};

// The pin of one result item.
class SearchResultMarker : public PinMarker {
    KIVO_RUNTIME_INFO(SearchResultMarker)

public:
    static SearchResultMarker* create(); // autoreleased

    // Retains the item; a non-null item gives the marker its name and coordinate.
    virtual void setItem(SearchResultItem* item);
    virtual SearchResultItem* item() const { return _item; }
    // Opens the info window of the item and becomes the group's selected marker.
    virtual void showInfoWindow();

    void hide() override;
    int32_t onTap() override;
    void onSelected() override { showInfoWindow(); }

protected:
    SearchResultMarker();
    ~SearchResultMarker() override;

private:
    SearchResultItem* _item = nullptr;
};

// The info window of a selected result: its text is the item's title, its tap opens the detail screen.
class SearchInfoWindowSource : public InfoWindowSource {
public:
    static SearchInfoWindowSource* create(SearchOverlayGroup* group,
                                          SearchResultMarker* marker); // autoreleased

    int32_t onClosed(InfoWindow* window) override;
    int32_t attach(InfoWindow* window) override { return attachToTarget(this, window); }
    int32_t onEvent(InfoWindow* window, int32_t event) override;
    MapOverlay* target() override;
    BasicString* content() override;

private:
    SearchInfoWindowSource(SearchOverlayGroup* group, SearchResultMarker* marker);
    ~SearchInfoWindowSource() override;

    SearchOverlayGroup* _group;
    SearchResultMarker* _marker; // retained: the window points at it until another source comes
};

// The marker of the group that shows the item; null for a null item or group.
SearchResultMarker* findOverlayForItem(SearchOverlayGroup* group, SearchResultItem* item);
// The search overlay holder's group, or null before the engine installed one.
SearchOverlayGroup* searchOverlayGroup();
