// The two animations bound to a map view entry: its visibility fade and its move between coordinates.
#pragma once

#include "foundation/core/BaseObject.h"
#include "foundation/geo/CoordPoint.h"

class MapViewEntry;
class ValueAnimation;

class MapViewEntryAnimation : public BaseObject {
    KIVO_RUNTIME_INFO(MapViewEntryAnimation)

public:
    // Retaining setter.
    virtual void setAnimation(ValueAnimation* animation);
    virtual ValueAnimation* animation() const { return _animation; }
    virtual bool update(MapViewEntry* entry) = 0;

protected:
    ~MapViewEntryAnimation() override;

    ValueAnimation* _animation = nullptr;
};

// Holds the entry's visible flag and fades between the hidden and the shown value.
class MapViewEntryVisibilityAnimation : public MapViewEntryAnimation {
public:
    MapViewEntryVisibilityAnimation() = default;

    // The visible flag follows the fade's current value; a change is reported to the entry.
    bool update(MapViewEntry* entry) override;
    void setVisibleImmediately(bool visible);
    // Fades towards the value; without an animation only the flag changes.
    void setVisibleAnimated(MapViewEntry* entry, bool visible, bool ignored, bool restart);

    bool isVisible() const { return _visible != 0; }
    // The fade's current value, or the value of the flag without a fade.
    double currentValue() const;
    double hiddenValue() const { return _hidden; }
    double shownValue() const { return _shown; }
    void setHiddenValue(double value) { _hidden = value; }
    void setShownValue(double value) { _shown = value; }

private:
    double _hidden = 0.0;
    double _shown = 1.0;
    uint8_t _visible = 0;
};

// Holds an overlay's map coordinate and moves it, jumping or animated.
class MapViewEntryMoveAnimation : public MapViewEntryAnimation {
public:
    MapViewEntryMoveAnimation();

    // current = from + (to - from) * the animation's value.
    bool update(MapViewEntry* entry) override;
    CoordPoint currentCoordinate() const { return _current; }
    // Jumps (in wcong); a fade in progress is set to its end.
    void setCoordinate(const CoordPoint& point);
    // Animated when there is an animation, else a jump.
    void moveTo(MapViewEntry* entry, const CoordPoint& point);

    CoordPoint fromCoordinate() const { return _from; }
    CoordPoint toCoordinate() const { return _to; }

private:
    CoordPoint _current;
    CoordPoint _from;
    CoordPoint _to;
};
