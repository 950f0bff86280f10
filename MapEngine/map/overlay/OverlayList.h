// Lists of entries that a group or a control shows together: they register their entries with the entry
// manager once and unregister and release them when emptied. The overlay group draws nothing itself; its
// overlays are ordinary entries that follow the group's visibility through their parent.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/core/BaseObject.h"
#include "foundation/geo/Geometry.h"
#include "map/entry/MapViewEntry.h"

class MapOverlay;

class EntryList : public BaseObject {
public:
    // Retains.
    virtual void append(MapViewEntry* entry);
    virtual MapViewEntry* at(int32_t index) const;
    virtual void setUnregisterOnRemove(bool unregister) { _unregisterOnRemove = unregister ? 1 : 0; }

    int32_t count() const { return static_cast<int32_t>(_entries.size()); }
    bool isRegistered() const { return _registered != 0; }
    // Once: a second call logs "alerady registed!!" and changes nothing.
    void registerAll();
    void setParentForAll(MapViewEntry* parent);
    // Unregisters (when registered and asked to) and releases every entry, then empties the list.
    void removeAll();

protected:
    EntryList() = default;
    ~EntryList() override;

    std::vector<MapViewEntry*> _entries;
    uint8_t _registered = 0;
    uint8_t _unregisterOnRemove = 1;
};

class OverlayList : public EntryList {
public:
    static OverlayList* create(); // autoreleased

    void setAllVisible(bool visible);
    // Whether hitTestOverlay accepts any overlay of the list.
    bool anyHit(const Rect& rect) const;

protected:
    OverlayList() = default;
    ~OverlayList() override = default;
};

class MapOverlayGroup : public MapViewEntry {
    KIVO_RUNTIME_INFO(MapOverlayGroup)

public:
    static MapOverlayGroup* create(); // autoreleased

    int32_t getEntryKind() const override { return kEntryKindOverlayGroup; }
    void draw(Graphics2D* graphics) override {}
    Coordinate getScreenPosition() const override { return Coordinate::undefined(); }
    FloatPair getSize() const override { return FloatPair(kUndefinedCoordValue, kUndefinedCoordValue); }
    // Removes (unregisters and releases) the overlays, then hides.
    void hide() override;

    // Retains the list, releases the old one, registers the new list's overlays with the group as parent.
    virtual void setOverlays(OverlayList* overlays);
    OverlayList* overlays() const { return _overlays; }

protected:
    MapOverlayGroup() = default;
    ~MapOverlayGroup() override;

    OverlayList* _overlays = nullptr;
};

// True when the overlay is shown (with its parents) and its screen frame meets the rect.
bool hitTestOverlay(MapViewEntry* overlay, const Rect& rect);
