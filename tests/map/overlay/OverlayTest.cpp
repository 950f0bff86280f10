// Markers on the map (position, state images, shadows and the selected one on top), overlay lists and
// groups, and the route group that keeps its start and end markers.
#include <cmath>

#include "MapRenderTestSupport.h"
#include "foundation/core/BasicString.h"
#include "map/anim/AnimationPresets.h"
#include "map/box/ImageBox.h"
#include "map/box/TextBox.h"
#include "map/box/UiStyle.h"
#include "map/overlay/MapOverlay.h"
#include "map/overlay/OverlayList.h"
#include "map/overlay/RouteOverlayGroup.h"

using gltest::captureConsole;
using gltest::rgbNear;

namespace {

// A filled square that answers bounds and scores like an image drawn from its lower-left corner.
class Swatch : public ColorBox {
public:
    static Swatch* create(int r, int g, int b, float side) {
        Swatch* s = new Swatch();
        s->setColor(makeColor(r / 255.0f, g / 255.0f, b / 255.0f, 1));
        s->setSize(FloatPair(side, side));
        autorelease(s);
        return s;
    }
    Rect computeBoundsOnMap(const FloatPair& p) override {
        return Rect(p.first, p.second, _size.first, _size.second);
    }
    HitScore hitScore(const FloatPair& p, const FloatPair& point, float extra) override {
        return rectHitScore(computeBoundsOnMap(p), point, extra);
    }
};

// A marker whose holder keeps it (the route's start and end markers).
class HeldMarker : public ImageMarker {
public:
    static HeldMarker* create() {
        HeldMarker* m = new HeldMarker();
        autorelease(m);
        return m;
    }
    bool isHeldOutsideGroup() const override { return true; }
};

ImageMarker* swatchMarker(const CoordPoint& at, Swatch* normal, Swatch* shadow = nullptr,
                          Swatch* selected = nullptr) {
    ImageMarker* m = ImageMarker::create();
    m->images().set(normal, kEntryImageNormal);
    m->images().set(shadow, kEntryImageShadow);
    m->images().set(selected, kEntryImageSelected);
    m->setCoordinate(at);
    m->alignAnchor();
    m->setVisible(true);
    return m;
}

} // namespace

class OverlayTest : public MapRenderTest {};

TEST_F(OverlayTest, AMarkersImageAnchorStandsOnItsCoordinate) {
    ImageMarker* marker = ImageMarker::create();
    marker->images().set(ImageBox::createForImageId(1200), kEntryImageNormal); // 46 x 66, anchor (13, 4)
    CoordPoint at = nearCentre(30, -20);
    marker->setCoordinate(at);
    marker->alignAnchor();
    marker->setVisible(true);
    MapViewEntryManager::instance()->registerEntry(marker);
    drawEntries(0, 0, 255);

    Coordinate s = screenOf(at);
    Coordinate p = marker->getScreenPosition();
    EXPECT_EQ(p.x, std::round(s.x));
    EXPECT_EQ(p.y, std::round(s.y));
    Rect frame = marker->frame();
    EXPECT_EQ(frame.x(), p.x - 13);
    EXPECT_EQ(frame.y(), p.y - 4);
    // Every drawn pixel lies inside the frame, and the frame is drawn on.
    int inked = 0, outside = 0;
    std::vector<uint8_t> f = frame.isEmpty() ? std::vector<uint8_t>() : this->frame();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* px = &f[(static_cast<size_t>(y) * kWidth + x) * 4];
            if (px[0] < 20 && px[1] < 20 && px[2] > 235) {
                continue;
            }
            ++inked;
            outside += !(x >= frame.x() && x < frame.x() + frame.width() && y >= frame.y() &&
                         y < frame.y() + frame.height());
        }
    }
    EXPECT_GT(inked, 500);
    EXPECT_EQ(outside, 0);

    // A camera move marks the marker for layout; the next frame finds it again on its coordinate.
    MapCamera::instance()->displayed()->setCenter(nearCentre(-40, 0));
    drawEntries(0, 0, 255);
    EXPECT_EQ(marker->getScreenPosition().x, p.x + 40);
}

TEST_F(OverlayTest, StateImageChoice) {
    Swatch* normal = Swatch::create(255, 0, 0, 10);
    Swatch* selected = Swatch::create(0, 255, 0, 10);
    Swatch* animating = Swatch::create(0, 0, 255, 10);
    ImageMarker* m = swatchMarker(centre(), normal, nullptr, selected);
    m->images().set(animating, kEntryImageAnimating);
    EXPECT_EQ(m->currentImage(), normal);
    m->setSelected(true); // not selectable: stays unselected
    EXPECT_EQ(m->currentImage(), normal);
    m->setSelectable(true);
    m->setSelected(true);
    EXPECT_EQ(m->currentImage(), selected);
    m->images().set(nullptr, kEntryImageSelected);
    EXPECT_EQ(m->currentImage(), normal); // missing image 2 falls back to image 0
    m->setSelected(false);
    m->setHighlighted(true);
    m->images().set(selected, kEntryImageSelected);
    EXPECT_EQ(m->currentImage(), selected);
    m->setHighlighted(false);
    Animation* running = new Animation();
    m->setAnimation(running);
    running->release();
    EXPECT_EQ(m->currentImage(), animating);
    EXPECT_EQ(m->content(), normal); // size, bounds and hits follow image 0 whatever the state
}

