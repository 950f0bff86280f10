// The engine's own controls: where the walker button and the attribution image sit for both alignments and
// several view sizes, what the button does when touched, and the debug control that draws nothing.
#include "map/control/EngineControls.h"
#include "MapRenderTestSupport.h"
#include "foundation/core/AutoreleasePool.h"
#include "map/box/ImageBox.h"
#include "map/factory/PanoramaViews.h"
#include "map/factory/ViewFactoriesWin.h"
#include "map/overlay/MapOverlay.h"

class EngineControlsTest : public MapRenderTest {
protected:
    // A test may have stored the address of a local placement object in controlServices. That
    // object is gone once the test body ends, so the entry is cleared before the base class takes
    // down the rest.
    void TearDown() override {
        controlServices.clear();
        MapRenderTest::TearDown();
    }
};

namespace {
// Remembers where it was drawn.
class RecordingItem : public MapViewItem {
public:
    // A fixed size, so the expected position depends on the view width alone.
    FloatPair size() override { return FloatPair(49, 21); }
    void draw(Graphics2D*, const FloatPair& position) override {
        drawnAt = position;
        ++draws;
    }
    // Starts at a position that no check expects, so a draw that never happens makes the
    // comparison fail.
    FloatPair drawnAt{-1, -1};
    int draws = 0;
};

// Takes the place of the real walker service: it notes where the walker was put, shows it and
// hands it back, and lets a test switch the in-use state by hand. The walker is only borrowed.
class RecordingWalker : public WalkerPlacement {
public:
    explicit RecordingWalker(MapViewEntry* walker) : _walker(walker) {}
    bool isWalkerInUse() override { return inUse; }
    MapViewEntry* placeWalkerAt(const Coordinate& position) override {
        placedAt = position;
        _walker->setVisible(true);
        return _walker;
    }
    bool inUse = false;
    Coordinate placedAt{-1, -1, 0};

private:
    MapViewEntry* _walker;
};
} // namespace

TEST_F(EngineControlsTest, TheWalkerButtonKeepsItsPlaceForBothAlignmentsAndEveryViewSize) {
    WalkerControl* control = createWalkerControlView();
    WalkerButton* button = control->button();
    EXPECT_EQ(control->button(), button); // made once
    EXPECT_GT(button->registrationCount(), 0);
    FloatPair image = button->currentImage()->size();
    ASSERT_GT(image.first, 0);
    const float sizes[][2] = {{480, 800}, {320, 480}, {800, 480}, {256, 256}};
    for (const auto& s : sizes) {
        ViewConfiguration::instance()->setSize(s[0], s[1]);
        // Alignment 10 puts the button 16 pixels from the left edge and 12 puts it 16 pixels from
        // the right edge.
        for (int32_t alignment : {10, 12}) {
            button->setAlignment(alignment);
            // The position follows from the layout, so it is marked stale after the size and
            // alignment have changed and before the position is read.
            button->setNeedsLayout();
            Coordinate at = button->getScreenPosition();
            float x = alignment == 10 ? 16 : s[0] - image.first - 16;
            EXPECT_EQ(at.x, x) << s[0] << "x" << s[1] << " alignment " << alignment;
            // The distance of 237 is measured from the top of the view and is not adapted to small
            // views. At height 256 it leaves 19 minus the image height, and the same formula is
            // still expected.
            EXPECT_EQ(at.y, s[1] - image.second - 237) << s[0] << "x" << s[1];
            EXPECT_EQ(button->getSize().first, image.first);
        }
    }
    control->release();
}

