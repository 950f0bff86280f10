#include "map/entry/MapViewEntryAnimation.h"

#include "map/anim/Animation.h"
#include "map/entry/MapViewEntry.h"

// ---- MapViewEntryAnimation -----------------------------------------------------------------------------

void MapViewEntryAnimation::setAnimation(ValueAnimation* animation) {
    setRetained(_animation, animation);
}

MapViewEntryAnimation::~MapViewEntryAnimation() {
    releaseAndClear(_animation);
}

// ---- MapViewEntryVisibilityAnimation -------------------------------------------------------------------

bool MapViewEntryVisibilityAnimation::update(MapViewEntry* entry) {
    if (!_animation) {
        return false;
    }
    double current = _animation->current();
    bool previous = _visible != 0;
    bool visible = _hidden < _shown ? current > _hidden : current < _hidden;
    _visible = visible ? 1 : 0;
    if (visible != previous && entry) {
        entry->onVisibilityChanged(previous, visible);
    }
    return true;
}

void MapViewEntryVisibilityAnimation::setVisibleImmediately(bool visible) {
    _visible = visible ? 1 : 0;
    if (_animation) {
        double value = visible ? _shown : _hidden;
        _animation->setFrom(value);
        _animation->setTo(value);
        _animation->setCurrent(value);
    }
}

void MapViewEntryVisibilityAnimation::setVisibleAnimated(MapViewEntry* entry, bool visible, bool ignored,
                                                         bool restart) {
    if (!_animation) {
        _visible = visible ? 1 : 0;
        return;
    }
    _animation->setFrom(visible ? _hidden : _shown);
    _animation->setTo(visible ? _shown : _hidden);
    if (restart) {
        _animation->reset();
    }
    _animation->start();
    if (entry) {
        entry->setAnimation(_animation);
    }
}

double MapViewEntryVisibilityAnimation::currentValue() const {
    if (_animation) {
        return _animation->current();
    }
    return _visible ? _shown : _hidden;
}

// ---- MapViewEntryMoveAnimation -------------------------------------------------------------------------

MapViewEntryMoveAnimation::MapViewEntryMoveAnimation()
    : _current(CoordPoint::invalid(kCoordSystemWcong)), _from(CoordPoint::invalid(kCoordSystemWcong)),
      _to(CoordPoint::invalid(kCoordSystemWcong)) {}

bool MapViewEntryMoveAnimation::update(MapViewEntry* entry) {
    if (!_animation) {
        return false;
    }
    float e = static_cast<float>(_animation->current());
    _current.x = _from.x + (_to.x - _from.x) * e;
    _current.y = _from.y + (_to.y - _from.y) * e;
    return true;
}

void MapViewEntryMoveAnimation::setCoordinate(const CoordPoint& point) {
    CoordPoint p = point.toWcong();
    _current = _from = _to = p;
    if (_animation) {
        _animation->setFrom(1.0);
        _animation->setTo(1.0);
        _animation->setCurrent(1.0);
    }
}

void MapViewEntryMoveAnimation::moveTo(MapViewEntry* entry, const CoordPoint& point) {
    _from = _current;
    CoordPoint p = point.toWcong();
    if (!_animation) {
        _current = _from = _to = p;
        return;
    }
    if (entry) {
        entry->setAnimation(_animation);
    }
    _to = p;
    _animation->setFrom(0);
    _animation->setTo(1);
    _animation->setCurrent(0);
    // Played from its beginning: an animation left finished by the previous move would otherwise hold
    // the overlay where that move started.
    _animation->reset();
    _animation->start();
}
