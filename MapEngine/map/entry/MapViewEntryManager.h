// Keeps every map view entry that is on the map: hands out ids, keeps the draw order, draws and steps the
// entries, and decides which entry a touch belongs to (touches reach the entries before the map).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "foundation/engine/EngineSeams.h"
#include "foundation/geo/Geometry.h"

class Graphics2D;
class MapViewEntry;
class MapViewpoint;

// Ids start above this.
constexpr int32_t kFirstEntryIdBase = 1000;

// How a holder keeps an entry it placed on the map: Own, with a reference of its own beside the
// registration's; Registration, through the registration alone (the entry goes when the manager lets go).
enum class EntryHold { Own, Registration };

class MapViewEntryManager : public seam::EntrySetup {
public:
    static MapViewEntryManager* instance();
    virtual ~MapViewEntryManager();

    // Once; a second call logs "MapViewEntryManager : already initialized".
    void init() override;
    bool isInitialized() const { return _initialized != 0; }

    // Retains and gives an id to a new entry; an entry already registered only counts once more. Null is
    // ignored.
    void registerEntry(MapViewEntry* entry);
    // Undoes one registration; the last one removes and releases the entry.
    void unregisterEntry(int32_t id);
    // Drops every entry (the map view is going away).
    void _removeAllViews();
    // What the holders of the map's views do when one is replaced: the entry held in the slot leaves the
    // manager, the new one joins it and the slot names it. Null on either side is nothing.
    template <class T> void replaceRegistered(T*& slot, T* entry, EntryHold hold = EntryHold::Own) {
        if (entry == slot) {
            return;
        }
        MapViewEntry* held = slot;
        slot = nullptr;
        replaceEntry(held, entry, hold);
        slot = entry;
    }

    // Three passes over the entries on screen, none wholly outside the view's shown area: drawUnder on all,
    // then draw on the ordinary ones, then draw on the highlighted or selected ones so the touched entry
    // lies on top.
    void draw(Graphics2D* graphics);
    // update on every entry, in draw order.
    void step();
    // layout on every entry (the view was resized).
    void layoutAll();
    // The entry under a view point, or null.
    MapViewEntry* hitTest(const Coordinate& point) const;

    // Touch dispatch; points in view coordinates.
    bool touchBegan(const Coordinate& point, MapViewpoint* viewpoint);
    void touchMoved(const Coordinate& point, const Coordinate& vector, MapViewpoint* viewpoint);
    bool touchEnded(const Coordinate& point, MapViewpoint* viewpoint);
    void longPress(const Coordinate& point, MapViewpoint* viewpoint);
    // Ends the current touch without calling any handler (its end was lost): the touched entry drops its
    // touch state and any drag.
    void cancelTouch();
    bool hasTouchedEntry() const { return _touchedEntry != nullptr; }
    MapViewEntry* touchedEntry() const { return _touchedEntry; }
    // Set while a touch that began on an entry lasts; the map does not pan meanwhile.
    bool isCaptured() const { return _captured != 0; }
    // Hands the current touch to a selectable entry, picked up for dragging.
    void takeTouch(MapViewEntry* entry);

    // A strict total order: smaller zOrder first; among entries of equal zOrder, those without a map
    // coordinate first, then overlays north before south (southern markers are drawn over northern ones);
    // the id decides the rest.
    static bool drawOrderLess(const MapViewEntry* a, const MapViewEntry* b);

    int32_t entryCount() const { return static_cast<int32_t>(_drawList.size()); }
    MapViewEntry* entryAt(int32_t index) const;
    MapViewEntry* entryForId(int32_t id) const;

private:
    MapViewEntryManager() = default;

    void replaceEntry(MapViewEntry* held, MapViewEntry* entry, EntryHold hold);
    void beginTouch(MapViewEntry* entry);
    void setTouchedEntry(MapViewEntry* entry);
    std::vector<MapViewEntry*> retainedSnapshot() const;
    static void releaseAll(std::vector<MapViewEntry*>& entries);

    uint8_t _initialized = 0;
    std::vector<MapViewEntry*> _drawList;
    std::map<int32_t, MapViewEntry*> _idMap;
    // Retained while the touch lasts so that its own handlers may unregister it.
    MapViewEntry* _touchedEntry = nullptr;
    uint8_t _captured = 0;
    // Ids only grow: a holder that kept an old id must never unregister a newer entry with it.
    int32_t _lastId = kFirstEntryIdBase;
};

// Holds the search overlay group, which the search platform abstraction installs at start-up.
class SearchOverlayHolder : public seam::SearchOverlayTarget {
public:
    static SearchOverlayHolder* instance();
    virtual ~SearchOverlayHolder() = default;

    MapViewEntryManager* entryManager() const { return _entryManager; }
    MapViewEntry* group() const { return _group; }
    // Replace and register: the old group is unregistered and released, the new one retained and
    // registered.
    void setGroup(MapViewEntry* group);
    // The start-up hands over the search factory's product, a MapViewEntry.
    void setGroup(seam::PlacedView* group) override;

private:
    SearchOverlayHolder();

    MapViewEntryManager* _entryManager;
    MapViewEntry* _group = nullptr;
};
