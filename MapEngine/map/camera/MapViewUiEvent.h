// One touch event as the platform reports it: window coordinates and a time stamp.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "foundation/geo/Geometry.h"

class MapViewUiEvent : public BaseObject {
    KIVO_RUNTIME_INFO(MapViewUiEvent)

public:
    // Window position (system 1) and the position of the previous event of the same gesture; the time
    // stamp is the clock at construction.
    MapViewUiEvent(int32_t x, int32_t y, const Coordinate& previous);

    virtual double getTime() const { return _time; }
    // This event class reports one touch and no pinch; the two-touch rules need a class that answers
    // otherwise.
    virtual int32_t touchCount() const { return 1; }
    virtual Coordinate getPosition() const { return _position; }
    // Position minus previous position (system 1).
    virtual Coordinate delta() const;
    virtual double pinchDelta() const { return 0; }

    // Moves the stamp 0.015 s into the past; the platform calls it when its previous event was less than
    // 0.015 s ago.
    void adjustTimestamp() { _time -= 0.015; }
    Coordinate getPreviousPosition() const { return _previous; }

protected:
    ~MapViewUiEvent() override = default;

private:
    Coordinate _position;
    Coordinate _previous;
    double _time;
};
