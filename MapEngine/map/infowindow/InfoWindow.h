// The callout over a selected marker: a bubble with the source's text and an optional badge. There is one
// per map (the core view holder's); whoever shows it hands it a source, which prepares it and hears its
// events. The panorama variant launches the street-level viewer when tapped.
#pragma once

#include "map/box/TextLabelStyle.h"
#include "map/infowindow/InfoWindowRoles.h"
#include "map/overlay/MapOverlay.h"

class ImageBox;
class InfoWindowSource;

class InfoWindow : public MapMarker, public InfoWindowSourceTarget, public InfoWindowDressing {
    KIVO_RUNTIME_INFO(InfoWindow)

public:
    static InfoWindow* create(); // autoreleased

    void draw(Graphics2D* graphics) override;
    void drawUnder(Graphics2D* graphics) override {}
    // The entry's hide, then the source hears onClosed, once for each time the window was shown for it.
    void hide() override;
    void setNeedsLayout() override;
    // The per-frame step marks the entry only; the text is laid out when someone asks for a layout.
    void update() override;
    int32_t onTap() override;
    void setVisible(bool visible) override;
    void setVisibleAnimated(bool visible, bool animated, bool restart) override;
    // A marker being dragged (selected) hides its callout, and so does a hidden parent.
    bool isDisplayed() const override;
    Rect getFrame() override;
    HitScore hitScore(const Coordinate& point) override;
    // The window stands above its target's drawing.
    void alignAnchor() override;
    MapViewItem* content() override { return _style.background; }

    // InfoWindowSourceTarget: retains the source (an InfoWindowSource; anything else clears it).
    void setSource(BaseObject* source) override;
    // InfoWindowDressing.
    TextLabelStyle& labelStyle() override { return _style; }
    void setBadge(ImageBox* badge) override;

    ImageBox* badge() const { return _badge; }
    InfoWindowSource* source() const { return _source; }
    float badgeSpace() const { return _badgeSpace; }
    void setBringIntoView(bool bring) { _bringIntoView = bring ? 1 : 0; }

protected:
    InfoWindow();
    ~InfoWindow() override;

    TextLabelStyle _style;
    float _badgeGap = 4.0f;
    float _badgeSpace = 0;
    uint8_t _bringIntoView = 1;
    ImageBox* _badge = nullptr;
    InfoWindowSource* _source = nullptr;
    bool _updating = false;
    // Shown for the source since it last heard onClosed.
    bool _openForSource = false;

private:
    void askToBringIntoView();
};

// The walker's window: a tap opens the viewer at the walker's photograph.
class WalkerInfoWindow : public InfoWindow {
    KIVO_RUNTIME_INFO(WalkerInfoWindow)

public:
    static WalkerInfoWindow* create(); // autoreleased

    int32_t onTap() override;
    // Retaining setter of the panorama information of the walker's position.
    void setStrevioInfo(BaseObject* info) { setRetained(_strevioInfo, info); }
    BaseObject* strevioInfo() const { return _strevioInfo; }

protected:
    WalkerInfoWindow() = default;
    ~WalkerInfoWindow() override;

private:
    BaseObject* _strevioInfo = nullptr;
};
