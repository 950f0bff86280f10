// The boxes: sizes from scale, explicit size and nine-slice minimums, bounds and touch scores, the cells a
// nine-slice box maps, the text box's render rules and the colour box's alpha.
#include "MapRenderTestSupport.h"
#include "foundation/core/BasicString.h"
#include "map/box/ImageBox.h"
#include "map/box/StretchImageBox.h"
#include "map/box/TextBox.h"
#include "map/box/UiStyle.h"
#include "map/gl/TextureOpenGles2.h"

using gltest::rgbNear;

namespace {

// A 6 x 6 image of nine 2 x 2 cells, each its own colour: cell (column, row from the top) has red 40 +
// 80 x column and green 40 + 80 x row.
TextureImageDrawable* nineCellImage() {
    std::vector<uint8_t> pixels(8 * 8 * 4, 0);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * 8 + x) * 4];
            p[0] = static_cast<uint8_t>(40 + 80 * (x / 2));
            p[1] = static_cast<uint8_t>(40 + 80 * (y / 2));
            p[2] = 0;
            p[3] = 255;
        }
    }
    TextureImageDrawable* d = TextureImageDrawable::create();
    EXPECT_TRUE(d->build(pixels.data(), RGBA8888, FloatPair(8, 8), FloatPair(6, 6), LINEAR));
    return d;
}

// A stretchable box around a given drawable (the registry only knows the program's images).
class TestStretchBox : public StretchImageBox {
public:
    static TestStretchBox* create(BaseDrawable* drawable) {
        TestStretchBox* box = new TestStretchBox();
        setRetained(box->_drawable, drawable);
        autorelease(box);
        return box;
    }
};

ImageBox* pinBox() {
    ImageBox* box = ImageBox::create();
    box->setImage(BasicString::create(L"res:21000")); // 52 x 58
    return box;
}

} // namespace

class BoxTest : public MapRenderTest {};

TEST_F(BoxTest, ImageBoxSizeFollowsScaleAndExplicitSize) {
    ImageBox* box = pinBox();
    EXPECT_EQ(box->contentSize().first, 52);
    box->setScale(2);
    FloatPair s = box->size();
    EXPECT_EQ(s.first, 104);
    EXPECT_EQ(s.second, 116);
    box->setSize(FloatPair(40, 40));
    s = box->size();
    EXPECT_EQ(s.first, 80);
    EXPECT_EQ(s.second, 80);
    // Bounds put the scaled anchor on the position.
    box->setAnchor(Coordinate(24, 0, 0));
    Rect r = box->computeBoundsOnMap(FloatPair(100, 50));
    EXPECT_EQ(r.x(), 100 - 48);
    EXPECT_EQ(r.y(), 50);
    EXPECT_EQ(r.width(), 80);
}

TEST_F(BoxTest, AnImageThatCannotLoadLeavesAnEmptyUntouchableBox) {
    ImageBox* box = ImageBox::create();
    box->setImage(BasicString::create(L"res:29999"));
    std::string out = gltest::captureConsole([&] {
        EXPECT_EQ(box->size().first, 0);
        EXPECT_TRUE(box->computeBoundsOnMap(FloatPair(10, 10)).equals(Rect::emptyRect()));
        EXPECT_FALSE(box->hitScore(FloatPair(10, 10), FloatPair(10, 10), 12).hit);
        box->draw(_graphics, FloatPair(10, 10));
    });
    EXPECT_EQ(box->drawable(), nullptr);
}

TEST_F(BoxTest, ImageDrawsWithItsAnchorPixelOnThePosition) {
    // The pin's tip (anchor 24, 0: bottom middle) sits on the position; its head is above.
    ImageBox* box = ImageBox::createForImageId(1000);
    clearTo(0, 0, 255);
    box->draw(_graphics, FloatPair(128, 40));
    Rect r = box->computeBoundsOnMap(FloatPair(128, 40));
    EXPECT_EQ(r.x(), 104);
    EXPECT_EQ(r.y(), 40);
    // Nothing below the position, and the image's column of the tip is drawn just above it.
    EXPECT_TRUE(rgbNear(pixel(128, 38), 0, 0, 255));
    EXPECT_FALSE(rgbNear(pixel(128, 80), 0, 0, 255, 10));
}

