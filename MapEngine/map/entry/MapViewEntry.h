// The base of everything drawn over the map tiles and touched by the user: controls fixed to the screen,
// overlays fixed to map coordinates, and their groups.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/core/BaseObject.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/EngineSeams.h"
#include "foundation/geo/CoordPoint.h"
#include "foundation/geo/Geometry.h"
#include "map/entry/RetainedWalk.h"

class Animation;
class AnimationTransformList;
class Graphics2D;
class MapViewEntry;
class MapViewEntryVisibilityAnimation;
class MapViewpoint;

// Entry kinds.
constexpr int32_t kEntryKindControl = 100;
constexpr int32_t kEntryKindOverlay = 300;
constexpr int32_t kEntryKindOverlayGroup = 301;

// The answer of a hit test: a score of 0 means not hit. Positive inside the entry's image (higher
// nearer its centre), negative within the hit margin around it.
struct HitScore {
    bool hit = false;
    float score = 0;
};

// Through this the view factories set the touch margin of an entry.
class HitMarginInterface {
public:
    virtual void setHitMargin(float margin) = 0;
    virtual float hitMargin() const = 0;

protected:
    ~HitMarginInterface() = default;
};

class MapViewEntryListener : public BaseObject {
public:
    virtual void onEntryUpdated(MapViewEntry* entry) {}
    virtual void onEntryTapped(MapViewEntry* entry) {}
    virtual void onEntryLongPressed(MapViewEntry* entry) {}
    virtual void onEntryDragEnded(MapViewEntry* entry) {}
};

// A growable array of retained objects.
class ObjectArray : public BaseObject {
public:
    ObjectArray() = default;
    // Retains a non-null object and appends it.
    void add(BaseObject* object);
    void removeAll();
    int32_t count() const { return static_cast<int32_t>(_items.size()); }
    BaseObject* at(int32_t index) const;

protected:
    ~ObjectArray() override;

private:
    std::vector<BaseObject*> _items;
};

// Derives the start-up's view of an entry, so the engine's start-up can install the factories' products.
class MapViewEntry : public seam::PlacedView, public HitMarginInterface {
    KIVO_RUNTIME_INFO(MapViewEntry)

public:
    MapViewEntry();

    // HitMarginInterface.
    void setHitMargin(float margin) override { _hitMargin = margin; }
    float hitMargin() const override { return _hitMargin; }
    HitMarginInterface* hitMarginInterface() { return this; }

    bool isOverlay() const { return getEntryKind() == kEntryKindOverlay; }
    bool isControl() const { return getEntryKind() == kEntryKindControl; }
    bool isGroup() const { return getEntryKind() == kEntryKindOverlayGroup; }
    virtual int32_t getEntryKind() const = 0;

