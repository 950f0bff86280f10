// The map controls the engine supplies itself: the walker control with the button from which the user pulls
// the panorama walker onto the map, the attribution image in the lower right corner, and an empty debug
// control. The panorama layer fills the walker's role slot.
#pragma once

#include "foundation/core/SeamSlot.h"
#include "map/box/MapViewItem.h"
#include "map/control/ImageButton.h"

// What the walker button asks of the panorama layer.
class WalkerPlacement {
public:
    // Image 5 of the button shows while the walker is in use.
    virtual bool isWalkerInUse() = 0;
    // Puts the walker at the view position and shows it without animation; answers the walker so that it
    // takes the touch, or null without one.
    virtual MapViewEntry* placeWalkerAt(const Coordinate& viewPosition) = 0;

protected:
    ~WalkerPlacement() = default;
};

struct ControlServices {
    SeamSlot<WalkerPlacement*> walker;

    void clear() { walker.clear(); }
};

inline ControlServices controlServices;

constexpr int32_t kWalkerButtonInUseImage = 5;
// A control of alignment 10 keeps to the left edge.
constexpr int32_t kControlAlignLeft = 10;

class WalkerButton : public ImageButton {
    KIVO_RUNTIME_INFO(WalkerButton)

public:
    static WalkerButton* create(); // autoreleased

    MapViewItem* currentImage() override;
    // 16 pixels from the left (alignment 10) or right edge, 237 pixels above the bottom edge.
    Rect computeFrame() override;
    // The walker appears at the button and follows the finger from here.
    int32_t onTouchDown() override;

protected:
    WalkerButton() = default;
    ~WalkerButton() override = default;
};

class WalkerControl : public MapControl {
    KIVO_RUNTIME_INFO(WalkerControl)

public:
    static WalkerControl* create(); // autoreleased

    // Made and registered with the entry manager on first use; the control is its parent, so hiding the
    // control hides the button.
    virtual WalkerButton* button();

protected:
    WalkerControl() = default;
    ~WalkerControl() override;

private:
    WalkerButton* _button = nullptr;
};

class CopyrightControl : public MapControl {
    KIVO_RUNTIME_INFO(CopyrightControl)

public:
    static CopyrightControl* create(); // autoreleased

    // 6 pixels from the right edge and 4 above the bottom.
    void draw(Graphics2D* graphics) override;
    void setImage(MapViewItem* image) { setRetained(_image, image); }
    MapViewItem* image() const { return _image; }

protected:
    CopyrightControl() = default;
    ~CopyrightControl() override;

private:
    MapViewItem* _image = nullptr;
};

// Draws nothing and takes no touches.
class DebugLayerControl : public MapControl {
    KIVO_RUNTIME_INFO(DebugLayerControl)

public:
    static DebugLayerControl* create(); // autoreleased

    void draw(Graphics2D* graphics) override {}

protected:
    DebugLayerControl() = default;
    ~DebugLayerControl() override = default;
};
