/*
 * Shows search results as pins in one group and opens an info window for the selected pin. A tap
 * on a pin creates a SearchInfoWindowSource, hands it to the map command facade and records the
 * pin as the group's selection; closing the window clears that selection, and tapping the window
 * opens the detail screen. The group only borrows the selected marker, while the source retains
 * both group and marker.
 */
#include "services/search/SearchOverlays.h"

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/MapEngine.h"
#include "map/entry/MapViewEntryManager.h"
#include "map/view/MapViewManager.h"
#include "services/model/SearchModels.h"

SearchOverlayGroup* SearchOverlayGroup::create() {
    SearchOverlayGroup* group = new SearchOverlayGroup();
    autorelease(group);
    return group;
}

void SearchOverlayGroup::hide() {
    MapCommandFacade::instance()->hideInfoWindows();
    MapOverlayGroup::hide();
}

void SearchOverlayGroup::setNeedsLayout() {
    MapOverlayGroup::setNeedsLayout();
    if (!_stepping) {
        // The selection is a borrowed pointer, so it is dropped when the layout is requested anew
        // and the pins may be replaced.
        _selectedMarker = nullptr;
    }
}

void SearchOverlayGroup::update() {
    // Layout requests made while the base update runs see the flag and keep the selection. It has
    // to be lowered again, or later requests would no longer clear it.
    _stepping = true;
    MapOverlayGroup::update();
    _stepping = false;
}

SearchResultMarker* SearchResultMarker::create() {
    SearchResultMarker* marker = new SearchResultMarker();
    autorelease(marker);
    return marker;
}

SearchResultMarker::SearchResultMarker() {
    setZOrder(2.0f);
}

SearchResultMarker::~SearchResultMarker() {
    // Releases the item. Inside a destructor the virtual call stays in this class, so an override
    // in a subclass is not reached.
    setItem(nullptr);
}

void SearchResultMarker::setItem(SearchResultItem* item) {
    setRetained(_item, item);
    // A null item only releases the old one; the marker keeps its last name and coordinate.
    if (item) {
        setName(item->title());
        setCoordinate(item->coordinate());
    }
}

void SearchResultMarker::hide() {
    PinMarker::hide();
    setItem(nullptr);
}

int32_t SearchResultMarker::onTap() {
    if (_item) {
        showInfoWindow();
    }
    return 1;
}

void SearchResultMarker::showInfoWindow() {
    SearchOverlayGroup* group = dynamic_cast<SearchOverlayGroup*>(getParent());
    // A marker outside a search group, or one whose item was dropped by hide, opens nothing.
    if (!_item || !group) {
        return;
    }
    alignAnchor();
    SearchInfoWindowSource* source = SearchInfoWindowSource::create(group, this);
    MapCommandFacade::instance()->showInfoWindowFor(source, true);
    group->setSelectedMarker(this);
}

SearchInfoWindowSource* SearchInfoWindowSource::create(SearchOverlayGroup* group,
                                                       SearchResultMarker* marker) {
    SearchInfoWindowSource* source = new SearchInfoWindowSource(group, marker);
    autorelease(source);
    return source;
}

SearchInfoWindowSource::SearchInfoWindowSource(SearchOverlayGroup* group, SearchResultMarker* marker)
    : _group(group), _marker(marker) {
    if (_group) {
        _group->retain();
    }
    if (_marker) {
        _marker->retain();
    }
}

SearchInfoWindowSource::~SearchInfoWindowSource() {
    releaseAndClear(_marker);
    releaseAndClear(_group);
}

int32_t SearchInfoWindowSource::onClosed(InfoWindow* /*window*/) {
    // Only the source's own marker is deselected: if pin B is already selected when the window of
    // pin A closes, B stays selected.
    if (_group && _group->selectedMarker() == _marker) {
        _group->setSelectedMarker(nullptr);
    }
    return kInfoWindowHandled;
}

int32_t SearchInfoWindowSource::onEvent(InfoWindow* /*window*/, int32_t event) {
    // The item is checked again because hiding the marker drops it while this source still holds
    // the marker.
    if (event == kInfoWindowEventTap && _marker && _marker->item()) {
        if (MapEnginePlatformAbstraction* engine = MapEngine::getInstance()->get()) {
            engine->showSearchResultDetail(_marker->item());
        }
    }
    return kInfoWindowHandled;
}

MapOverlay* SearchInfoWindowSource::target() {
    return _marker;
}

BasicString* SearchInfoWindowSource::content() {
    BasicString* title = _marker && _marker->item() ? _marker->item()->title() : nullptr;
    return title ? title : BasicString::create(L"");
}

SearchResultMarker* findOverlayForItem(SearchOverlayGroup* group, SearchResultItem* item) {
    OverlayList* list = group && item ? group->overlays() : nullptr;
    if (!list) {
        return nullptr;
    }
    for (int32_t i = 0; i < list->count(); ++i) {
        SearchResultMarker* marker = dynamic_cast<SearchResultMarker*>(list->at(i));
        // Items are compared with isSame, not by pointer, so another object for the same result
        // can also find the pin.
        if (marker && marker->item() && item->isSame(marker->item())) {
            return marker;
        }
    }
    return nullptr;
}

SearchOverlayGroup* searchOverlayGroup() {
    return dynamic_cast<SearchOverlayGroup*>(SearchOverlayHolder::instance()->group());
}
