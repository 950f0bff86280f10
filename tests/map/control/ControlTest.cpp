// Image buttons (touch score and drawing of their state image) and scrolling a screen rectangle into the
// part of the view that the info panels leave free.
#include "MapRenderTestSupport.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/LocalizedTextTable.h"
#include "map/anim/Animation.h"
#include "map/box/ImageBox.h"
#include "map/box/StretchImageBox.h"
#include "map/box/TextBox.h"
#include "map/box/TextLabelStyle.h"
#include "map/box/UiStyle.h"
#include "map/control/GroupLayerControl.h"
#include "map/control/ImageButton.h"
#include "map/control/InfoPanel.h"
#include "map/entry/MapViewEntryAnimation.h"
#include "map/factory/InfoWindowControl.h"
#include "map/factory/ViewFactoriesWin.h"
#include "map/factory/ViewHelpers.h"
#include "map/overlay/MapOverlay.h"
#include "map/traffic/TrafficLegend.h"
#include "map/view/MapViewManager.h"

using gltest::rgbNear;

namespace {

// A plain coloured square standing in for a button image, so its colour can be read back from the
// pixels. It scores touches against the rectangle that starts at p and has the box's own size,
// with extra passed on as the margin around it.
class Swatch : public ColorBox {
public:
    static Swatch* create(int r, int g, int b, float side) {
        Swatch* s = new Swatch();
        s->setColor(makeColor(r / 255.0f, g / 255.0f, b / 255.0f, 1));
        s->setSize(FloatPair(side, side));
        // The square is returned autoreleased, so callers don't release it, and whoever wants to
        // keep it has to retain it.
        autorelease(s);
        return s;
    }
    HitScore hitScore(const FloatPair& p, const FloatPair& point, float extra) override {
        return rectHitScore(Rect(p.first, p.second, _size.first, _size.second), point, extra);
    }
};

} // namespace

class ControlTest : public MapRenderTest {
protected:
    // The camera's pending move in view pixels.
    Coordinate pendingShift() {
        MapCamera* camera = MapCamera::instance();
        CoordPoint t = camera->target()->getCenter(), d = camera->displayed()->getCenter();
        // Converts map units to pixels: one pixel is 1.25 / scale units. At scale 1 a target 17.5
        // units to the right gives a shift of 14. Positive values mean the camera is going right
        // or up.
        float k = camera->displayed()->getScale() / 1.25f;
        return Coordinate(static_cast<float>((t.x - d.x) * k), static_cast<float>((t.y - d.y) * k), 1);
    }
    void showPanels() {
        MapCoreViewFactoryWin* factory = MapCoreViewFactoryWin::create();
        GroupLayerControl* group =
            static_cast<GroupLayerControl*>(static_cast<MapViewEntry*>(factory->createInfoPanelGroup()));
        group->setVisible(true);
        MapCoreViewHolder::instance()->setInfoPanelGroup(group);
        // Gives back the reference that came from the factory. This happens only after the holder
        // has been handed the group, which is still used below.
        group->release();
        factory->release();
        group->setNeedsLayout();
        // Just the top panel is made visible here, yet the free area checked below leaves out the
        // strips of both panels.
        group->childAt(0)->setVisible(true);
    }
};

TEST_F(ControlTest, ImageButtonScoresAndDrawsItsImages) {
    ImageButton* button = ImageButton::create();
    EXPECT_FALSE(button->hitScore(Coordinate(0, 0, 1)).hit); // no image: never touched
    button->images().set(Swatch::create(255, 0, 0, 20), kEntryImageNormal);
    button->images().set(Swatch::create(0, 255, 0, 20), kEntryImageSelected);
    button->setScreenPosition(Coordinate(40, 40, 1));
    button->setHitMargin(12);
    // The square covers 40 to 60 in both directions, so (50, 50) is its middle and gets the full
    // score of 1.
    EXPECT_NEAR(button->hitScore(Coordinate(50, 50, 1)).score, 1.0f, 1e-5);
    // Outside the square the score turns negative in proportion to the margin: 66 is 6 pixels past
    // the edge at 60, and -6 / 12 = -0.5. At 80 the distance of 20 exceeds the margin and there is
    // no hit.
    EXPECT_NEAR(button->hitScore(Coordinate(66, 50, 1)).score, -0.5f, 1e-5);
    EXPECT_FALSE(button->hitScore(Coordinate(80, 50, 1)).hit);

    button->setVisible(true);
    MapViewEntryManager::instance()->registerEntry(button);
    clearTo(0, 0, 255);
    button->draw(_graphics);
    EXPECT_TRUE(rgbNear(pixel(50, 50), 255, 0, 0));
    button->setHighlighted(true);
    // Drawn over the red square without clearing, since the selected image has the same size and
    // covers it.
    button->draw(_graphics);
    EXPECT_TRUE(rgbNear(pixel(50, 50), 0, 255, 0));
    button->setVisible(false);
    // Clearing is needed here, or the green from the previous draw would hide whether anything was
    // drawn.
    clearTo(0, 0, 255);
    button->draw(_graphics);
    EXPECT_TRUE(rgbNear(pixel(50, 50), 0, 0, 255));
}

