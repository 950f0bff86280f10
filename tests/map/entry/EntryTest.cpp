#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "EntryTestSupport.h"
#include "foundation/core/AutoreleasePool.h"
#include "handset_fixture.h"
#include "map/anim/Animation.h"
#include "map/anim/AnimationPresets.h"
#include "map/anim/Easing.h"
#include "map/camera/MapCamera.h"
#include "map/camera/ViewConfiguration.h"
#include "map/entry/EntryStateImages.h"
#include "map/entry/MapViewEntryAnimation.h"
#include "map/entry/MapViewEntryManager.h"
#include "platform/console.h"
#include "platform/kernel.h"

namespace {

class EntryManagerTest : public testsupport::HandsetTest {
protected:
    EntryManagerTest() : HandsetTest(100000) {}

    void SetUp() override {
        ViewConfiguration::instance()->setSize(480, 800);
        manager = MapViewEntryManager::instance();
        if (!manager->isInitialized()) {
            manager->init();
        }
    }
    void TearDown() override {
        manager->_removeAllViews();
        for (TestEntry* e : owned) {
            e->release();
        }
    }
    // A visible entry owned by the test (released in TearDown).
    TestEntry* make(float x, float y, float w, float h, int32_t kind = kEntryKindOverlay) {
        TestEntry* e = new TestEntry(x, y, w, h, kind, &log);
        e->setVisible(true);
        owned.push_back(e);
        return e;
    }
    std::vector<int32_t> drawIds() const {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < manager->entryCount(); ++i) {
            ids.push_back(manager->entryAt(i)->getId());
        }
        return ids;
    }

    MapViewEntryManager* manager = nullptr;
    std::vector<TestEntry*> owned;
    std::vector<std::string> log;
};

TEST_F(EntryManagerTest, SecondInitIsRefused) {
    platform::beginConsoleCapture();
    manager->init();
    std::string out = platform::endConsoleCapture();
    EXPECT_NE(out.find("ERROR:MapViewEntryManager : already initialized"), std::string::npos) << out;
}

TEST_F(EntryManagerTest, RegistrationCountsAndIdsThatAreNeverReused) {
    std::vector<TestEntry*> e;
    for (int i = 0; i < 5; ++i) {
        e.push_back(make(0, 0, 10, 10));
        manager->registerEntry(e.back());
    }
    int32_t first = e[0]->getId();
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(e[i]->getId(), first + i);
    }
    EXPECT_GE(first, 1001);
    EXPECT_EQ(e[0]->retainCount(), 2);

    // Registered twice: one id, one place, leaves after two unregistrations.
    manager->registerEntry(e[2]);
    EXPECT_EQ(e[2]->registrationCount(), 2);
    EXPECT_EQ(manager->entryCount(), 5);
    manager->unregisterEntry(e[2]->getId());
    EXPECT_EQ(manager->entryCount(), 5);
    manager->unregisterEntry(e[2]->getId());
    EXPECT_EQ(manager->entryCount(), 4);
    EXPECT_EQ(manager->entryForId(e[2]->getId()), nullptr);
    EXPECT_EQ(e[2]->retainCount(), 1);

    // The highest id removed: the next entry still gets a new one, so a holder keeping the old id
    // can never unregister the newcomer.
    int32_t last = e[4]->getId();
    manager->unregisterEntry(last);
    TestEntry* next = make(0, 0, 10, 10);
    manager->registerEntry(next);
    EXPECT_EQ(next->getId(), last + 1);
    manager->unregisterEntry(last); // stale id
    EXPECT_EQ(manager->entryForId(next->getId()), next);
    manager->unregisterEntry(999999); // unknown id
    EXPECT_EQ(manager->entryCount(), 4);
    manager->registerEntry(nullptr);
    EXPECT_EQ(manager->entryCount(), 4);
}

