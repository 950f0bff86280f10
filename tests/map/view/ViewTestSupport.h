// A map view manager on the virtual clock with recording stand-ins for the drawer, the tile side, the
// scroller and the info windows, and a small touch script.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/core/AnimationRenderer.h"
#include "foundation/core/NotificationCenter.h"
#include "foundation/loop/DrawLoop.h"
#include "handset_fixture.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewUiEvent.h"
#include "map/camera/MapViewUiModel.h"
#include "map/camera/ViewConfiguration.h"
#include "map/camera/ViewConversions.h"
#include "map/camera/ZoomMath.h"
#include "map/entry/MapViewEntryManager.h"
#include "map/view/MapViewManager.h"
#include "map/view/MapViewParts.h"
#include "map/view/MapViewRedrawFlags.h"
#include "platform/kernel.h"

struct TileCall {
    std::string kind; // "update", "keep" or "cached"
    float scale = 0;
    CoordPoint centre;
    bool hasReference = false;
    float referenceScale = 0;
};

struct FakeTiles : MapTileRefresher {
    void updateTiles(const MapViewpoint* v, const MapViewpoint* reference, bool keep) override {
        record(keep ? "keep" : "update", v, reference);
    }
    void refreshWithCommand(const MapViewpoint* v, const MapViewpoint* reference) override {
        record("cached", v, reference);
    }
    // One range per 1000 map units.
    TileRange computeVisibleTileRange(const MapViewpoint* v) override {
        TileRange r;
        r.firstColumn = static_cast<int32_t>(std::floor(v->getCenter().x / 1000));
        r.firstRow = static_cast<int32_t>(std::floor(v->getCenter().y / 1000));
        r.endColumn = r.firstColumn + 1;
        r.endRow = r.firstRow + 1;
        return r;
    }
    void tileLayerBeforeDraw() override { ++beforeDraws; }
    void clearTiles() override { ++clears; }
    void record(const char* kind, const MapViewpoint* v, const MapViewpoint* reference) {
        TileCall c;
        c.kind = kind;
        c.scale = v->getScale();
        c.centre = v->getCenter();
        c.hasReference = reference != nullptr;
        c.referenceScale = reference ? reference->getScale() : 0;
        calls.push_back(c);
    }
    int count(const std::string& kind) const {
        int n = 0;
        for (const TileCall& c : calls) {
            n += c.kind == kind;
        }
        return n;
    }
    std::vector<TileCall> calls;
    int beforeDraws = 0;
    int clears = 0;
};

struct FakeRenderer : AnimationRenderer {
    void apply(AnimationTransformList*) override {}
    void applyTilted(AnimationTransformList*) override {}
};

struct FakeDrawer : MapFrameDrawer {
    void onViewSizeChanged(float w, float h) override {
        if (sizes.empty()) {
            glInitsAtFirstSize = glInits;
        }
        sizes.push_back(FloatPair(w, h));
        MapViewEntryManager::instance()->layoutAll();
        MapCamera::instance()->constrainTarget();
    }
    void initGlState() override { ++glInits; }
    void clearScreen() override { ++clears; }
    void drawFrame() override { ++frames; }
    AnimationRenderer* createAnimationRenderer() override {
        renderer = new FakeRenderer();
        return renderer;
    }
    std::vector<FloatPair> sizes;
    int glInits = 0, clears = 0, frames = 0;
    int glInitsAtFirstSize = -1; // the renderer needs its GL state before it can take a size
    AnimationRenderer* renderer = nullptr;
};

struct FakeScroller : MapEntryScroller {
    void scrollRectIntoView(const Rect& frame) override { frames.push_back(frame); }
    std::vector<Rect> frames;
};

struct FakeInfoWindows : MapInfoWindowControl {
    void hideInfoWindow() override { calls.push_back("hideInfo"); }
    void hidePanoramaInfoWindow() override { calls.push_back("hidePanorama"); }
    void hideLocationMarker() override { calls.push_back("hideMarker"); }
    void showInfoWindowFor(BaseObject* source) override { calls.push_back(source ? "show" : "show-null"); }
    std::vector<std::string> calls;
};

struct RecordingListener : MapViewManagerListener {
    void onFrameDrawn() override { ++framesDrawn; }
    void onBeforeFrame() override {
        ++beforeFrames;
        if (busyHook) {
            MapViewRedrawFlags::instance()->setBusy(*busyHook);
        }
    }
    void onTap(MapViewUiEvent*) override { ++taps; }
    void onDoubleTap(MapViewUiEvent*) override { ++doubleTaps; }
    void onLongPress() override { ++longPresses; }
    void onMapMoved(const Coordinate& v) override { moves.push_back(v); }
    int framesDrawn = 0, beforeFrames = 0, taps = 0, doubleTaps = 0, longPresses = 0;
    std::vector<Coordinate> moves;
    const bool* busyHook = nullptr;
};