TEST_F(ControlTest, ScrollRectIntoView) {
    // Already inside: the camera stays.
    EXPECT_FALSE(scrollRectIntoView(Rect(100, 100, 20, 20), false));
    // An empty rectangle gives nothing to scroll to and must not move the camera either.
    EXPECT_FALSE(scrollRectIntoView(Rect::emptyRect(), false));
    EXPECT_EQ(pendingShift().x, 0);
    // Off the view and overlap required: refused.
    EXPECT_FALSE(scrollRectIntoView(Rect(400, 100, 20, 20), true));
    // Beyond the right edge: the map moves just enough.
    EXPECT_TRUE(scrollRectIntoView(Rect(250, 100, 20, 20), false));
    // The rectangle ends at 270 and the view at 256, so 14 pixels are missing. The y direction
    // already fits and stays as it is.
    EXPECT_NEAR(pendingShift().x, 14, 0.01);
    EXPECT_NEAR(pendingShift().y, 0, 0.01);
}

TEST_F(ControlTest, ScrollRectIntoViewKeepsClearOfTheInfoPanels) {
    showPanels();
    // The free area is y 48 .. 48 + (256 - 96 - 2). A rect below it comes up to its lower edge.
    EXPECT_TRUE(scrollRectIntoView(Rect(100, 10, 20, 20), false));
    // The rectangle starts at y = 10 and has to start at 48, so the camera moves 38 pixels down.
    EXPECT_NEAR(pendingShift().y, -38, 0.01);
    // Drops the move still pending from the first scroll. Otherwise it would be part of the shift
    // measured for the second one.
    MapCamera::instance()->target()->assign(*MapCamera::instance()->displayed());
    // A rect above it comes down below the top panel.
    EXPECT_TRUE(scrollRectIntoView(Rect(100, 200, 20, 20), false));
    // The rectangle ends at 220 and the free area at 48 + 158 = 206.
    EXPECT_NEAR(pendingShift().y, 220 - 206, 0.01);
}

namespace {

// An info window as dressing sees it.
class DressedWindow : public MapControl, public InfoWindowDressing {
public:
    static DressedWindow* create() {
        DressedWindow* w = new DressedWindow();
        autorelease(w);
        return w;
    }
    TextLabelStyle& labelStyle() override { return style; }
    // The badge is retained here and let go in the destructor, so it lives as long as the window.
    // The label style is an ordinary member and needs no such care.
    void setBadge(ImageBox* box) override { setRetained(badge, box); }
    ~DressedWindow() override { releaseAndClear(badge); }

    TextLabelStyle style;
    ImageBox* badge = nullptr;
};

} // namespace