TEST_F(EntryManagerTest, InconsistentCountsAreLoggedAndRepaired) {
    TestEntry* a = make(0, 0, 10, 10);
    manager->registerEntry(a);
    a->setRegistrationCount(0);
    platform::beginConsoleCapture();
    manager->unregisterEntry(a->getId());
    std::string out = platform::endConsoleCapture();
    EXPECT_NE(out.find("ERROR:not registered entry : " + std::to_string(a->getId())), std::string::npos)
        << out;
    EXPECT_EQ(manager->entryCount(), 0);

    TestEntry* b = make(0, 0, 10, 10);
    manager->registerEntry(b);
    manager->registerEntry(b);
    platform::beginConsoleCapture();
    manager->_removeAllViews();
    out = platform::endConsoleCapture();
    EXPECT_NE(out.find("WARN :a registered view entry still exists after _removeAllViews: " +
                       std::to_string(b->getId())),
              std::string::npos)
        << out;
    EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(manager->entryCount(), 0);
}

TEST_F(EntryManagerTest, DrawOrderIsTotalAndPutsSouthernMarkersOnTop) {
    TestEntry* control = make(0, 0, 10, 10, kEntryKindControl);
    control->setZOrder(5.0f);
    control->setHittable(false);
    TestEntry* north = make(0, 0, 10, 10);
    north->setZOrder(1.0f);
    north->setMapY(2000);
    TestEntry* south = make(0, 0, 10, 10);
    south->setZOrder(1.0f);
    south->setMapY(1000);
    manager->registerEntry(control);
    manager->registerEntry(south);
    manager->registerEntry(north);
    EXPECT_EQ(drawIds(), (std::vector<int32_t>{north->getId(), south->getId(), control->getId()}));
    // The southern marker, drawn on top, is also found first.
    EXPECT_EQ(manager->hitTest(Coordinate(5, 5, 1)), south);

    // The pattern that makes a cycle of the plain rules (overlay y 10, a group, overlay y 5, ids
    // descending) still sorts one way.
    TestEntry* c = make(0, 0, 1, 1);
    c->setZOrder(1.0f);
    c->setMapY(5);
    TestEntry* group = make(0, 0, 1, 1, kEntryKindOverlayGroup);
    group->setZOrder(1.0f);
    TestEntry* a = make(0, 0, 1, 1);
    a->setZOrder(1.0f);
    a->setMapY(10);
    std::vector<const MapViewEntry*> three = {c, group, a};
    for (const MapViewEntry* x : three) {
        for (const MapViewEntry* y : three) {
            if (x != y) {
                EXPECT_NE(MapViewEntryManager::drawOrderLess(x, y), MapViewEntryManager::drawOrderLess(y, x));
            }
        }
    }
}

TEST_F(EntryManagerTest, DrawOrderIsAStrictWeakOrderingOverMixedEntries) {
    std::mt19937 random(7);
    std::vector<TestEntry*> entries;
    const int32_t kinds[] = {kEntryKindOverlay, kEntryKindOverlayGroup, kEntryKindControl};
    for (int i = 0; i < 60; ++i) {
        TestEntry* e = make(0, 0, 1, 1, kinds[random() % 3]);
        e->setZOrder(static_cast<float>(random() % 2));
        if (random() % 3) {
            e->setMapY(static_cast<float>(random() % 4));
        }
        if (i == 5) {
            e->setMapY(NAN);
        }
        if (i == 6) {
            e->setZOrder(NAN);
        }
        e->setId(5000 + i);
        entries.push_back(e);
    }
    auto less = MapViewEntryManager::drawOrderLess;
    for (MapViewEntry* a : entries) {
        EXPECT_FALSE(less(a, a));
        for (MapViewEntry* b : entries) {
            if (less(a, b)) {
                EXPECT_FALSE(less(b, a));
            }
            for (MapViewEntry* c : entries) {
                if (less(a, b) && less(b, c)) {
                    ASSERT_TRUE(less(a, c));
                }
            }
        }
    }
    for (TestEntry* e : entries) {
        e->setId(0);
        manager->registerEntry(e);
    }
    EXPECT_EQ(manager->entryCount(), 60);
    for (int32_t i = 1; i < manager->entryCount(); ++i) {
        EXPECT_FALSE(less(manager->entryAt(i), manager->entryAt(i - 1)));
    }
}

