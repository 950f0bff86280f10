#include "ViewTestSupport.h"

#include "EntryTestSupport.h"

namespace {

TEST_F(MapViewTest, InitSizesTheViewAndInstallsTheRenderer) {
    EXPECT_TRUE(manager->isInitialized());
    ASSERT_EQ(drawer.sizes.size(), 1u);
    EXPECT_EQ(drawer.sizes[0].first, 480.0f); // rounded up
    EXPECT_EQ(ViewConfiguration::instance()->width(), 480.0f);
    EXPECT_EQ(drawer.glInits, 1);
    EXPECT_EQ(drawer.glInitsAtFirstSize, 1);
    EXPECT_EQ(drawer.clears, 1);
    EXPECT_EQ(animationRenderer(), drawer.renderer);

    // A view larger than the map at the lowest scale raises the lower scale limit.
    camera->setLevel(11);
    manager->resizeView(3999.2f, 8000);
    EXPECT_EQ(ViewConfiguration::instance()->width(), 4000.0f);
    EXPECT_FLOAT_EQ(camera->target()->getScale(), static_cast<float>(8000 * 1.25 / (2804051.0 + 150000)));
}

TEST_F(MapViewTest, FrameStepsRunOnlyWhenInitialisedAndNotBusy) {
    EXPECT_TRUE(manager->onBeforeDraw());
    EXPECT_TRUE(manager->draw());
    EXPECT_EQ(drawer.frames, 1);
    EXPECT_EQ(listener->framesDrawn, 1);
    EXPECT_EQ(tiles.beforeDraws, 1);
    MapViewRedrawFlags::instance()->setBusy(true);
    EXPECT_FALSE(manager->onBeforeDraw());
    EXPECT_FALSE(manager->draw());
    EXPECT_EQ(listener->beforeFrames, 2); // the listeners still hear of every frame
    EXPECT_TRUE(seam::drawLoopParts.busy.get() == nullptr ||
                seam::drawLoopParts.busy.get() == MapViewRedrawFlags::instance());
    MapViewRedrawFlags::instance()->setBusy(false);
    manager->resetForTest();
    EXPECT_FALSE(manager->onBeforeDraw());
    EXPECT_FALSE(manager->draw());
}

// The gesture rules as scripts: what each sequence of touches yields.
TEST_F(MapViewTest, GestureThresholds) {
    struct Row {
        const char* name;
        const char* script;
        int taps, doubleTaps, longPresses, moves;
    } rows[] = {
        {"tap: 9 px after 0.4 s", "d 100 100; w 400; u 109 100", 1, 0, 0, 0},
        {"10 px ends a drag, not a tap", "d 100 100; w 400; u 110 100", 0, 0, 0, 0},
        {"tap held 0.49 s", "d 100 100; w 490; u 100 100", 1, 0, 0, 0},
        {"held 0.51 s: no tap", "d 100 100; w 510; u 100 100", 0, 0, 0, 0},
        {"same stamp as the down: no tap", "d 100 100; u 100 100", 0, 0, 0, 0},
        {"double tap: 0.9 s and 39.7 px apart",
         "d 100 100; w 100; u 100 100; w 800; d 130 126; w 100; u 130 126", 1, 1, 0, 0},
        {"a third tap starts afresh",
         "d 100 100; w 100; u 100 100; w 800; d 130 126; w 100; u 130 126; w 50; d 130 126; w 50; u 130 126",
         2, 1, 0, 0},
        {"taps 1.01 s apart", "d 100 100; w 100; u 100 100; w 910; d 100 100; w 100; u 100 100", 2, 0, 0, 0},
        {"taps 40 px apart", "d 100 100; w 100; u 100 100; w 300; d 140 100; w 100; u 140 100", 2, 0, 0, 0},
        {"long press after 1.5 s", "d 100 100; w 1600; u 100 100", 0, 0, 1, 0},
        {"one long press however long", "d 100 100; w 4000; u 100 100", 0, 0, 1, 0},
        {"no long press 12 px away", "d 100 100; w 50; m 112 100; w 1600; u 112 100", 0, 0, 0, 1},
        {"long press 11 px away", "d 100 100; w 50; m 111 100; w 1600; u 111 100", 0, 0, 1, 1},
        {"long press at the window corner", "d 0 0; w 1600; u 0 0", 0, 0, 1, 0},
        {"drag", "d 100 100; w 16; m 120 100; w 16; m 140 100; w 16; u 140 100", 0, 0, 0, 2},
    };
    for (const Row& row : rows) {
        resetWorld();
        manager->init(480, 800);
        listener->release();
        listener = new RecordingListener();
        manager->addFrameListener(listener);
        int moved = notifications->counts[kNotificationMapMoved];
        int pressed = notifications->counts[kNotificationMapLongPress];
        run(row.script);
        EXPECT_EQ(listener->taps, row.taps) << row.name;
        EXPECT_EQ(listener->doubleTaps, row.doubleTaps) << row.name;
        EXPECT_EQ(listener->longPresses, row.longPresses) << row.name;
        EXPECT_EQ(static_cast<int>(listener->moves.size()), row.moves) << row.name;
        EXPECT_EQ(notifications->counts[kNotificationMapMoved] - moved, row.moves) << row.name;
        EXPECT_EQ(notifications->counts[kNotificationMapLongPress] - pressed, row.longPresses) << row.name;
        EXPECT_TRUE(MapViewUiModel::instance()->isGestureState(kGestureIdle)) << row.name;
        EXPECT_EQ(DrawLoop::getInstance()->loopState(), 0) << row.name;
    }
}

TEST_F(MapViewTest, PanMovesTheTargetByTheFingerAtTheDisplayedScale) {
    float s = scaleForLevel(2.3);
    showScale(s);
    CoordPoint start = camera->target()->getCenter();
    run("d 240 400; w 16; m 250 380");
    ASSERT_EQ(listener->moves.size(), 1u);
    EXPECT_EQ(listener->moves[0].x, 10.0f);
    EXPECT_EQ(listener->moves[0].y, 20.0f); // view space: y up
    CoordPoint t = camera->target()->getCenter();
    EXPECT_EQ(t.x, static_cast<float>(static_cast<double>(start.x) - static_cast<float>(10 * 1.25 / s)));
    EXPECT_EQ(t.y, static_cast<float>(static_cast<double>(start.y) - static_cast<float>(20 * 1.25 / s)));
    EXPECT_TRUE(MapViewUiModel::instance()->isGestureState(kGestureDragging));
    EXPECT_EQ(DrawLoop::getInstance()->loopState(), 1);
    wait(16);
    EXPECT_EQ(camera->displayed()->getCenter().x, t.x); // shown in the very next frame
    // The point grabbed at the touch down is under the finger again.
    CoordPoint grabbed = screenToMap(Coordinate(240, 400, 1), manager->touchDownViewpoint());
    Coordinate now = mapToScreen(grabbed, camera->displayed());
    EXPECT_NEAR(now.x, 250, 1e-3);
    EXPECT_NEAR(now.y, 800 - 380, 1e-3);
    up(250, 380);
}

TEST_F(MapViewTest, FlingStartsAtTheDragEndDecaysAndStops) {
    showScale(0.5f);
    run("d 240 400; w 16; m 250 400; w 16; m 262 400; w 16; u 262 400");
    // The last move: 12 px in 0.016 s at scale 0.5 = 30 units / 0.016 s, against the finger.
    EXPECT_NEAR(camera->flingVelocityX(), -12 * 1.25 / 0.5 / 0.016, 1e-2);
    EXPECT_EQ(camera->flingVelocityY(), 0.0f);
    ASSERT_FALSE(tiles.calls.empty());
    EXPECT_EQ(tiles.calls.back().kind, "keep");
    float atRelease = camera->target()->getCenter().x;
    int frames = 0;
    while (camera->flingVelocityX() != 0 && frames < 500) {
        wait(16);
        ++frames;
    }
    EXPECT_LT(frames, 100);
    EXPECT_LT(camera->target()->getCenter().x, atRelease - 150); // about v / 10 = 187.5 units further
    EXPECT_GT(camera->target()->getCenter().x, atRelease - 220);
    // A new touch stops a fling at once.
    run("d 240 400; w 16; m 260 400; w 16; u 260 400; w 16; d 240 400");
    EXPECT_EQ(camera->flingVelocityX(), 0.0f);
    up(240, 400);
}

TEST_F(MapViewTest, DoubleTapZoomsOneLevelAboutThePoint) {
    manager->startTileRefresh();
    showScale(0.3f);
    run("d 300 500; w 50; u 300 500; w 200; d 300 500; w 50");
    CoordPoint tapped = screenToMap(Coordinate(300, 500, 1), camera->displayed());
    tiles.calls.clear();
    up(300, 500);
    EXPECT_EQ(listener->doubleTaps, 1);
    EXPECT_EQ(camera->target()->getScale(), 0.5f);
    EXPECT_EQ(camera->target()->getCenter().x, tapped.x);
    EXPECT_EQ(camera->target()->getCenter().y, tapped.y);
    EXPECT_EQ(camera->mode(), kCameraModeAnimated);
    // Its own command still carries the reference before the zoom; later ones the touch-down view.
    ASSERT_EQ(tiles.calls.size(), 1u);
    EXPECT_EQ(tiles.calls[0].kind, "keep");
    EXPECT_EQ(tiles.calls[0].referenceScale, 1.0f);
    EXPECT_EQ(manager->previousViewpoint()->getScale(), 0.3f);
    manager->refreshTiles();
    EXPECT_EQ(tiles.calls.back().referenceScale, 0.3f);

    // At the upper limit a double tap keeps the limit.
    showScale(3.0f);
    run("w 1100; d 100 100; w 50; u 100 100; w 100; d 100 100; w 50; u 100 100");
    EXPECT_EQ(listener->doubleTaps, 2);
    EXPECT_EQ(camera->target()->getScale(), 3.0f);
}

TEST_F(MapViewTest, PinchScalesWithinTheLimits) {
    showScale(0.5f);
    MapViewUiEvent* d = new MapViewUiEvent(200, 300, Coordinate(200, 300, 1));
    manager->touchBegan(d);
    d->release();
    struct Step {
        double pinch;
        float expected;
    } steps[] = {{50, 0.6f}, {-100, 0.36f}, {-1000, 0.36f}, {NAN, 0.36f}, {100000, 3.0f}};
    for (const Step& step : steps) {
        platform::advanceVirtualClock(16);
        PinchEvent* p = new PinchEvent(200, 300, step.pinch);
        manager->touchMoved(p);
        p->release();
        EXPECT_FLOAT_EQ(camera->target()->getScale(), step.expected) << step.pinch;
        EXPECT_TRUE(MapViewUiModel::instance()->isGestureState(kGesturePinching));
        EXPECT_FALSE(MapViewUiModel::instance()->hasTouchPosition());
    }
    MapViewUiEvent* u = new MapViewUiEvent(200, 300, Coordinate(200, 300, 1));
    manager->touchEnded(u);
    u->release();
    EXPECT_EQ(manager->previousViewpoint()->getScale(), 0.5f); // the level changed: touch-down view kept
    EXPECT_EQ(listener->taps, 0);
}

TEST_F(MapViewTest, BusyDropsTouchesWithoutLeavingTheGestureStuck) {
    run("d 100 100; w 16; m 130 100");
    EXPECT_EQ(DrawLoop::getInstance()->loopState(), 1);
    MapViewRedrawFlags::instance()->setBusy(true);
    CoordPoint before = camera->target()->getCenter();
    run("m 160 100");
    EXPECT_EQ(camera->target()->getCenter().x, before.x); // dropped
    up(160, 100);
    EXPECT_TRUE(MapViewUiModel::instance()->isGestureState(kGestureIdle));
    EXPECT_EQ(DrawLoop::getInstance()->loopState(), 0);
    EXPECT_EQ(listener->taps, 0);
    MapViewRedrawFlags::instance()->setBusy(false);

    // Busy set by a frame listener mid-gesture: the end that will be dropped cannot pause the loop.
    bool busy = false;
    listener->busyHook = &busy;
    run("d 100 100; w 16; m 130 100");
    busy = true;
    wait(16);
    EXPECT_EQ(DrawLoop::getInstance()->loopState(), 0);
    busy = false;
    wait(16);
    listener->busyHook = nullptr;
    // A new touch works as ever.
    run("d 100 100; w 100; u 100 100");
    EXPECT_EQ(listener->taps, 1);
}

TEST_F(MapViewTest, EntriesTakeTouchesBeforeTheMap) {
    TestEntry* marker = new TestEntry(80, 680, 40, 40); // view coordinates; window y 80..120
    marker->setVisible(true);
    entries->registerEntry(marker);
    CoordPoint before = camera->target()->getCenter();
    run("d 100 100; w 16; m 140 100; w 16; m 300 300; w 16; u 300 300");
    EXPECT_EQ(camera->target()->getCenter().x, before.x);
    EXPECT_TRUE(listener->moves.empty());
    EXPECT_EQ(marker->taps, 0);

    // A tap on the entry is the entry's; the map tap that follows does not pair with it.
    run("w 100; d 100 100; w 50; u 100 100");
    EXPECT_EQ(marker->taps, 1);
    EXPECT_EQ(listener->taps, 0);
    run("w 100; d 110 110; w 50; u 110 110");
    EXPECT_EQ(marker->taps, 2);
    run("w 100; d 300 300; w 50; u 300 300; w 100; d 300 300; w 50; u 300 300");
    EXPECT_EQ(listener->taps, 1);
    EXPECT_EQ(listener->doubleTaps, 1);
    marker->release();
}

TEST_F(MapViewTest, ALongPressedEntryFollowsTheFingerAtFractionalLevels) {
    showScale(scaleForLevel(3.6));
    TestEntry* pin = new TestEntry(80, 680, 40, 40);
    pin->setVisible(true);
    pin->setSelectable(true);
    entries->registerEntry(pin);
    CoordPoint before = camera->target()->getCenter();
    run("d 100 100; w 1600");
    EXPECT_EQ(pin->longPresses, 1);
    EXPECT_EQ(listener->longPresses, 0); // the entry's, not the map's
    EXPECT_TRUE(pin->isSelected());
    run("m 130 90; w 16; m 170 60");
    EXPECT_EQ(pin->getDragOffset().x, 70.0f);
    EXPECT_EQ(pin->getDragOffset().y, 40.0f);
    EXPECT_EQ(camera->target()->getCenter().x, before.x);
    // The offset in map units at the displayed scale is exactly the finger's travel on the map.
    CoordPoint from = screenToMap(Coordinate(100, 100, 1), camera->displayed());
    CoordPoint to = screenToMap(Coordinate(170, 60, 1), camera->displayed());
    CoordPoint offset = pixelsToMapUnits(pin->getDragOffset(), camera->displayed()->getScale());
    EXPECT_NEAR(offset.x, static_cast<double>(to.x) - from.x, 0.13);
    EXPECT_NEAR(offset.y, static_cast<double>(to.y) - from.y, 0.13);
    pin->dragEndResult = 1;
    up(170, 60);
    EXPECT_EQ(pin->dragEnds, 1);
    EXPECT_EQ(pin->getDragOffset().x, 70.0f);
    pin->release();
}

TEST_F(MapViewTest, RefreshesFollowTheCamera) {
    manager->startTileRefresh();
    ASSERT_EQ(tiles.calls.size(), 1u);
    EXPECT_EQ(tiles.calls[0].kind, "update");
    EXPECT_TRUE(tiles.calls[0].hasReference);
    tiles.calls.clear();

    // A command moves the target; while the camera glides range changes reach the tiles from the cache,
    // and a requested redraw refreshes them for the target at once (a fit to search results asks for the
    // new view's tiles without waiting for the camera to rest).
    manager->setCenter(CoordPoint(520000, 1121571.875, kCoordSystemWcong));
    EXPECT_EQ(tiles.count("update"), 1);
    TestEntry* pending = new TestEntry(10, 20, 30, 40);
    manager->setPendingEntry(pending);
    requestMapRedraw();
    wait(16);
    EXPECT_TRUE(scroller.frames.empty());
    EXPECT_EQ(tiles.count("cached"), 0); // the full refresh stands for it in this step
    EXPECT_EQ(tiles.count("update"), 2);
    EXPECT_EQ(tiles.calls.back().kind, "update");
    EXPECT_EQ(tiles.calls.back().centre.x, 520000.0f); // the target, not the displayed view
    EXPECT_FALSE(MapViewRedrawFlags::instance()->isRedrawRequested());
    int frames = 0;
    while (camera->displayed()->getCenter().x != 520000.0f && frames < 500) {
        wait(16);
        ++frames;
    }
    EXPECT_GT(tiles.count("cached"), 3);
    EXPECT_EQ(tiles.count("update"), 2);
    wait(16); // at rest: the pending entry is scrolled into view
    ASSERT_EQ(scroller.frames.size(), 1u);
    EXPECT_EQ(scroller.frames[0].x(), 10.0f);
    EXPECT_EQ(manager->pendingEntry(), nullptr);
    requestMapRedraw(); // a redraw asked for at rest refreshes in the next step, once
    wait(16);
    EXPECT_EQ(tiles.count("update"), 3);
    wait(16);
    EXPECT_EQ(tiles.count("update"), 3);
    pending->release();

    // Bounds of the view.
    CoordBounds b = manager->displayedViewBounds();
    EXPECT_FLOAT_EQ(b.min.x, 520000.0f - 300);
    EXPECT_FLOAT_EQ(b.max.y, 1121571.875f + 500);
    EXPECT_EQ(manager->targetViewBounds().min.x, b.min.x);
}

TEST_F(MapViewTest, CommandFacade) {
    MapCommandFacade* facade = MapCommandFacade::instance();
    CoordPoint place(510000, 1120000, kCoordSystemWcong);
    showScale(scaleForLevel(1.9));
    camera->target()->setScale(0.5f);
    facade->focusOn(place);
    EXPECT_EQ(camera->target()->getScale(), 0.5f); // closer than level 2: the level stays
    EXPECT_EQ(camera->target()->getCenter().x, 510000.0f);
    showScale(0.25f);
    camera->target()->setScale(0.5f);
    facade->focusOn(place);
    EXPECT_EQ(camera->target()->getScale(), 0.25f); // level 2
    facade->moveToAtLevel(place, 5);
    EXPECT_EQ(camera->target()->getScale(), scaleForLevel(5));
    EXPECT_EQ(camera->mode(), kCameraModeAnimated);

    facade->hideAllInfo();
    facade->showInfoWindowFor(camera->target(), false);
    EXPECT_EQ(infoWindows.calls, (std::vector<std::string>{"hideMarker", "hideInfo", "hidePanorama",
                                                           "hideInfo", "hidePanorama", "show"}));
    facade->clearTiles();
    EXPECT_EQ(tiles.clears, 1);
}

// The done criterion: one scripted sequence, the camera exactly where the rules put it.
TEST_F(MapViewTest, ScriptedGestureSequenceMovesTheCameraExactly) {
    float s = scaleForLevel(1.5);
    showScale(s);
    double units = 1.25 / s;
    CoordPoint c0 = camera->target()->getCenter();
    auto moved = [](float from, double by) {
        return static_cast<float>(static_cast<double>(from) - static_cast<float>(by));
    };

    // Drag right 30 px and down 12 px in three moves.
    run("d 200 400; w 16; m 210 404; w 16; m 220 408; w 16; m 230 412");
    float x = c0.x, y = c0.y;
    for (int i = 0; i < 3; ++i) {
        x = moved(x, 10 * units);
        y = moved(y, -4 * units);
    }
    EXPECT_EQ(camera->target()->getCenter().x, x);
    EXPECT_EQ(camera->target()->getCenter().y, y);
    wait(16);
    EXPECT_EQ(camera->displayed()->getCenter().x, x);

    // Release: the fling takes the last move's speed, then glides 10 per second slower each frame.
    up(230, 412);
    float vx = static_cast<float>(-(10 * units) / 0.016), vy = static_cast<float>((4 * units) / 0.016);
    EXPECT_NEAR(camera->flingVelocityX(), vx, std::fabs(vx) * 1e-6);
    EXPECT_NEAR(camera->flingVelocityY(), vy, std::fabs(vy) * 1e-6);
    double fx = x, fy = y, fvx = vx, fvy = vy;
    for (int frame = 0; frame < 5; ++frame) {
        wait(16);
        fx += fvx * 0.016;
        fy += fvy * 0.016;
        fvx -= fvx * 0.16;
        fvy -= fvy * 0.16;
        EXPECT_NEAR(camera->target()->getCenter().x, fx, 0.25) << frame;
        EXPECT_NEAR(camera->target()->getCenter().y, fy, 0.25) << frame;
    }
    while (camera->flingVelocityX() != 0 || camera->flingVelocityY() != 0) {
        wait(16);
    }
    wait(32);

    // Double tap at (300, 200): one level in, about that point, reached exactly by the animation.
    CoordPoint here = camera->target()->getCenter();
    ASSERT_EQ(camera->displayed()->getCenter().x, here.x);
    CoordPoint aim = screenToMap(Coordinate(300, 200, 1), camera->displayed());
    run("d 300 200; w 50; u 300 200; w 100; d 300 200; w 50; u 300 200");
    EXPECT_EQ(camera->target()->getScale(), snapToLevel(s, 1.0));
    EXPECT_EQ(camera->target()->getScale(), 0.5f);
    EXPECT_EQ(camera->target()->getCenter().x, aim.x);
    EXPECT_EQ(camera->target()->getCenter().y, aim.y);
    wait(3000);
    EXPECT_EQ(camera->displayed()->getCenter().x, aim.x);
    EXPECT_EQ(camera->displayed()->getCenter().y, aim.y);
    EXPECT_EQ(camera->displayed()->getScale(), 0.5f);
}

} // namespace
