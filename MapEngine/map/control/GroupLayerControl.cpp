#include "map/control/GroupLayerControl.h"

#include "foundation/core/AutoreleasePool.h"
#include "map/camera/ViewConfiguration.h"

InfoPanelGroup* InfoPanelGroup::create() {
    InfoPanelGroup* group = new InfoPanelGroup();
    autorelease(group);
    return group;
}

void InfoPanelGroup::addWithAnchor(MapViewEntry* entry, int32_t anchor) {
    if (!entry) {
        return;
    }
    append(entry);
    _anchors.push_back(anchor);
}

void InfoPanelGroup::layoutChildren(const Rect& frame) {
    for (size_t i = 0; i < _entries.size() && i < _anchors.size(); ++i) {
        MapControl* child = dynamic_cast<MapControl*>(_entries[i]);
        if (!child) {
            continue;
        }
        FloatPair margin = child->getMargin();
        if (margin.first == kUndefinedCoordValue && margin.second == kUndefinedCoordValue) {
            continue;
        }
        float width = margin.first == kUndefinedCoordValue ? frame.width() : margin.first;
        float height = margin.second;
        float y = _anchors[i] == kPanelAnchorTop ? frame.height() - height : 0;
        child->setScreenPosition(Coordinate(0, y, kCoordSystemCong));
        child->setSize(FloatPair(width, height));
    }
}

GroupLayerControl* GroupLayerControl::create() {
    GroupLayerControl* control = new GroupLayerControl(false);
    autorelease(control);
    return control;
}

GroupLayerControl* GroupLayerControl::createFullView() {
    GroupLayerControl* control = new GroupLayerControl(true);
    autorelease(control);
    return control;
}

GroupLayerControl::~GroupLayerControl() {
    // A child that someone else still holds must not point back at a dead control.
    if (_children) {
        _children->setParentForAll(nullptr);
    }
    setChildren(nullptr);
}

void GroupLayerControl::setChildren(AnchoredChildList* children) {
    AnchoredChildList* old = _children;
    if (old == children) {
        return;
    }
    if (children) {
        children->retain();
    }
    _children = children;
    if (old) {
        old->release();
    }
    if (_children) {
        _children->registerAll();
        _children->setParentForAll(this);
    }
}

MapViewEntry* GroupLayerControl::childAt(int32_t index) const {
    if (!_children || (index != 0 && index != 1)) {
        return nullptr;
    }
    return _children->at(index);
}

Rect GroupLayerControl::computeFrame() {
    if (!_fullView) {
        return MapControl::computeFrame();
    }
    ViewConfiguration* view = ViewConfiguration::instance();
    return Rect(0, 0, view->width(), view->height(), kCoordSystemCong);
}

void GroupLayerControl::layout() {
    MapControl::layout();
    if (_fullView && _children) {
        Coordinate p = getScreenPosition();
        FloatPair s = getSize();
        _children->layoutChildren(Rect(p.x, p.y, s.first, s.second));
    }
}
