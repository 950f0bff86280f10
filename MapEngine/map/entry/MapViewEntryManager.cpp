#include "map/entry/MapViewEntryManager.h"

#include <algorithm>
#include <cmath>

#include "foundation/core/Log.h"
#include "map/camera/ViewConfiguration.h"
#include "map/entry/MapViewEntry.h"
#include "map/entry/RetainedWalk.h"

namespace {

// zOrders are plain floats set by code; one that is not a number sorts as 0 so the order stays total.
float orderableZ(const MapViewEntry* e) {
    float z = e->getZOrder();
    return std::isnan(z) ? 0.0f : z;
}

// An overlay with a usable map coordinate, and that coordinate's y.
bool locatedY(const MapViewEntry* e, float* y) {
    if (!e->isOverlay()) {
        return false;
    }
    CoordPoint c = e->drawOrderCoordinate();
    if (c.isInvalid() || !std::isfinite(c.y)) {
        return false;
    }
    *y = c.y;
    return true;
}

} // namespace

MapViewEntryManager* MapViewEntryManager::instance() {
    static MapViewEntryManager* shared = new MapViewEntryManager();
    return shared;
}

MapViewEntryManager::~MapViewEntryManager() {
    _removeAllViews();
}

void MapViewEntryManager::init() {
    if (_initialized) {
        logError(L"MapViewEntryManager : already initialized");
        return;
    }
    _initialized = 1;
}

bool MapViewEntryManager::drawOrderLess(const MapViewEntry* a, const MapViewEntry* b) {
    float za = orderableZ(a), zb = orderableZ(b);
    if (za != zb) {
        return za < zb;
    }
    float ya = 0, yb = 0;
    bool la = locatedY(a, &ya), lb = locatedY(b, &yb);
    if (la != lb) {
        return !la;
    }
    if (la && ya != yb) {
        return ya > yb;
    }
    return a->getId() < b->getId();
}

void MapViewEntryManager::registerEntry(MapViewEntry* entry) {
    if (!entry) {
        return;
    }
    if (entry->registrationCount() > 0) {
        entry->setRegistrationCount(entry->registrationCount() + 1);
        return;
    }
    int32_t largest = std::max(kFirstEntryIdBase, _lastId);
    for (MapViewEntry* e : _drawList) {
        largest = std::max(largest, e->getId());
    }
    int32_t id = largest + 1;
    _lastId = id;
    entry->setId(id);
    entry->setRegistrationCount(entry->registrationCount() + 1);
    _idMap[id] = entry;
    entry->retain();
    _drawList.push_back(entry);
    std::sort(_drawList.begin(), _drawList.end(), drawOrderLess);
}

void MapViewEntryManager::replaceEntry(MapViewEntry* held, MapViewEntry* entry, EntryHold hold) {
    if (held && hold == EntryHold::Own) {
        unregisterEntry(held->getId());
        held->release();
    } else if (held) {
        // Held through its registration alone: it may have left with every entry already and been freed,
        // so it is looked for by its address and read only while it is still registered.
        for (const auto& [id, registered] : _idMap) {
            if (registered == held) {
                unregisterEntry(id);
                break;
            }
        }
    }
    if (entry) {
        if (hold == EntryHold::Own) {
            entry->retain();
        }
        registerEntry(entry);
    }
}