TEST_F(BoxTest, StretchAndBubbleSizes) {
    TestStretchBox* box = TestStretchBox::create(nineCellImage());
    box->setInsets(10);
    FloatPair s = box->boxSize();
    EXPECT_EQ(s.first, 36);
    EXPECT_EQ(s.second, 36);
    box->setSize(FloatPair(100, 20));
    s = box->boxSize();
    EXPECT_EQ(s.first, 100);
    EXPECT_EQ(s.second, 36);
    // Centred on the position, lower edge on it.
    Rect r = box->computeBoundsOnMap(FloatPair(200, 50));
    EXPECT_EQ(r.x(), 150);
    EXPECT_EQ(r.y(), 50);

    BubbleImageBox* bubble = BubbleImageBox::create();
    bubble->setImage(BasicString::create(L"res:21020"));
    bubble->setInsets(8);
    bubble->setTailHeight(12);
    Rect body = bubble->StretchImageBox::computeBoundsOnMap(FloatPair(100, 100));
    Rect whole = bubble->computeBoundsOnMap(FloatPair(100, 100));
    EXPECT_EQ(whole.height(), body.height() + 12);
    EXPECT_EQ(whole.y(), body.y());
    // The body is scored above the tail.
    EXPECT_FALSE(bubble->hitScore(FloatPair(100, 100), FloatPair(100, 105), 0).hit);
    EXPECT_TRUE(bubble->hitScore(FloatPair(100, 100), FloatPair(100, 115), 0).hit);
}

TEST_F(BoxTest, NineSliceMapsEachImageCellToItsPlace) {
    TestStretchBox* box = TestStretchBox::create(nineCellImage());
    box->setInsets(2);
    box->setMinimumCenterSize(FloatPair(2, 2));
    box->setSize(FloatPair(60, 60));
    clearTo(0, 0, 255);
    box->draw(_graphics, FloatPair(128, 40)); // x 98..158, y 40..100
    // (x, y) in the view, and the image cell (column, row from the top) expected there.
    struct Case {
        int x, y, column, row;
    } cases[] = {
        {99, 41, 0, 2},  // lower left corner: the image's bottom-left cell
        {157, 41, 2, 2}, // lower right
        {99, 99, 0, 0},  // upper left: the image's top-left cell
        {157, 99, 2, 0}, // upper right
        {128, 70, 1, 1}, // the stretched centre
        {128, 41, 1, 2}, // the bottom edge, stretched along x
        {99, 70, 0, 1},  // the left edge, stretched along y
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(rgbNear(pixel(c.x, c.y), 40 + 80 * c.column, 40 + 80 * c.row, 0, 3))
            << "at " << c.x << ", " << c.y;
    }
    EXPECT_TRUE(rgbNear(pixel(96, 70), 0, 0, 255)); // nothing outside
}

TEST_F(BoxTest, RectHitScores) {
    Rect r(100, 100, 40, 20);
    struct Case {
        float x, y;
        bool hit;
        float score;
    } cases[] = {
        {120, 110, true, 1.0f},  // the centre
        {100, 110, true, 1.0f},  // the left edge, level with the centre: the nearer axis counts
        {146, 110, true, -0.5f}, // half the margin beyond the right edge
        {120, 94, true, -0.5f},  // half the margin below
        {153, 110, false, 0},    // beyond the margin
    };
    for (const Case& c : cases) {
        HitScore s = rectHitScore(r, FloatPair(c.x, c.y), 12);
        EXPECT_EQ(s.hit, c.hit) << c.x << ", " << c.y;
        EXPECT_NEAR(s.score, c.score, 1e-5) << c.x << ", " << c.y;
    }
    // Corners and insides stay within their bands.
    EXPECT_GE(rectHitScore(r, FloatPair(101, 101), 12).score, 0.5f);
    EXPECT_LT(rectHitScore(r, FloatPair(95, 95), 12).score, 0);
}

TEST_F(BoxTest, TextBoxRendersOnlyAfterChangesThatMatter) {
    TextBox* box = TextBox::create();
    box->setSize(FloatPair(200, 48));
    box->setFontSize(labelFontSize());
    box->setText(BasicString::create(L"abc"));
    box->draw(_graphics, FloatPair(0, 0));
    EXPECT_EQ(box->renderCount(), 1);
    EXPECT_GT(box->measuredSize().first, 0);

    box->setFontSize(labelFontSize()); // unchanged
    box->setSize(FloatPair(200, 48));  // unchanged
    box->setColor(accentTextColor());  // colour alone waits for another change
    box->draw(_graphics, FloatPair(0, 0));
    EXPECT_EQ(box->renderCount(), 1);

    box->setText(box->text()); // the same text still renders again
    box->draw(_graphics, FloatPair(0, 0));
    EXPECT_EQ(box->renderCount(), 2);

    box->setFontSize(30);
    box->update();
    EXPECT_EQ(box->renderCount(), 3);
    box->invalidate();
    EXPECT_EQ(box->textDrawable(), nullptr);
    box->update();
    EXPECT_EQ(box->renderCount(), 4);
}

TEST_F(BoxTest, ColorBoxMultipliesTheItemAlpha) {
    ColorBox* box = ColorBox::create();
    box->setColor(makeColor(1, 0, 0, 1));
    box->setSize(FloatPair(50, 50));
    box->setAlpha(0.5f);
    clearTo(0, 0, 255);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    box->draw(_graphics, FloatPair(10, 10));
    EXPECT_TRUE(rgbNear(pixel(30, 30), 128, 0, 128, 2));
    EXPECT_TRUE(rgbNear(pixel(70, 30), 0, 0, 255));
}