struct CountingNotifications : NotificationListener {
    void onNotification(int32_t id, Notification*) override { ++counts[id]; }
    int counts[64] = {};
};

// A two-finger event, which the platform's own class never reports.
class PinchEvent : public MapViewUiEvent {
public:
    PinchEvent(int32_t x, int32_t y, double pinch)
        : MapViewUiEvent(x, y, Coordinate(x, y, 1)), _pinch(pinch) {}
    int32_t touchCount() const override { return 2; }
    double pinchDelta() const override { return _pinch; }

private:
    double _pinch;
};

class MapViewTest : public testsupport::HandsetTest {
protected:
    MapViewTest() : HandsetTest(100000) {}

    void SetUp() override {
        mapViewParts.frameDrawer.set(&drawer);
        mapViewParts.tileRefresher.set(&tiles);
        mapViewParts.entryScroller.set(&scroller);
        mapViewParts.infoWindowControl.set(&infoWindows);
        entries = MapViewEntryManager::instance();
        if (!entries->isInitialized()) {
            entries->init();
        }
        resetWorld();
        manager->init(479.5f, 800);
        listener = new RecordingListener();
        manager->addFrameListener(listener);
        notifications = new CountingNotifications();
        NotificationCenter::getInstance()->addListener(notifications, kNotificationMapMoved);
        NotificationCenter::getInstance()->addListener(notifications, kNotificationMapLongPress);
    }
    void TearDown() override {
        NotificationCenter::getInstance()->removeListener(notifications);
        notifications->release();
        listener->release();
        resetWorld();
        mapViewParts.clear();
    }
    void resetWorld() {
        manager = MapViewManager::getInstance();
        manager->resetForTest();
        entries->_removeAllViews();
        ViewConfiguration::instance()->setSize(480, 800);
        camera = MapCamera::instance();
        camera->resetToDefaults();
        MapViewUiModel::instance()->clearTap();
        MapViewUiModel::instance()->reset();
        MapViewRedrawFlags::instance()->setBusy(false);
        MapViewRedrawFlags::instance()->clear();
        tiles.calls.clear();
        lastX = lastY = 0;
    }
    // Frames every 16 ms (the before-draw step runs each time) for the given milliseconds.
    void wait(int ms) {
        while (ms > 0) {
            int step = ms < 16 ? ms : 16;
            platform::advanceVirtualClock(static_cast<uint64_t>(step));
            manager->onBeforeDraw();
            ms -= step;
        }
    }
    void down(int x, int y) { send('d', x, y); }
    void move(int x, int y) { send('m', x, y); }
    void up(int x, int y) { send('u', x, y); }
    void send(char what, int x, int y) {
        MapViewUiEvent* e =
            new MapViewUiEvent(x, y, what == 'd' ? Coordinate(x, y, 1) : Coordinate(lastX, lastY, 1));
        if (what == 'd') {
            manager->touchBegan(e);
        } else if (what == 'm') {
            manager->touchMoved(e);
        } else {
            manager->touchEnded(e);
        }
        e->release();
        lastX = x;
        lastY = y;
    }
    // "d X Y", "m X Y", "u X Y", "w MS", separated by ';'.
    void run(const std::string& script) {
        std::stringstream lines(script);
        std::string line;
        while (std::getline(lines, line, ';')) {
            std::stringstream words(line);
            char what = 0;
            int a = 0, b = 0;
            words >> what >> a;
            if (what == 'w') {
                wait(a);
                continue;
            }
            words >> b;
            send(what, a, b);
        }
    }
    // Sets both viewpoints to a scale and lets the camera rest there.
    void showScale(float scale) {
        camera->target()->setScale(scale);
        camera->displayed()->setScale(scale);
        camera->markChanged(kCameraModeDirect);
        camera->step(camera->displayed());
    }

    FakeDrawer drawer;
    FakeTiles tiles;
    FakeScroller scroller;
    FakeInfoWindows infoWindows;
    MapViewManager* manager = nullptr;
    MapViewEntryManager* entries = nullptr;
    MapCamera* camera = nullptr;
    RecordingListener* listener = nullptr;
    CountingNotifications* notifications = nullptr;
    int lastX = 0, lastY = 0;
};
