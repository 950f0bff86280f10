// The base of the map controls: entries anchored to the screen rather than to a map coordinate.
#pragma once

#include "map/entry/MapViewEntry.h"

class MapControl : public MapViewEntry {
    KIVO_RUNTIME_INFO(MapControl)

public:
    MapControl();

    int32_t getEntryKind() const override { return kEntryKindControl; }
    void draw(Graphics2D* graphics) override {}
    Coordinate getScreenPosition() const override { return _screenPosition; }
    FloatPair getSize() const override { return _size; }
    // Marks and lays out at once.
    void setNeedsLayout() override;
    // Takes the computed frame's origin and size, unless computeFrame answers the empty rectangle.
    void layout() override;

    virtual void setScreenPosition(const Coordinate& position) { _screenPosition = position; }
    virtual void setSize(const FloatPair& size) { _size = size; }
    virtual void setAlignment(int32_t alignment) { _alignment = alignment; }
    // The base has no frame of its own.
    virtual Rect computeFrame() { return Rect::emptyRect(); }

    // The inset other parts keep clear of (scrolling an entry into view reads it).
    FloatPair getMargin() const { return _margin; }
    void setMargin(const FloatPair& margin) { _margin = margin; }
    int32_t getAlignment() const { return _alignment; }
    BaseObject* getBackground() const { return _background; }
    // Retaining setter, for subclasses that draw a background.
    void setBackground(BaseObject* background) { setRetained(_background, background); }

protected:
    ~MapControl() override;

private:
    FloatPair _margin;
    Coordinate _screenPosition;
    FloatPair _size;
    BaseObject* _background = nullptr;
    int32_t _alignment = 12;
};
