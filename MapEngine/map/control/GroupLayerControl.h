// A control that lays out child controls, and the anchored child list of the two info panels (top and
// bottom strips of the view).
#pragma once

#include <cstdint>
#include <vector>

#include "map/entry/MapControl.h"
#include "map/overlay/OverlayList.h"

constexpr int32_t kPanelAnchorTop = 100;
constexpr int32_t kPanelAnchorBottom = 200;

class AnchoredChildList : public EntryList {
public:
    // Places the children inside the frame (view coordinates).
    virtual void layoutChildren(const Rect& frame) = 0;

protected:
    ~AnchoredChildList() override = default;
};

class InfoPanelGroup : public AnchoredChildList {
public:
    static InfoPanelGroup* create(); // autoreleased

    void addWithAnchor(MapViewEntry* entry, int32_t anchor);
    // A child whose margin is undefined is left alone; others get the frame's width (unless their margin
    // has one) and their margin's height, along the top (100) or the bottom (200) edge.
    void layoutChildren(const Rect& frame) override;

protected:
    InfoPanelGroup() = default;
    ~InfoPanelGroup() override = default;

private:
    std::vector<int32_t> _anchors;
};

class GroupLayerControl : public MapControl {
    KIVO_RUNTIME_INFO(GroupLayerControl)

public:
    // The plain control, and the full-view one that lays its children out over the whole view.
    static GroupLayerControl* create();         // autoreleased
    static GroupLayerControl* createFullView(); // autoreleased

    // Retained replace; a list's entries are registered with the control as their parent.
    void setChildren(AnchoredChildList* children);
    AnchoredChildList* children() const { return _children; }
    // Child 0 or 1, or null without a list.
    MapViewEntry* childAt(int32_t index) const;

    Rect computeFrame() override;
    void layout() override;

protected:
    explicit GroupLayerControl(bool fullView) : _fullView(fullView) {}
    ~GroupLayerControl() override;

private:
    AnchoredChildList* _children = nullptr;
    bool _fullView;
};