TEST_F(EntryManagerTest, ThreePassesAndCulling) {
    TestEntry* a = make(10, 10, 20, 20);
    TestEntry* picked = make(10, 10, 20, 20);
    TestEntry* empty = make(0, 0, 0, 0);
    empty->setFrameEmpty(true);
    TestEntry* outside = make(600, 10, 20, 20);
    TestEntry* hidden = make(10, 10, 20, 20);
    hidden->setVisible(false);
    TestEntry* parent = make(0, 0, 1, 1, kEntryKindOverlayGroup);
    parent->setVisible(false);
    TestEntry* child = make(10, 10, 20, 20);
    child->setParent(parent);
    for (TestEntry* e : {picked, a, empty, outside, hidden, child}) {
        manager->registerEntry(e);
    }
    picked->setHighlighted(true);
    manager->draw(nullptr);
    std::string p = std::to_string(picked->getId()), x = std::to_string(a->getId()),
                m = std::to_string(empty->getId());
    EXPECT_EQ(log, (std::vector<std::string>{"under:" + p, "under:" + x, "under:" + m, "draw:" + x,
                                             "draw:" + m, "draw:" + p}));
    EXPECT_FALSE(child->isDisplayed());
    EXPECT_TRUE(child->isVisible());
}

TEST_F(EntryManagerTest, EntriesWhollyUnderOtherWindowsAreLeftOut) {
    // The view's bottom 52 rows lie under another window (view y counts from the bottom).
    TestEntry* under = make(10, 0, 100, 48);
    TestEntry* straddling = make(10, 40, 100, 48);
    TestEntry* above = make(10, 300, 20, 20);
    TestEntry* empty = make(0, 0, 0, 0);
    empty->setFrameEmpty(true);
    for (TestEntry* e : {under, straddling, above, empty}) {
        manager->registerEntry(e);
    }
    auto drawn = [&] {
        log.clear();
        manager->draw(nullptr);
        std::vector<std::string> ids;
        for (const std::string& line : log) {
            if (line.rfind("draw:", 0) == 0) {
                ids.push_back(line.substr(5));
            }
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    auto ids = [](std::initializer_list<TestEntry*> entries) {
        std::vector<std::string> out;
        for (TestEntry* e : entries) {
            out.push_back(std::to_string(e->getId()));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    struct Case {
        const char* what;
        bool narrowed;
        Rect area;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"no cover", false, Rect(), ids({under, straddling, above, empty})},
        {"the bottom covered", true, Rect(0, 52, 480, 748), ids({straddling, above, empty})},
        {"all covered", true, Rect(0, 0, 0, 0), ids({empty})},
    };
    for (const Case& c : cases) {
        ViewConfiguration::instance()->setShownAreaProbe([&c](Rect& area) {
            area = c.area;
            return c.narrowed;
        });
        EXPECT_EQ(drawn(), c.expected) << c.what;
    }
    ViewConfiguration::instance()->setShownAreaProbe(nullptr);
    EXPECT_EQ(drawn(), ids({under, straddling, above, empty})) << "probe gone";
}

TEST_F(EntryManagerTest, HitTestScoresMarginsAndLayers) {
    TestEntry* lower = make(100, 100, 40, 40);
    TestEntry* upper = make(145, 100, 40, 40);
    lower->setHitMargin(12);
    upper->setHitMargin(12);
    manager->registerEntry(lower);
    manager->registerEntry(upper);
    // Inside the lower entry, within the upper's margin: the positive score wins.
    EXPECT_EQ(manager->hitTest(Coordinate(138, 120, 1)), lower);
    // Only within margins: the closer edge wins.
    EXPECT_EQ(manager->hitTest(Coordinate(143.5f, 120, 1)), upper);
    EXPECT_EQ(manager->hitTest(Coordinate(141.5f, 120, 1)), lower);
    // Beyond every margin: nothing.
    EXPECT_EQ(manager->hitTest(Coordinate(100, 300, 1)), nullptr);

    // A higher integer layer with a positive score beats a better score below it.
    TestEntry* control = make(100, 100, 200, 200, kEntryKindControl);
    control->setZOrder(5.0f);
    manager->registerEntry(control);
    EXPECT_EQ(manager->hitTest(Coordinate(120, 120, 1)), control);
    control->setVisible(false);
    EXPECT_EQ(manager->hitTest(Coordinate(120, 120, 1)), lower);

    // Equal scores keep the upper entry.
    TestEntry* twin = make(100, 100, 40, 40);
    manager->registerEntry(twin);
    EXPECT_EQ(manager->hitTest(Coordinate(120, 120, 1)), twin);

    // A plain control never takes a touch.
    MapControl* plain = new MapControl();
    plain->setVisible(true);
    EXPECT_EQ(plain->hitScore(Coordinate(0, 0, 1)).score, 0.0f);
    plain->release();
}

TEST_F(EntryManagerTest, TouchThatSlidesOffNeitherTapsNorReleasesTheCapture) {
    TestEntry* marker = make(100, 100, 40, 40);
    manager->registerEntry(marker);
    EXPECT_TRUE(manager->touchBegan(Coordinate(120, 120, 1), nullptr));
    EXPECT_TRUE(manager->isCaptured());
    EXPECT_TRUE(marker->isHighlighted());
    EXPECT_EQ(marker->touchDowns, 1);
    EXPECT_GT(marker->touchTime(), 0);
    manager->touchMoved(Coordinate(300, 300, 1), Coordinate(180, 180, 1), nullptr);
    EXPECT_FALSE(marker->isHighlighted());
    EXPECT_TRUE(manager->isCaptured());
    EXPECT_FALSE(manager->hasTouchedEntry());
    EXPECT_FALSE(manager->touchEnded(Coordinate(300, 300, 1), nullptr));
    EXPECT_EQ(marker->taps, 0);
    EXPECT_FALSE(manager->isCaptured());

    // Sliding from one entry onto another moves the touch to it.
    TestEntry* other = make(200, 100, 40, 40);
    manager->registerEntry(other);
    manager->touchBegan(Coordinate(120, 120, 1), nullptr);
    manager->touchMoved(Coordinate(220, 120, 1), Coordinate(100, 0, 1), nullptr);
    EXPECT_FALSE(marker->isHighlighted());
    EXPECT_TRUE(other->isHighlighted());
    EXPECT_TRUE(manager->touchEnded(Coordinate(220, 120, 1), nullptr));
    EXPECT_EQ(other->taps, 1);
    EXPECT_FALSE(other->isHighlighted());
    EXPECT_FALSE(manager->touchBegan(Coordinate(400, 700, 1), nullptr));
    EXPECT_FALSE(manager->isCaptured());
}

TEST_F(EntryManagerTest, LongPressPicksUpAndTheDragSnapsBackUnlessTaken) {
    TestEntry* pin = make(100, 100, 40, 40);
    pin->setSelectable(true);
    manager->registerEntry(pin);
    for (int32_t result : {0, 1}) {
        pin->dragEndResult = result;
        pin->resetDragOffset();
        manager->touchBegan(Coordinate(120, 120, 1), nullptr);
        EXPECT_FALSE(pin->isHighlighted()); // a selectable entry is picked up, not highlighted
        manager->longPress(Coordinate(120, 120, 1), nullptr);
        EXPECT_TRUE(pin->isSelected());
        manager->touchMoved(Coordinate(130, 125, 1), Coordinate(10, 5, 1), nullptr);
        manager->touchMoved(Coordinate(133, 121, 1), Coordinate(3, -4, 1), nullptr);
        EXPECT_EQ(pin->getDragOffset().x, 13.0f);
        EXPECT_EQ(pin->getDragOffset().y, 1.0f);
        EXPECT_TRUE(manager->touchEnded(Coordinate(133, 121, 1), nullptr));
        EXPECT_EQ(pin->taps, 0);
        EXPECT_FALSE(pin->isSelected());
        EXPECT_EQ(pin->getDragOffset().x, result == 0 ? 0.0f : 13.0f) << result;
    }
    EXPECT_EQ(pin->dragEnds, 2);
    EXPECT_EQ(pin->longPresses, 2);

    // A touch handed over is dragged at once.
    TestEntry* walker = make(300, 300, 20, 20);
    walker->setSelectable(true);
    manager->registerEntry(walker);
    manager->touchBegan(Coordinate(120, 120, 1), nullptr);
    manager->takeTouch(walker);
    EXPECT_EQ(manager->touchedEntry(), walker);
    EXPECT_TRUE(walker->isSelected());
    manager->touchMoved(Coordinate(130, 120, 1), Coordinate(10, 0, 1), nullptr);
    EXPECT_EQ(walker->getDragOffset().x, 10.0f);
    manager->takeTouch(nullptr);
    TestEntry* plain = make(0, 0, 1, 1);
    manager->takeTouch(plain); // not selectable
    EXPECT_EQ(manager->touchedEntry(), walker);
    manager->touchEnded(Coordinate(130, 120, 1), nullptr);
}

TEST_F(EntryManagerTest, AnEntryRemovedByItsOwnTapHandlerStaysAliveUntilTheTouchIsDone) {
    TestEntry* e = new TestEntry(100, 100, 40, 40);
    e->setVisible(true);
    manager->registerEntry(e);
    e->release(); // the manager holds the only reference
    int destroyedBefore = TestEntry::destroyed;
    e->onTapHook = [this](TestEntry* self) { manager->unregisterEntry(self->getId()); };
    manager->touchBegan(Coordinate(120, 120, 1), nullptr);
    EXPECT_TRUE(manager->touchEnded(Coordinate(120, 120, 1), nullptr));
    EXPECT_EQ(TestEntry::destroyed, destroyedBefore + 1);
    EXPECT_FALSE(manager->hasTouchedEntry());
    EXPECT_EQ(manager->entryCount(), 0);

    // Unregistered mid-touch from elsewhere: the touch forgets it.
    TestEntry* f = new TestEntry(100, 100, 40, 40);
    f->setVisible(true);
    manager->registerEntry(f);
    f->release();
    manager->touchBegan(Coordinate(120, 120, 1), nullptr);
    manager->unregisterEntry(f->getId());
    EXPECT_EQ(TestEntry::destroyed, destroyedBefore + 2);
    EXPECT_FALSE(manager->hasTouchedEntry());
    manager->longPress(Coordinate(120, 120, 1), nullptr);
    EXPECT_FALSE(manager->touchEnded(Coordinate(120, 120, 1), nullptr));
}

TEST_F(EntryManagerTest, SearchOverlayHolderReplacesAndRegisters) {
    SearchOverlayHolder* holder = SearchOverlayHolder::instance();
    TestEntry* first = make(0, 0, 1, 1, kEntryKindOverlayGroup);
    TestEntry* second = make(0, 0, 1, 1, kEntryKindOverlayGroup);
    holder->setGroup(static_cast<seam::PlacedView*>(first));
    EXPECT_EQ(holder->group(), first);
    EXPECT_EQ(first->registrationCount(), 1);
    holder->setGroup(second);
    EXPECT_EQ(first->registrationCount(), 0);
    EXPECT_EQ(second->registrationCount(), 1);
    holder->setGroup(static_cast<MapViewEntry*>(nullptr));
    EXPECT_EQ(second->registrationCount(), 0);
}

// The holders of the map's views replace what their slot names in one way; they differ only in whether
// the slot keeps a reference of its own (1 more than the registration's) or not.
TEST_F(EntryManagerTest, ReplacingTheEntryOfASlotByEitherHold) {
    const struct {
        EntryHold hold;
        int32_t ownReferences;
    } cases[] = {{EntryHold::Own, 1}, {EntryHold::Registration, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ownReferences);
        TestEntry* first = make(0, 0, 1, 1);
        TestEntry* second = make(0, 0, 1, 1);
        MapViewEntry* slot = nullptr;
        manager->replaceRegistered(slot, static_cast<MapViewEntry*>(first), c.hold);
        EXPECT_EQ(slot, first);
        EXPECT_EQ(first->retainCount(), 2 + c.ownReferences); // the test's, the registration's, the slot's
        manager->replaceRegistered(slot, static_cast<MapViewEntry*>(first), c.hold); // the same: nothing
        EXPECT_EQ(first->registrationCount(), 1);

        manager->replaceRegistered(slot, static_cast<MapViewEntry*>(second), c.hold);
        EXPECT_EQ(slot, second);
        EXPECT_EQ(first->registrationCount(), 0);
        EXPECT_EQ(first->retainCount(), 1);
        EXPECT_EQ(manager->entryForId(second->getId()), second);

        // Every view gone with the map view: emptying the slot unregisters nothing more.
        manager->_removeAllViews();
        manager->replaceRegistered(slot, static_cast<MapViewEntry*>(nullptr), c.hold);
        EXPECT_EQ(slot, nullptr);
        EXPECT_EQ(second->retainCount(), 1);
    }
}

// ---- the entry itself ---------------------------------------------------------------------------------

class EntryTest : public testsupport::HandsetTest {
protected:
    EntryTest() : HandsetTest(100000) {}
};

TEST_F(EntryTest, SelectionVisibilityAndDescription) {
    AutoreleasePoolScope pool; // describe() answers an autoreleased string
    TestEntry* e = new TestEntry(0, 0, 10, 10);
    EXPECT_FALSE(e->isVisible()); // shown only when asked
    EXPECT_EQ(e->alpha(), 0.0);
    e->setSelected(true);
    EXPECT_FALSE(e->isSelected());
    e->setSelectable(true);
    e->setSelected(true);
    EXPECT_TRUE(e->isSelected());
    e->setVisible(true);
    EXPECT_EQ(e->alpha(), 1.0);
    e->hide();
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(e->getCameraView(), MapCamera::instance()->displayed());
    e->setName(BasicString::create(L"pin"));
    e->setId(1234);
    EXPECT_STREQ(e->describe()->c_str(), L"className='MapViewEntry', id=1234, name='pin'");
    e->release();

    MapControl* c = new MapControl();
    EXPECT_EQ(c->getZOrder(), 5.0f);
    EXPECT_TRUE(c->isControl());
    EXPECT_EQ(c->getScreenPosition().x, -1e8f);
    EXPECT_EQ(c->getSize().second, -1e8f);
    EXPECT_EQ(c->getMargin().first, -1e8f);
    EXPECT_EQ(c->getAlignment(), 12);
    c->setNeedsLayout(); // computeFrame answers the empty rectangle: nothing changes
    EXPECT_EQ(c->getScreenPosition().y, -1e8f);
    EXPECT_TRUE(c->frame().isEmpty());
    c->release();
}

TEST_F(EntryTest, RunningAnimationIsSteppedAndDroppedByFinishMode) {
    TestEntry* e = new TestEntry(0, 0, 10, 10);
    TimedValueAnimation* drop = new TimedValueAnimation();
    drop->setDuration(0.1);
    e->setAnimation(drop);
    EXPECT_GT(drop->startTime(), 0); // started by setAnimation
    EXPECT_EQ(drop->retainCount(), 2);
    e->setAnimation(drop); // the running one: nothing changes
    EXPECT_EQ(drop->retainCount(), 2);
    EXPECT_EQ(e->animationTransforms(), drop->transforms());
    platform::advanceVirtualClock(150);
    e->update(); // reaches the end
    EXPECT_EQ(e->getAnimation(), drop);
    e->update(); // finished, finish mode 1: dropped
    EXPECT_EQ(e->getAnimation(), nullptr);
    EXPECT_EQ(drop->retainCount(), 1);
    drop->release();

    SpringAnimation* kept = createScaleSpringFromTo(1.0, 1.0);
    e->setAnimation(kept);
    for (int i = 0; i < 5; ++i) {
        platform::advanceVirtualClock(16);
        e->update();
    }
    EXPECT_EQ(e->getAnimation(), kept);
    e->setAnimation(nullptr);
    EXPECT_EQ(kept->retainCount(), 1);
    kept->release();
    e->release();
}

struct CountingListener : MapViewEntryListener {
    void onEntryUpdated(MapViewEntry*) override { ++updated; }
    void onEntryTapped(MapViewEntry*) override { ++tapped; }
    int updated = 0;
    int tapped = 0;
};

TEST_F(EntryTest, FadeTurnsTheFlagOnAsSoonAsItLeavesHidden) {
    TestEntry* e = new TestEntry(0, 0, 10, 10);
    CountingListener* listener = new CountingListener();
    e->addListener(listener);
    e->addListener(nullptr);
    EXPECT_EQ(e->listenerCount(), 1);
    ApproachAnimation* fade = createApproachAnimation(1.0);
    e->getVisibilityAnimation()->setAnimation(fade);
    e->setVisible(false);
    e->setVisibleAnimated(true, true, true);
    EXPECT_EQ(e->getAnimation(), fade);
    EXPECT_EQ(fade->from(), 0.0);
    EXPECT_EQ(fade->to(), 1.0);
    EXPECT_FALSE(e->isVisible());
    platform::advanceVirtualClock(16);
    e->update();
    EXPECT_TRUE(e->isVisible());
    EXPECT_GT(e->alpha(), 0.0);
    EXPECT_LT(e->alpha(), 1.0);
    EXPECT_EQ(listener->updated, 1);
    e->onTap();
    EXPECT_EQ(listener->tapped, 1);
    fade->release();
    listener->release();
    e->release();
}

TEST_F(EntryTest, MoveAnimationJumpsOrGlides) {
    TestEntry* e = new TestEntry(0, 0, 10, 10);
    MapViewEntryMoveAnimation* mover = new MapViewEntryMoveAnimation();
    EXPECT_TRUE(mover->currentCoordinate().isInvalid());
    mover->moveTo(e, CoordPoint(100, 200, kCoordSystemWcong));
    EXPECT_EQ(mover->currentCoordinate().x, 100.0f); // no animation: a jump
    EXPECT_FALSE(mover->update(e));

    TimedValueAnimation* glide = new TimedValueAnimation();
    glide->setDuration(0.2);
    BezierInterpolator* linear = new BezierInterpolator(kEasingLinear);
    glide->setListener(linear);
    linear->release();
    mover->setAnimation(glide);
    for (float target : {300.0f, 500.0f}) {
        mover->moveTo(e, CoordPoint(target, 200, kCoordSystemWcong));
        for (int i = 0; i < 20; ++i) {
            platform::advanceVirtualClock(16);
            e->update();
            mover->update(e);
        }
        // Each move plays the glide from its start, so the second one arrives too.
        EXPECT_EQ(mover->currentCoordinate().x, target);
    }
    mover->setCoordinate(CoordPoint(7, 8, kCoordSystemWcong));
    EXPECT_EQ(mover->currentCoordinate().y, 8.0f);
    EXPECT_EQ(glide->current(), 1.0);
    e->setAnimation(nullptr);
    glide->release();
    mover->release();
    e->release();
}

struct Item : BaseObject {};

TEST(EntryStateImagesTest, RetainsAndChoosesTheButtonImage) {
    EntryStateImages<Item>* images = new EntryStateImages<Item>();
    Item* normal = new Item();
    Item* pressed = new Item();
    images->setFirst(normal);
    images->setThird(pressed);
    images->set(pressed, -1);
    images->set(pressed, 16);
    EXPECT_EQ(normal->retainCount(), 2);
    EXPECT_EQ(images->imageButtonImage(false, true, false), pressed);
    EXPECT_EQ(images->imageButtonImage(false, false, true), normal); // state 3 empty: the first image
    EXPECT_EQ(images->imageButtonImage(false, false, false), normal);
    delete images;
    EXPECT_EQ(normal->retainCount(), 1);
    normal->release();
    pressed->release();
}

} // namespace