void MapViewEntryManager::unregisterEntry(int32_t id) {
    for (size_t i = 0; i < _drawList.size();) {
        MapViewEntry* e = _drawList[i];
        if (e->getId() != id) {
            ++i;
            continue;
        }
        if (e->registrationCount() < 1) {
            logError(L"not registered entry : %d", id);
            _drawList.erase(_drawList.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        e->setRegistrationCount(e->registrationCount() - 1);
        if (e->registrationCount() == 0) {
            _drawList.erase(_drawList.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    auto it = _idMap.find(id);
    if (it == _idMap.end() || it->second->registrationCount() >= 1) {
        return;
    }
    MapViewEntry* e = it->second;
    _idMap.erase(it);
    if (e == _touchedEntry) {
        setTouchedEntry(nullptr);
    }
    e->release();
}

void MapViewEntryManager::_removeAllViews() {
    _idMap.clear();
    setTouchedEntry(nullptr);
    _captured = 0;
    // Taken out first: releasing an entry may unregister others (a group its children).
    std::vector<MapViewEntry*> entries;
    entries.swap(_drawList);
    for (MapViewEntry* e : entries) {
        if (e->registrationCount() < 1) {
            logWarn(L"not registered view entry exists : %d", e->getId());
        }
        e->setEnabled(false);
        e->setRegistrationCount(e->registrationCount() - 1);
        if (e->registrationCount() > 0) {
            logWarn(L"a registered view entry still exists after _removeAllViews: %d", e->getId());
        }
        e->release();
    }
}

std::vector<MapViewEntry*> MapViewEntryManager::retainedSnapshot() const {
    std::vector<MapViewEntry*> entries(_drawList);
    for (MapViewEntry* e : entries) {
        e->retain();
    }
    return entries;
}

void MapViewEntryManager::releaseAll(std::vector<MapViewEntry*>& entries) {
    for (MapViewEntry* e : entries) {
        e->release();
    }
    entries.clear();
}

void MapViewEntryManager::draw(Graphics2D* graphics) {
    ViewConfiguration* view = ViewConfiguration::instance();
    const Rect viewRect(0, 0, view->width(), view->height());
    Rect shownArea;
    const bool narrowed = view->shownArea(shownArea);
    std::vector<MapViewEntry*> entries = retainedSnapshot();
    std::vector<MapViewEntry*> shown;
    for (MapViewEntry* e : entries) {
        if (!e->isDisplayed()) {
            continue;
        }
        Rect frame = e->frame();
        if (!frame.isEmpty() && frame.intersection(viewRect).isEmpty()) {
            continue;
        }
        if (narrowed) {
            Rect extent = e->drawnExtent();
            if (!extent.isEmpty() && extent.intersection(shownArea).isEmpty()) {
                continue;
            }
        }
        shown.push_back(e);
    }
    for (MapViewEntry* e : shown) {
        e->drawUnder(graphics);
    }
    for (MapViewEntry* e : shown) {
        if (!e->isHighlighted() && !e->isSelected()) {
            e->draw(graphics);
        }
    }
    for (MapViewEntry* e : shown) {
        if (e->isHighlighted() || e->isSelected()) {
            e->draw(graphics);
        }
    }
    releaseAll(entries);
}

void MapViewEntryManager::step() {
    forEachRetained(_drawList, [](MapViewEntry* e) { e->update(); });
}

void MapViewEntryManager::layoutAll() {
    forEachRetained(_drawList, [](MapViewEntry* e) { e->layout(); });
}

MapViewEntry* MapViewEntryManager::hitTest(const Coordinate& point) const {
    if (!_initialized) {
        return nullptr;
    }
    MapViewEntry* candidate = nullptr;
    float candidateScore = 0;
    for (size_t i = _drawList.size(); i-- > 0;) {
        MapViewEntry* e = _drawList[i];
        if (!e->isDisplayed()) {
            continue;
        }
        float score = e->hitScore(point).score;
        if (score == 0 || std::isnan(score)) {
            continue;
        }
        if (!candidate) {
            candidate = e;
            candidateScore = score;
            continue;
        }
        int32_t z = static_cast<int32_t>(orderableZ(e));
        int32_t candidateZ = static_cast<int32_t>(orderableZ(candidate));
        if ((z > candidateZ && score > 0) || (z == candidateZ && score > candidateScore)) {
            candidate = e;
            candidateScore = score;
        }
    }
    return candidate;
}

void MapViewEntryManager::setTouchedEntry(MapViewEntry* entry) {
    setRetained(_touchedEntry, entry);
}

void MapViewEntryManager::beginTouch(MapViewEntry* entry) {
    entry->stampTouch();
    if (!entry->isSelectable()) {
        entry->setHighlighted(true);
    }
}

bool MapViewEntryManager::touchBegan(const Coordinate& point, MapViewpoint* viewpoint) {
    setTouchedEntry(hitTest(point));
    if (!_touchedEntry) {
        _captured = 0;
        return false;
    }
    MapViewEntry* e = _touchedEntry;
    e->retain();
    beginTouch(e);
    _captured = 1;
    e->onTouchDown();
    e->release();
    return true;
}

void MapViewEntryManager::touchMoved(const Coordinate& point, const Coordinate& vector,
                                     MapViewpoint* viewpoint) {
    if (_touchedEntry && _touchedEntry->isSelectable() && _touchedEntry->isSelected()) {
        _touchedEntry->moveBy(vector);
        return;
    }
    if (!_captured) {
        return;
    }
    MapViewEntry* e = hitTest(point);
    if (e == _touchedEntry) {
        return;
    }
    if (_touchedEntry) {
        _touchedEntry->setHighlighted(false);
    }
    if (e) {
        beginTouch(e);
    }
    setTouchedEntry(e);
}

bool MapViewEntryManager::touchEnded(const Coordinate& point, MapViewpoint* viewpoint) {
    _captured = 0;
    if (!_touchedEntry) {
        return false;
    }
    // The handlers may unregister the entry (a group hiding its overlays): keep it alive until done.
    MapViewEntry* e = _touchedEntry;
    e->retain();
    if (e->isSelectable() && e->isSelected()) {
        if (e->onDragEnd() == 0) {
            e->resetDragOffset();
        }
    } else {
        e->onTap();
    }
    e->resetTouchState();
    if (_touchedEntry == e) {
        setTouchedEntry(nullptr);
    }
    e->release();
    return true;
}

void MapViewEntryManager::longPress(const Coordinate& point, MapViewpoint* viewpoint) {
    if (!_touchedEntry) {
        return;
    }
    MapViewEntry* e = _touchedEntry;
    e->retain();
    if (e->isSelectable() && !e->isSelected()) {
        e->setSelected(true);
    }
    e->onLongPress();
    e->release();
}

void MapViewEntryManager::cancelTouch() {
    _captured = 0;
    if (!_touchedEntry) {
        return;
    }
    _touchedEntry->resetDragOffset();
    _touchedEntry->resetTouchState();
    setTouchedEntry(nullptr);
}

void MapViewEntryManager::takeTouch(MapViewEntry* entry) {
    if (!entry || !entry->isSelectable()) {
        return;
    }
    entry->setSelected(true);
    if (_touchedEntry && _touchedEntry != entry) {
        _touchedEntry->resetTouchState();
    }
    setTouchedEntry(entry);
    beginTouch(entry);
    _captured = 1;
}

MapViewEntry* MapViewEntryManager::entryAt(int32_t index) const {
    if (index < 0 || index >= entryCount()) {
        return nullptr;
    }
    return _drawList[static_cast<size_t>(index)];
}

MapViewEntry* MapViewEntryManager::entryForId(int32_t id) const {
    auto it = _idMap.find(id);
    return it == _idMap.end() ? nullptr : it->second;
}

// ---- SearchOverlayHolder -------------------------------------------------------------------------------

SearchOverlayHolder* SearchOverlayHolder::instance() {
    static SearchOverlayHolder* shared = new SearchOverlayHolder();
    return shared;
}

SearchOverlayHolder::SearchOverlayHolder() : _entryManager(MapViewEntryManager::instance()) {}

void SearchOverlayHolder::setGroup(MapViewEntry* group) {
    _entryManager->replaceRegistered(_group, group);
}

void SearchOverlayHolder::setGroup(seam::PlacedView* group) {
    setGroup(static_cast<MapViewEntry*>(group));
}