TEST_F(ControlTest, FactoryProductsAndDressing) {
    // The core factory's panel group: two fading panels, top then bottom, registered with the control as
    // their parent.
    MapCoreViewFactoryWin* factory = MapCoreViewFactoryWin::create();
    GroupLayerControl* group =
        static_cast<GroupLayerControl*>(static_cast<MapViewEntry*>(factory->createInfoPanelGroup()));
    for (int i = 0; i < 2; ++i) {
        MapViewEntry* panel = group->childAt(i);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getParent(), group);
        // Exactly one registration is expected, so creating the group must not register a panel
        // twice.
        EXPECT_EQ(panel->registrationCount(), 1);
        EXPECT_NE(dynamic_cast<ApproachAnimation*>(panel->getVisibilityAnimation()->animation()), nullptr);
    }
    // Asking for a child past the last one answers null.
    EXPECT_EQ(group->childAt(2), nullptr);
    group->release();
    factory->release();

    ImageBox* pin = createPinImageBox();
    EXPECT_TRUE(pin->imageName()->equalsChars(L"res:21000"));
    EXPECT_EQ(pin->anchor().x, 24);

    DressedWindow* window = DressedWindow::create();
    // The same object is passed twice, once as the control that gets the animation, margin and
    // order, and once through the dressing interface that gets the label style and badge.
    dressInfoWindow(window, window);
    EXPECT_NE(dynamic_cast<SpringAnimation*>(window->getVisibilityAnimation()->animation()), nullptr);
    BubbleImageBox* bubble = dynamic_cast<BubbleImageBox*>(window->style.background);
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->imageName()->equalsChars(L"res:21020"));
    EXPECT_FALSE(bubble->mipmap());
    // The tail height of 12 differs from the 16 of the tail in the image, so the two must not be
    // mixed up. The content offset below has the same value as the tail height.
    EXPECT_EQ(bubble->tailHeight(), 12);
    EXPECT_EQ(bubble->tailImageHeight(), 16);
    EXPECT_EQ(bubble->insetLeft(), 8);
    EXPECT_EQ(window->style.margin, 12);
    EXPECT_EQ(window->style.contentOffset, 12);
    EXPECT_EQ(window->style.color.alpha, 1);
    EXPECT_EQ(window->style.color.red, 0);
    EXPECT_EQ(window->style.textAreaSize.first, 512);
    EXPECT_EQ(window->hitMargin(), 16);
    EXPECT_EQ(window->getZOrder(), 4);
    ASSERT_NE(window->badge, nullptr);
    EXPECT_TRUE(window->badge->imageName()->equalsChars(L"res:21021"));
}

TEST_F(ControlTest, TheLegendLaidOutEveryFrameRendersItsLabelsOnce) {
    // The text table has to be filled before the legend is made, so that its labels have something
    // to render.
    LocalizedTextTable::instance()->initialize();
    TrafficLegend* legend = TrafficLegend::create(ImageBox::createForImageId(1150));
    InfoPanel* panel = InfoPanel::create();
    // Repeats what a frame does with the same panel and unchanged texts. A layout that marked the
    // labels as changed would raise the render count to 3.
    for (int frame = 0; frame < 3; ++frame) {
        legend->layout(panel);
        legend->fastLabel()->update();
        legend->slowLabel()->update();
    }
    EXPECT_EQ(legend->fastLabel()->renderCount(), 1);
    EXPECT_EQ(legend->slowLabel()->renderCount(), 1);
    // Guards the two counts above: a label without text could also be rendered once, but would
    // have no width.
    EXPECT_GT(legend->fastLabel()->measuredSize().first, 0);
}

namespace {

class SourcedWindow : public MapControl, public InfoWindowSourceTarget {
public:
    static SourcedWindow* create() {
        SourcedWindow* w = new SourcedWindow();
        autorelease(w);
        return w;
    }
    // Keeps the plain pointer without retaining it, which is enough for comparing it with the
    // source passed to the facade.
    void setSource(BaseObject* s) override { source = s; }
    BaseObject* source = nullptr;
};

} // namespace

TEST_F(ControlTest, TheCommandFacadeShowsAndHidesTheCoreViews) {
    // The facade's commands reach the views through the targets registered here, so this comes
    // before the first command.
    registerMapOverlayTargets();
    SourcedWindow* window = SourcedWindow::create();
    ImageMarker* location = ImageMarker::create();
    location->setVisible(true);
    MapCoreViewHolder::instance()->setInfoWindow(window);
    MapCoreViewHolder::instance()->setLocationMarker(location);
    BaseObject* source = BasicString::create(L"a place");
    MapCommandFacade::instance()->showInfoWindowFor(source);
    EXPECT_EQ(window->source, source);
    // The shown window is checked after one step of the entry manager, while hiding below is
    // checked with no further step.
    MapViewEntryManager::instance()->step();
    EXPECT_TRUE(window->isVisible());
    MapCommandFacade::instance()->hideAllInfo();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(location->isVisible());
    // mapViewParts outlives this test, so the targets are taken out again and later tests start
    // without them.
    mapViewParts.infoWindowControl.set(nullptr);
    mapViewParts.entryScroller.set(nullptr);
}