    // The second drawing pass.
    virtual void draw(Graphics2D* graphics) = 0;
    // The first drawing pass, below every entry (a marker's shadow).
    virtual void drawUnder(Graphics2D* graphics) {}
    virtual void hide();
    virtual void setDragOffset(const Coordinate& vector) { _dragOffset = vector; }
    virtual void moveBy(const Coordinate& vector);
    // An overlay moves its map coordinate by the drag offset and clears it.
    virtual void commitDrag() {}
    virtual void resetDragOffset() { _dragOffset = Coordinate::zero(); }
    // The base is never hit.
    virtual HitScore hitScore(const Coordinate& point) { return HitScore(); }
    virtual void setNeedsLayout() { _needsLayout = 1; }
    virtual void addListener(MapViewEntryListener* listener);
    // The per-frame step: layout flag, running animation, visibility fade, listeners.
    virtual void update();
    // Touch handlers answer a result code; 0 in the base.
    virtual int32_t onTouchDown() { return 0; }
    virtual int32_t onTap();
    virtual int32_t onLongPress();
    virtual int32_t onDragEnd();
    virtual void layout() {}
    virtual void onVisibilityChanged(bool previous, bool visible) {}
    virtual void stampTouch();
    virtual void resetTouchState();
    // The viewpoint the entry is projected with (not retained: the camera's viewpoints live for good).
    virtual MapViewpoint* getCameraView() const { return _cameraView; }
    virtual void setCameraView(MapViewpoint* viewpoint) { _cameraView = viewpoint; }
    virtual MapViewEntryVisibilityAnimation* getVisibilityAnimation() const { return _visibilityAnimation; }
    virtual Animation* getAnimation() const { return _animation; }
    // Starts and retains a new running animation; the same one changes nothing.
    virtual void setAnimation(Animation* animation);
    // The running animation's transforms, or null.
    virtual AnimationTransformList* animationTransforms() const;
    // "className='%s', id=%d, name='%s'", autoreleased.
    virtual BasicString* describe() const;
    virtual float getZOrder() const { return _zOrder; }
    virtual void setZOrder(float zOrder) { _zOrder = zOrder; }
    virtual MapViewEntry* getParent() const { return _parent; }
    // Not retained.
    virtual void setParent(MapViewEntry* parent) { _parent = parent; }
    virtual void setOffset(const Coordinate& vector) { _offset = vector; }
    virtual bool isVisible() const;
    // Without animation.
    void setVisible(bool visible) override;
    virtual void setVisibleAnimated(bool visible, bool animated, bool restart);
    // Visible, and the parent (if any) visible.
    virtual bool isDisplayed() const;
    virtual Coordinate getScreenPosition() const = 0;
    virtual FloatPair getSize() const = 0;
    virtual void setEnabled(bool enabled) { _enabled = enabled ? 1 : 0; }
    virtual bool isEnabled() const { return _enabled != 0; }
    virtual double alpha() const;
    virtual bool isSelectable() const { return _selectable != 0; }
    virtual void setSelectable(bool selectable) { _selectable = selectable ? 1 : 0; }
    virtual BaseObject* getUserObject() const { return _userObject; }
    virtual void setUserObject(BaseObject* object) { setRetained(_userObject, object); }
    virtual bool isHighlighted() const { return _highlighted != 0; }
    virtual void setHighlighted(bool highlighted) { _highlighted = highlighted ? 1 : 0; }
    // Only a selectable entry can be selected.
    virtual void setSelected(bool selected);
    virtual bool isSelected() const { return _selected != 0; }
    // The frame layout computes (view coordinates); the base answers the empty rectangle.
    virtual Rect getFrame() { return Rect::emptyRect(); }
    // The map coordinate the draw order sorts overlays by (north first); the invalid point when the entry
    // has none. Overlays answer their coordinate.
    virtual CoordPoint drawOrderCoordinate() const { return CoordPoint::invalid(kCoordSystemWcong); }

    // The cached frame, laid out again when marked.
    Rect frame();
    // Where the entry draws in the view, so that it can be left out while other windows cover all of it:
    // its frame unless it knows better. Empty: not known, and always drawn.
    virtual Rect drawnExtent() { return frame(); }

    int32_t getId() const { return _id; }
    void setId(int32_t id) { _id = id; }
    int32_t registrationCount() const { return _registrationCount; }
    void setRegistrationCount(int32_t count) { _registrationCount = count; }
    BasicString* getName() const { return _name; }
    void setName(BasicString* name) { setRetained(_name, name); }
    Coordinate getOffset() const { return _offset; }
    Coordinate getDragOffset() const { return _dragOffset; }
    bool needsLayout() const { return _needsLayout != 0; }
    double touchTime() const { return _touchTime; }
    int32_t listenerCount() const { return _listeners ? _listeners->count() : 0; }

protected:
    ~MapViewEntry() override;

    // Calls fn on every listener; a listener removed or added meanwhile does not upset the walk.
    template <class Fn> void forEachListener(Fn fn) {
        if (!_listeners) {
            return;
        }
        std::vector<MapViewEntryListener*> snapshot;
        for (int32_t i = 0; i < _listeners->count(); ++i) {
            snapshot.push_back(static_cast<MapViewEntryListener*>(_listeners->at(i)));
        }
        forEachRetained(snapshot, fn);
    }

    float _hitMargin = 0;
    int32_t _id = 0;
    int32_t _registrationCount = 0;
    BasicString* _name = nullptr;
    float _zOrder = 0;
    MapViewEntry* _parent = nullptr;
    ObjectArray* _listeners = nullptr;
    MapViewEntryVisibilityAnimation* _visibilityAnimation;
    Animation* _animation = nullptr;
    MapViewpoint* _cameraView;
    Coordinate _offset;
    uint8_t _selectable = 0;
    Coordinate _dragOffset;
    uint8_t _enabled = 1;
    uint8_t _needsLayout = 1;
    Rect _frame;
    double _touchTime = 0;
    uint8_t _highlighted = 0;
    uint8_t _selected = 0;
    BaseObject* _userObject = nullptr;
};
