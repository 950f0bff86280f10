// Entries that stick to a map coordinate: the overlay base, the marker base and the image markers with
// their per-state images (normal, shadow, selected, animating).
#pragma once

#include "map/entry/EntryStateImages.h"
#include "map/entry/MapViewEntry.h"

class MapViewEntryMoveAnimation;
class MapViewItem;

class MapOverlay : public MapViewEntry {
    KIVO_RUNTIME_INFO(MapOverlay)

public:
    MapOverlay();

    // The mover's current coordinate (wcong).
    virtual CoordPoint coordinate() const;
    // Without animation.
    virtual void setCoordinate(const CoordPoint& point);
    virtual Coordinate anchor() const { return _anchor; }
    virtual void setAnchor(const Coordinate& anchor);
    virtual void moveTo(const CoordPoint& point) { setCoordinate(point); }
    // Animated when the mover has an animation, otherwise a jump.
    virtual void moveToAnimated(const CoordPoint& point);
    // mapToScreen of the display coordinate plus the anchor, in whole pixels.
    virtual Coordinate computeScreenPosition() const;
    // The coordinate moved by the drag offset.
    virtual CoordPoint displayCoordinate() const;
    // The route start and end markers belong to their holder, not to the group that lists them.
    virtual bool isHeldOutsideGroup() const { return false; }

    int32_t getEntryKind() const override { return kEntryKindOverlay; }
    // Cached until the layout, the coordinate or the camera may have moved it.
    Coordinate getScreenPosition() const override;
    FloatPair getSize() const override { return FloatPair(kUndefinedCoordValue, kUndefinedCoordValue); }
    void update() override;
    void setNeedsLayout() override;
    BasicString* describe() const override;
    void commitDrag() override;
    CoordPoint drawOrderCoordinate() const override { return coordinate(); }

    MapViewEntryMoveAnimation* mover() const { return _mover; }

protected:
    ~MapOverlay() override;

    // The drag offset in map units at the displayed scale (the finger and the marker move together).
    CoordPoint dragOffsetOnMap() const;

    MapViewEntryMoveAnimation* _mover;
    Coordinate _anchor;
    mutable uint8_t _positionDirty = 1;
    mutable Coordinate _screenPosition;
};

// The marker base: a drawing item supplies the size, bounds and hit score.
class MapMarker : public MapOverlay {
public:
    virtual void onSelected() {}
    virtual void onDeselected() {}
    // The drawing stands on the coordinate.
    virtual void alignAnchor();
    virtual MapViewItem* content() = 0;

    Rect getFrame() override;
    HitScore hitScore(const Coordinate& point) override;

protected:
    ~MapMarker() override = default;
};

class ImageMarker : public MapMarker {
    KIVO_RUNTIME_INFO(ImageMarker)

public:
    static ImageMarker* create(); // autoreleased

    // The set's choice for the marker's state.
    virtual MapViewItem* currentImage();
    // The shadow, drawn below every entry; null when there is none.
    virtual MapViewItem* underImage();

    // Image 0 whatever the state.
    MapViewItem* content() override;
    void draw(Graphics2D* graphics) override;
    void drawUnder(Graphics2D* graphics) override;

    EntryStateImages<MapViewItem>& images() { return _images; }

protected:
    ImageMarker() = default;
    ~ImageMarker() override = default;

    EntryStateImages<MapViewItem> _images;

private:
    void drawImage(Graphics2D* graphics, MapViewItem* image, bool tilted);
};

// The search result pin.
class PinMarker : public ImageMarker {
    KIVO_RUNTIME_INFO(PinMarker)

public:
    static PinMarker* create(); // autoreleased
    // Image 0's bounds at the screen position.
    Rect getFrame() override;

protected:
    PinMarker() = default;
    ~PinMarker() override = default;
};

// Image 2 when selected (selectable) or highlighted; image 3 while an animation runs; else image 0. An
// empty choice falls back to image 0.
MapViewItem* imageForState(const EntryStateImages<MapViewItem>& images, const MapViewEntry* entry);