TEST_F(OverlayTest, ShadowsLieUnderEveryMarkerAndTheSelectedOneOnTop) {
    // Two markers side by side: the western one's shadow reaches under the eastern one's image, and the
    // eastern one's image reaches over the western one's.
    Swatch* shadow = Swatch::create(60, 60, 60, 40);
    ImageMarker* west = swatchMarker(nearCentre(-30, 0), Swatch::create(255, 0, 0, 30), shadow);
    ImageMarker* east = swatchMarker(nearCentre(0, 0), Swatch::create(0, 200, 0, 30), shadow,
                                     Swatch::create(255, 255, 0, 30));
    west->setSelectable(true);
    MapViewEntryManager::instance()->registerEntry(west);
    MapViewEntryManager::instance()->registerEntry(east);
    drawEntries();
    Coordinate e = east->getScreenPosition();
    // Where the western shadow (x -30..10 from the centre) meets the eastern image, the image shows.
    EXPECT_TRUE(rgbNear(pixel(static_cast<int>(e.x) + 5, static_cast<int>(e.y) + 5), 0, 200, 0));
    // The western image shows where nothing else lies over it.
    EXPECT_TRUE(rgbNear(pixel(static_cast<int>(e.x) - 25, static_cast<int>(e.y) + 5), 255, 0, 0));

    // West sorted first; selected, it comes on top of east where they overlap.
    west->images().set(Swatch::create(255, 0, 0, 40), kEntryImageNormal);
    drawEntries();
    EXPECT_TRUE(rgbNear(pixel(static_cast<int>(e.x) + 5, static_cast<int>(e.y) + 5), 0, 200, 0));
    west->setSelected(true);
    west->images().set(Swatch::create(255, 0, 255, 40), kEntryImageSelected);
    drawEntries();
    EXPECT_TRUE(rgbNear(pixel(static_cast<int>(e.x) + 5, static_cast<int>(e.y) + 5), 255, 0, 255));
}

TEST_F(OverlayTest, AHiddenGroupHidesItsOverlaysThatStayRegistered) {
    MapViewEntryManager* manager = MapViewEntryManager::instance();
    MapOverlayGroup* group = MapOverlayGroup::create();
    group->setVisible(true);
    manager->registerEntry(group);
    OverlayList* list = OverlayList::create();
    ImageMarker* a = swatchMarker(nearCentre(-20, 0), Swatch::create(255, 0, 0, 10));
    ImageMarker* b = swatchMarker(nearCentre(20, 0), Swatch::create(255, 0, 0, 10));
    list->append(a);
    list->append(b);
    group->setOverlays(list);
    EXPECT_EQ(a->getParent(), group);
    EXPECT_NE(manager->entryForId(a->getId()), nullptr);
    std::string out = captureConsole([&] { list->registerAll(); });
    EXPECT_NE(out.find("alerady registed!!"), std::string::npos);
    EXPECT_EQ(a->registrationCount(), 1);

    EXPECT_TRUE(list->anyHit(Rect(0, 0, kWidth, kHeight)));
    group->setVisible(false);
    EXPECT_FALSE(a->isDisplayed());
    EXPECT_FALSE(list->anyHit(Rect(0, 0, kWidth, kHeight)));
    EXPECT_EQ(manager->entryForId(a->getId()), a);
    drawEntries(0, 0, 255);
    Coordinate p = a->getScreenPosition();
    EXPECT_TRUE(rgbNear(pixel(static_cast<int>(p.x) + 5, static_cast<int>(p.y) + 5), 0, 0, 255));

    // hide empties the group: the overlays leave the manager and the list gives them up.
    a->retain();
    int32_t id = a->getId();
    int32_t held = a->retainCount();
    group->hide();
    EXPECT_EQ(manager->entryForId(id), nullptr);
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(a->retainCount(), held - 2); // the manager's and the list's
    a->release();
}

TEST_F(OverlayTest, ClearingARouteGroupKeepsItsStartAndEndMarkers) {
    MapViewEntryManager* manager = MapViewEntryManager::instance();
    RouteOverlayGroup* group = RouteOverlayGroup::create();
    group->setVisible(true);
    manager->registerEntry(group);
    // The holder keeps and registers the start marker itself.
    HeldMarker* start = HeldMarker::create();
    start->images().set(Swatch::create(0, 255, 0, 10), kEntryImageNormal);
    start->setVisible(true);
    manager->registerEntry(start);
    ImageMarker* step = swatchMarker(nearCentre(10, 10), Swatch::create(255, 0, 0, 10));
    OverlayList* list = OverlayList::create();
    list->append(start);
    list->append(step);
    group->setOverlays(list);
    step->retain();
    int32_t stepId = step->getId();
    int32_t stepHeld = step->retainCount();

    group->clearOverlays();
    EXPECT_EQ(manager->entryForId(start->getId()), start); // still the holder's
    EXPECT_EQ(start->registrationCount(), 1);
    EXPECT_EQ(start->getParent(), nullptr);
    EXPECT_TRUE(start->isVisible()); // cleared, not hidden
    EXPECT_EQ(manager->entryForId(stepId), nullptr);
    EXPECT_EQ(step->retainCount(), stepHeld - 2); // the manager's and the list's
    step->release();

    // hide also hides the detached markers.
    OverlayList* again = OverlayList::create();
    again->append(start);
    group->setOverlays(again);
    group->hide();
    EXPECT_FALSE(start->isVisible());
    EXPECT_EQ(manager->entryForId(start->getId()), start);
}

TEST_F(OverlayTest, DestroyedGroupLeavesNoParentBehind) {
    struct OwnedGroup : MapOverlayGroup {};
    MapOverlayGroup* group = new OwnedGroup();
    ImageMarker* kept = swatchMarker(centre(), Swatch::create(255, 0, 0, 10));
    kept->retain(); // someone else holds it too
    OverlayList* list = OverlayList::create();
    list->append(kept);
    group->setOverlays(list);
    group->release();
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_TRUE(kept->isDisplayed());
    kept->release();
}