TEST_F(EngineControlsTest, TouchingTheWalkerButtonHandsTheWalkerTheTouch) {
    WalkerControl* control = createWalkerControlView();
    control->setVisible(true);
    WalkerButton* button = control->button();
    ImageMarker* walker = ImageMarker::create();
    // The walker must be selectable and registered before the touch, because the test expects the
    // entry manager to take it over as the touched entry.
    walker->setSelectable(true);
    MapViewEntryManager::instance()->registerEntry(walker);
    RecordingWalker placement(walker);
    controlServices.walker.set(&placement);
    ViewConfiguration::instance()->setSize(480, 800);
    button->setNeedsLayout();

    // Read while the walker is free. It serves below both as the image that has to change and as
    // the width for the expected placement.
    MapViewItem* idle = button->currentImage();
    // Changing the service's state is enough: the button asks for it when its image is requested,
    // so nothing has to be announced.
    placement.inUse = true;
    EXPECT_NE(button->currentImage(), idle); // the in-use image
    EXPECT_EQ(button->currentImage(), button->images().get(kWalkerButtonInUseImage));
    placement.inUse = false;

    EXPECT_EQ(button->onTouchDown(), 1);
    Coordinate at = button->getScreenPosition();
    // The walker is put at the horizontal middle of the button's image and at the button's own y.
    EXPECT_EQ(placement.placedAt.x, at.x + idle->size().first / 2);
    EXPECT_EQ(placement.placedAt.y, at.y);
    EXPECT_TRUE(walker->isVisible());
    EXPECT_TRUE(walker->isSelected()); // picked up by the entry manager
    EXPECT_EQ(MapViewEntryManager::instance()->touchedEntry(), walker);

    // Hiding the control hides its button.
    control->setVisible(false);
    EXPECT_FALSE(button->isDisplayed());
    control->release();
}

TEST_F(EngineControlsTest, TheAttributionImageStaysSixPixelsFromTheRightEdge) {
    CopyrightControl* control = CopyrightControl::create();
    control->setVisible(true);
    RecordingItem* item = new RecordingItem();
    control->setImage(item);
    // The control has the item by now, so the test gives up its own reference and goes on reading
    // the item through the pointer.
    item->release();
    for (float width : {480.0f, 320.0f, 800.0f, 256.0f}) {
        ViewConfiguration::instance()->setSize(width, 600);
        control->draw(_graphics);
        // For a width of 480 the image starts at 480 - 49 - 6 = 425.
        EXPECT_EQ(item->drawnAt.first, width - 49 - 6);
        EXPECT_EQ(item->drawnAt.second, 4);
    }

    // Drawn for real, by the factory's control: the image's ink ends 6 pixels from the right, 4 above the
    // bottom.
    ViewConfiguration::instance()->setSize(kWidth, kHeight);
    MapCoreViewFactoryWin* factory = MapCoreViewFactoryWin::create();
    MapViewEntry* real = static_cast<MapViewEntry*>(factory->createCopyrightControl());
    factory->release();
    MapCoreViewHolder::instance()->setCopyrightControl(real);
    real->release();
    drawEntries(0, 0, 0);
    // The extremes start at the opposite ends, so the first inked pixel replaces them. If nothing
    // was drawn, right stays at -1 and the check for it below stops the test.
    int right = -1, bottom = kHeight, left = kWidth;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!gltest::rgbNear(pixel(x, y), 0, 0, 0, 4)) {
                right = std::max(right, x);
                left = std::min(left, x);
                bottom = std::min(bottom, y);
            }
        }
    }
    ImageBox* image = static_cast<ImageBox*>(static_cast<CopyrightControl*>(real)->image());
    ASSERT_GT(right, 0);
    // Six pixels stay free, so the last inked column may be kWidth - 7. These are limits and not
    // exact values, because the image may have transparent borders.
    EXPECT_LE(right, kWidth - 6 - 1);
    EXPECT_GE(left, kWidth - 6 - static_cast<int>(image->size().first));
    EXPECT_GE(bottom, 4);
    EXPECT_LT(bottom, 4 + static_cast<int>(image->size().second));
}

TEST_F(EngineControlsTest, TheDebugControlNeverDrawsAndIsNeverHit) {
    MapCoreViewFactoryWin* factory = MapCoreViewFactoryWin::create();
    MapViewEntry* debug = static_cast<MapViewEntry*>(factory->createDebugLayerControl());
    factory->release();
    EXPECT_STREQ(debug->getRuntimeInfo()->name(), L"DebugLayerControl");
    MapCoreViewHolder::instance()->setDebugLayerControl(debug);
    debug->release();
    debug->setVisible(true);
    drawEntries(10, 20, 30);
    // A grid of every seventh pixel is enough to notice drawing and avoids reading the whole view.
    for (int y = 0; y < kHeight; y += 7) {
        for (int x = 0; x < kWidth; x += 7) {
            ASSERT_TRUE(gltest::rgbNear(pixel(x, y), 10, 20, 30, 2)) << x << "," << y;
        }
    }
    // Even when visible, and at the middle of the view, the control must not take a touch.
    EXPECT_FALSE(debug->hitScore(Coordinate(kWidth / 2, kHeight / 2, 0)).hit);
}
