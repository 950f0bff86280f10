// A map control shown as one of its per-state images; the engine's walker button and the application's
// map buttons are made from it.
#pragma once

#include "map/entry/EntryStateImages.h"
#include "map/entry/MapControl.h"

class MapViewItem;

class ImageButton : public MapControl {
    KIVO_RUNTIME_INFO(ImageButton)

public:
    static ImageButton* create(); // autoreleased

    // State 2 when selectable and selected, or highlighted; else state 3 while animating; else image 0.
    virtual MapViewItem* currentImage();
    // The first image's score at the button's screen position with the hit margin.
    HitScore hitScore(const Coordinate& point) override;
    void draw(Graphics2D* graphics) override;

    EntryStateImages<MapViewItem>& images() { return _images; }

protected:
    ImageButton() = default;
    ~ImageButton() override = default;

    EntryStateImages<MapViewItem> _images;
};
