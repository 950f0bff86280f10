// The markers of a route: the start and end points, which the user drags to a new place after a long
// press, and the numbered steps with their labels. Selecting either opens the map's info window through a
// route-marker source.
#pragma once

#include "map/box/TextLabelStyle.h"
#include "map/entry/EntryStateImages.h"
#include "map/infowindow/InfoWindowSource.h"
#include "map/marker/SizeLimits.h"
#include "map/overlay/MapOverlay.h"

class RouteOverlayGroup;
class RoutePointModel;
class RouteResultItem;

class RouteMarker : public MapMarker {
    KIVO_RUNTIME_INFO(RouteMarker)

public:
    // True for the start and end markers.
    virtual bool isDraggable() const = 0;
    // The step item; null for the start and end markers.
    virtual RouteResultItem* item() const = 0;

    // Opens the info window when the marker belongs to a route group.
    void onSelected() override;
    void onDeselected() override;

    RouteOverlayGroup* group() const;

protected:
    ~RouteMarker() override = default;
};

// The source of a route marker's info window. It keeps its marker alive: the window points at its target
// until another source comes, even when the route was cleared meanwhile.
class RouteMarkerInfoWindowSource : public InfoWindowSource {
public:
    static RouteMarkerInfoWindowSource* create(RouteOverlayGroup* group,
                                               RouteMarker* marker); // one reference

    int32_t onClosed(InfoWindow* window) override;
    int32_t attach(InfoWindow* window) override { return attachToTarget(this, window); }
    int32_t onEvent(InfoWindow* window, int32_t event) override;
    MapOverlay* target() override { return _marker; }
    BasicString* content() override;

private:
    RouteMarkerInfoWindowSource(RouteOverlayGroup* group, RouteMarker* marker);
    ~RouteMarkerInfoWindowSource() override;

    RouteOverlayGroup* _group;
    RouteMarker* _marker;
};

// Point kinds.
constexpr int32_t kRoutePointStart = 1;
constexpr int32_t kRoutePointEnd = 2;

class RouteSelectionPointMarker : public RouteMarker {
    KIVO_RUNTIME_INFO(RouteSelectionPointMarker)

public:
    static RouteSelectionPointMarker* create(); // autoreleased

    virtual void setKind(int32_t kind) { _kind = kind; }
    virtual int32_t kind() const { return _kind; }
    virtual bool isStart() const { return _kind == kRoutePointStart; }
    // The route manager's model of this kind, or null without one.
    virtual RoutePointModel* pointModel() const;
    virtual void updateFromModel();
    virtual MapViewItem* currentImage();
    virtual MapViewItem* underImage();

    bool isDraggable() const override { return true; }
    RouteResultItem* item() const override { return nullptr; }
    bool isHeldOutsideGroup() const override { return true; }
    MapViewItem* content() override { return _images.get(kEntryImageNormal); }
    void draw(Graphics2D* graphics) override;
    void drawUnder(Graphics2D* graphics) override;
    void hide() override;
    void setCoordinate(const CoordPoint& point) override;
    void setSelected(bool selected) override;
    void onSelected() override;
    int32_t onTap() override;
    int32_t onLongPress() override;
    int32_t onDragEnd() override;

    EntryStateImages<MapViewItem>& images() { return _images; }

protected:
    RouteSelectionPointMarker() = default;
    ~RouteSelectionPointMarker() override = default;

    EntryStateImages<MapViewItem> _images;
    int32_t _kind = kRoutePointStart;
};

// A step marker: a short label in a stretchable box.
class RouteResultMarker : public RouteMarker {
    KIVO_RUNTIME_INFO(RouteResultMarker)

public:
    static RouteResultMarker* create(); // autoreleased

    // Retains the item; with one, the marker stands on the item's coordinate.
    virtual void setItem(RouteResultItem* item);

    bool isDraggable() const override { return false; }
    RouteResultItem* item() const override { return _item; }
    MapViewItem* content() override { return _style.background; }
    void setNeedsLayout() override;
    // The per-frame step marks the entry only; the label is laid out when someone asks for a layout.
    void update() override;
    void draw(Graphics2D* graphics) override;
    void setHighlighted(bool highlighted) override;
    int32_t onTap() override;
    void hide() override;

    TextLabelStyle& labelStyle() { return _style; }
    SizeLimits& sizeLimits() { return _sizeLimits; }

protected:
    RouteResultMarker();
    ~RouteResultMarker() override;

    TextLabelStyle _style;
    SizeLimits _sizeLimits;
    RouteResultItem* _item = nullptr;
    bool _updating = false;
};

// The first overlay of the group whose step item accepts the item as equal; null for a null item or list.
MapOverlay* findOverlayFor(RouteOverlayGroup* group, RouteResultItem* item);
