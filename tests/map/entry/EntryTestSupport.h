// Entries for the entry and map view tests: a rectangle in view coordinates that scores hits like the
// engine's boxes (positive inside, higher nearer the centre; negative within the hit margin).
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "map/entry/MapControl.h"
#include "map/entry/MapViewEntry.h"

class TestEntry : public MapViewEntry {
public:
    TestEntry(float x, float y, float w, float h, int32_t kind = kEntryKindOverlay,
              std::vector<std::string>* log = nullptr)
        : _rect(x, y, w, h), _kind(kind), _log(log) {}

    int32_t getEntryKind() const override { return _kind; }
    void draw(Graphics2D*) override { note("draw"); }
    void drawUnder(Graphics2D*) override { note("under"); }
    Coordinate getScreenPosition() const override { return Coordinate(_rect.x(), _rect.y(), 1); }
    FloatPair getSize() const override { return FloatPair(_rect.width(), _rect.height()); }
    Rect getFrame() override { return _frameEmpty ? Rect::emptyRect() : _rect; }
    CoordPoint drawOrderCoordinate() const override {
        return _hasCoordinate ? CoordPoint(0, _mapY, kCoordSystemWcong)
                              : CoordPoint::invalid(kCoordSystemWcong);
    }
    HitScore hitScore(const Coordinate& p) override {
        if (!_hittable) {
            return HitScore();
        }
        float dx = std::fabs(p.x - _rect.centerX()), dy = std::fabs(p.y - _rect.centerY());
        float hw = _rect.width() / 2, hh = _rect.height() / 2;
        if (dx <= hw && dy <= hh) {
            return {true, 1.0f - 0.5f * std::max(dx / hw, dy / hh)};
        }
        float ox = dx - hw, oy = dy - hh;
        float out = std::max(ox, oy);
        if (out <= hitMargin()) {
            return {true, -out / hitMargin()};
        }
        return HitScore();
    }
    int32_t onTouchDown() override {
        ++touchDowns;
        return 0;
    }
    int32_t onTap() override {
        ++taps;
        if (onTapHook) {
            onTapHook(this);
        }
        return MapViewEntry::onTap();
    }
    int32_t onLongPress() override {
        ++longPresses;
        return MapViewEntry::onLongPress();
    }
    int32_t onDragEnd() override {
        ++dragEnds;
        MapViewEntry::onDragEnd();
        return dragEndResult;
    }

    void setMapY(float y) {
        _hasCoordinate = true;
        _mapY = y;
    }
    void setHittable(bool hittable) { _hittable = hittable; }
    void setFrameEmpty(bool empty) { _frameEmpty = empty; }
    void setRect(const Rect& r) { _rect = r; }

    int taps = 0;
    int touchDowns = 0;
    int longPresses = 0;
    int dragEnds = 0;
    int32_t dragEndResult = 0;
    std::function<void(TestEntry*)> onTapHook;
    inline static int destroyed = 0;

protected:
    ~TestEntry() override { ++destroyed; }

private:
    void note(const char* pass) {
        if (_log) {
            _log->push_back(std::string(pass) + ":" + std::to_string(getId()));
        }
    }

    Rect _rect;
    int32_t _kind;
    std::vector<std::string>* _log;
    bool _hasCoordinate = false;
    float _mapY = 0;
    bool _hittable = true;
    bool _frameEmpty = false;
};
