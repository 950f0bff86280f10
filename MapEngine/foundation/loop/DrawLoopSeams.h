// What the draw loop's standard jobs call in the map engine, named by the role each part plays for the
// loop. The map engine fills the slots of seam::drawLoopParts at start-up (process-lifetime parts, so the
// slots do not retain them); while a slot is empty, the job that would call it does nothing.
#pragma once

#include "foundation/core/SeamSlot.h"

namespace seam {

// The map's frame: the two per-frame steps, and the start-up calls the engine makes on it.
class MapFrame {
public:
    virtual void init(float width, float height) = 0;
    virtual void resizeView(float width, float height) = 0;
    virtual void startTileRefresh() = 0;
    // The two per-frame steps; each answers whether it ran.
    virtual bool onBeforeDraw() = 0;
    virtual bool draw() = 0;

protected:
    ~MapFrame() = default;
};

// Whether the map is busy (no drawing, no touches, no texture uploads).
class BusySignal {
public:
    virtual bool isBusy() = 0;

protected:
    ~BusySignal() = default;
};

// The tile requests' regular work: hand received tiles on, and move the request queue along.
class TilePump {
public:
    virtual void flushReceivedIfAny() = 0;
    virtual void step() = 0;

protected:
    ~TilePump() = default;
};

// The disk cache's regular work: queued writes and the cleaner.
class DiskUpkeep {
public:
    virtual void tick() = 0;

protected:
    ~DiskUpkeep() = default;
};

// The memory image cache's regular work. The part itself supplies the camera's displayed viewpoint and the
// current view size.
class TextureUpkeep {
public:
    virtual void releaseOffscreenTextures() = 0;

protected:
    ~TextureUpkeep() = default;
};

struct DrawLoopParts {
    SeamSlot<MapFrame*> frame;
    SeamSlot<BusySignal*> busy;
    SeamSlot<TilePump*> tiles;
    SeamSlot<DiskUpkeep*> diskUpkeep;
    SeamSlot<TextureUpkeep*> textureUpkeep;

    // Clear while no signal is in place.
    bool isBusy() const { return busy.get() && busy.get()->isBusy(); }
    // Empties every slot (tests).
    void clear() {
        frame.clear();
        busy.clear();
        tiles.clear();
        diskUpkeep.clear();
        textureUpkeep.clear();
    }
};

inline DrawLoopParts drawLoopParts;

} // namespace seam
