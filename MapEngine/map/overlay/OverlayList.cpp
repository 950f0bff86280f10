#include "map/overlay/OverlayList.h"

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/Log.h"
#include "map/entry/MapViewEntryManager.h"

EntryList::~EntryList() {
    removeAll();
}

void EntryList::append(MapViewEntry* entry) {
    if (!entry) {
        return;
    }
    entry->retain();
    _entries.push_back(entry);
}

MapViewEntry* EntryList::at(int32_t index) const {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return _entries[static_cast<size_t>(index)];
}

void EntryList::registerAll() {
    if (_registered) {
        logError(L"alerady registed!!");
        return;
    }
    MapViewEntryManager* manager = MapViewEntryManager::instance();
    for (MapViewEntry* e : _entries) {
        manager->registerEntry(e);
    }
    _registered = 1;
}

void EntryList::setParentForAll(MapViewEntry* parent) {
    for (MapViewEntry* e : _entries) {
        e->setParent(parent);
    }
}

void EntryList::removeAll() {
    std::vector<MapViewEntry*> entries;
    entries.swap(_entries);
    MapViewEntryManager* manager = MapViewEntryManager::instance();
    for (MapViewEntry* e : entries) {
        // Only an entry the manager still holds under its id is unregistered: while the manager tears every
        // view down it has already let go of them, and another entry may carry a reused id meanwhile.
        if (_registered && _unregisterOnRemove && e->getId() != 0 && manager->entryForId(e->getId()) == e) {
            manager->unregisterEntry(e->getId());
        }
        e->release();
    }
    _registered = 0;
}

OverlayList* OverlayList::create() {
    OverlayList* list = new OverlayList();
    autorelease(list);
    return list;
}

void OverlayList::setAllVisible(bool visible) {
    for (MapViewEntry* e : _entries) {
        e->setVisible(visible);
    }
}

bool OverlayList::anyHit(const Rect& rect) const {
    for (MapViewEntry* e : _entries) {
        if (hitTestOverlay(e, rect)) {
            return true;
        }
    }
    return false;
}

bool hitTestOverlay(MapViewEntry* overlay, const Rect& rect) {
    if (!overlay || !overlay->isDisplayed()) {
        return false;
    }
    for (MapViewEntry* p = overlay->getParent(); p; p = p->getParent()) {
        if (!p->isVisible()) {
            return false;
        }
    }
    Rect meet = overlay->frame().intersection(rect);
    return !meet.isEmpty() && meet.width() > 0 && meet.height() > 0;
}

MapOverlayGroup* MapOverlayGroup::create() {
    MapOverlayGroup* group = new MapOverlayGroup();
    autorelease(group);
    return group;
}

MapOverlayGroup::~MapOverlayGroup() {
    // An overlay that someone else still holds must not point back at a dead group.
    if (_overlays) {
        _overlays->setParentForAll(nullptr);
    }
    setOverlays(nullptr);
}

void MapOverlayGroup::setOverlays(OverlayList* overlays) {
    OverlayList* old = _overlays;
    if (old == overlays) {
        return;
    }
    if (overlays) {
        overlays->retain();
    }
    _overlays = overlays;
    if (old) {
        old->release();
    }
    if (_overlays) {
        _overlays->registerAll();
        _overlays->setParentForAll(this);
    }
}

void MapOverlayGroup::hide() {
    if (_overlays) {
        _overlays->removeAll();
    }
    MapViewEntry::hide();
}
