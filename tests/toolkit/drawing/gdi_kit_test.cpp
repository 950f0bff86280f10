// The drawing kit: fills and frames, the stretchable images, PNG resources and the text button.
#include "toolkit/GdiKit.h"
#include "toolkit/TextButton.h"
#include "drawing_support.h"
#include "ui_harness.h"

using toolkittest::Canvas;
using toolkittest::Resources;
using toolkittest::rgb;

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
// Column colours of the capped bitmaps: distinct and far from white.
uint32_t column(int x) {
    return 0x102030u + 0x200000u * (uint32_t)x;
}

class GdiKit : public ::testing::Test {
protected:
    void SetUp() override {
        res.bitmap(1, 3, 4, toolkittest::solid(0xFF0000));                              // left cap
        res.bitmap(2, 2, 4, [](int x, int) { return x == 0 ? 0x00FF00u : 0x000000u; }); // middle
        res.bitmap(3, 2, 4, toolkittest::solid(0x0000FF));                              // right cap
        res.bitmap(5, 5, 2, [](int x, int) { return column(x); });                      // odd width
        res.bitmap(6, 4, 2, [](int x, int) { return column(x); });                      // even width
        res.png(7, 4, 3, [](int x, int) { return x < 2 ? 0xFF00FF00u : 0x00000000u; });
        res.install();
    }
    Resources res;
};

TEST_F(GdiKit, FillsAndFrameEdges) {
    Canvas c(10, 8, kWhite);
    SetBkColor(c.dc, 0x123456);
    fillRectXYWH(c.dc, 1, 1, 3, 2, 0x0000FF);
    EXPECT_EQ(GetBkColor(c.dc), 0x123456u);
    EXPECT_EQ(c.inkBox(0xFFFFFF), (RECT{1, 1, 4, 3}));
    EXPECT_EQ(c.at(1, 1), 0xFF0000u);

    c.clear(kWhite);
    drawFrame3D(c.dc, RECT{2, 2, 8, 7}, 0x0000FF, 0x00FF00);
    EXPECT_EQ(c.at(2, 2), 0xFF0000u); // top-left corner: first colour
    EXPECT_EQ(c.at(6, 2), 0xFF0000u); // top edge stops one short of the right
    EXPECT_EQ(c.at(7, 2), 0x00FF00u); // the right column in the second colour, full height
    EXPECT_EQ(c.at(2, 5), 0xFF0000u);
    EXPECT_EQ(c.at(2, 6), 0x00FF00u); // the bottom row in the second colour, full width
    EXPECT_EQ(c.at(7, 6), 0x00FF00u);
    EXPECT_EQ(c.at(4, 4), 0xFFFFFFu);
}

TEST_F(GdiKit, ThreePartImagesKeepCapsAndStretchTheMiddle) {
    struct Case {
        bool stretched;
        int partHeight;
    } cases[] = {{false, 4}, {true, 10}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stretched);
        Canvas c(30, 14, kWhite);
        RECT area{2, 1, 22, 11};
        if (k.stretched) {
            drawThreePartImageStretched(c.dc, area, area, nullptr, 0, 1, 2, 3);
        } else {
            drawThreePartImage(c.dc, area, area, nullptr, 0, 1, 2, 3);
        }
        const int bottom = 1 + k.partHeight;
        EXPECT_EQ(c.inkBox(0xFFFFFF), (RECT{2, 1, 22, bottom}));
        EXPECT_EQ(c.at(2, 1), 0xFF0000u);
        EXPECT_EQ(c.at(4, bottom - 1), 0xFF0000u);
        EXPECT_EQ(c.at(5, 1), 0x00FF00u); // the middle's two columns spread over 15 pixels
        EXPECT_EQ(c.at(11, 1), 0x00FF00u);
        EXPECT_EQ(c.at(14, 1), 0x000000u);
        EXPECT_EQ(c.at(19, 1), 0x000000u);
        EXPECT_EQ(c.at(20, bottom - 1), 0x0000FFu);
        EXPECT_EQ(c.at(21, 1), 0x0000FFu);
    }

    // The text is drawn in the text rectangle.
    Canvas c(60, 30, kWhite);
    SetBkMode(c.dc, TRANSPARENT);
    RECT area{0, 0, 60, 4};
    RECT text{10, 8, 50, 28};
    drawThreePartImage(c.dc, area, text, L"가", DT_CENTER | DT_SINGLELINE, 1, 2, 3);
    RECT ink = c.inkBox(0xFFFFFF, RECT{0, 5, 60, 30});
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 50);
    EXPECT_GT(ink.right, ink.left);
}

TEST_F(GdiKit, CappedImageTakesTheColumnAtHalfWidth) {
    struct Case {
        UINT id;
        int width;
    } cases[] = {{5, 5}, {6, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.width);
        const int half = k.width / 2;
        Canvas c(24, 4, kWhite);
        drawCappedImage(c.dc, k.id, RECT{1, 1, 21, 3});
        EXPECT_EQ(c.at(1, 1), column(0));
        EXPECT_EQ(c.at(half, 1), column(half - 1));
        for (int x = 1 + half; x < 21 - half; ++x) {
            EXPECT_EQ(c.at(x, 2), column(half)) << x;
        }
        EXPECT_EQ(c.at(21 - half, 1), column(k.width - half));
        EXPECT_EQ(c.at(20, 1), column(k.width - 1));
        EXPECT_EQ(c.at(21, 1), 0xFFFFFFu);
    }
}

TEST_F(GdiKit, BitmapHolderAndPngRectangles) {
    Canvas c(20, 20, kWhite);
    BitmapDC missing;
    missing.load(c.dc, 404);
    EXPECT_EQ(missing.height(), 0);
    missing.draw(0, 0);
    missing.stretch(0, 0, 10, 10, 0, 0, 0, 0);
    EXPECT_EQ(c.inkBox(0xFFFFFF).right, 0);

    BitmapDC odd;
    odd.load(c.dc, 5);
    EXPECT_EQ(odd.height(), 2);
    odd.stretch(0, 0, 10, 4, 0, 0, 0, 0); // the whole bitmap, two pixels per column
    EXPECT_EQ(c.at(0, 3), column(0));
    EXPECT_EQ(c.at(9, 3), column(4));
    odd.release();

    c.clear(kWhite);
    RECT r{5, 6, 0, 0};
    drawPngInRect(c.dc, r, 7);
    EXPECT_EQ(r, (RECT{5, 6, 9, 9}));
    EXPECT_EQ(c.inkBox(0xFFFFFF), (RECT{5, 6, 7, 9}));

    c.clear(kWhite);
    drawPngResource(c.dc, 7);
    EXPECT_EQ(c.inkBox(0xFFFFFF), (RECT{0, 0, 2, 3}));
}

class TextButtonTest : public testui::UiTest {
protected:
    void TearDown() override {
        spyHolder.reset();
        testui::UiTest::TearDown();
    }
    void SetUp() override {
        testui::UiTest::SetUp();
        res.bitmap(11, 4, 40, toolkittest::solid(0xC0C0C0));
        res.bitmap(12, 1, 40, toolkittest::solid(0xC0C0C0));
        res.bitmap(13, 4, 40, toolkittest::solid(0xC0C0C0));
        res.bitmap(14, 4, 40, toolkittest::solid(0x404040));
        res.bitmap(15, 1, 40, toolkittest::solid(0x404040));
        res.bitmap(16, 4, 40, toolkittest::solid(0x404040));
        res.install();
        spyHolder = std::make_unique<testui::MessageSpy>();
        owner = spy().create(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, testui::paints(0xFFFFFF));
        const UINT ids[6] = {11, 12, 13, 14, 15, 16};
        button.init(owner, L"확인", 20, 20, 100, 40, 4369, ids);
        spy().setHandler(owner, [this](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
            if (m == WM_LBUTTONDOWN) {
                return button.onLButtonDown(w, l);
            }
            if (m == WM_LBUTTONUP) {
                return button.onLButtonUp(w, l);
            }
            return std::nullopt;
        });
        testui::pump();
        HDC dc = GetDC(owner);
        button.onPaint(dc);
        ReleaseDC(owner, dc);
    }
    int commands() const {
        int n = 0;
        for (const auto& e : spy().entries()) {
            n += e.hwnd == owner && e.message == WM_COMMAND && e.wParam == 4369 && e.lParam == 0;
        }
        return n;
    }
    Resources res;
    // Made after the window system started: starting it forgets the classes registered before.
    std::unique_ptr<testui::MessageSpy> spyHolder;
    testui::MessageSpy& spy() const { return *spyHolder; }
    HWND owner = nullptr;
    TextButton button;
};

TEST_F(TextButtonTest, ReleaseOutsideSendsNothingAndReleaseInsideSendsOnce) {
    EXPECT_EQ(testui::pixel(22, 22), 0xC0C0C0u);
    testui::press(30, 30);
    EXPECT_TRUE(button.pressed);
    EXPECT_EQ(testui::pixel(22, 22), 0x404040u);
    EXPECT_EQ(GetCapture(), owner);
    testui::release(150, 90);
    EXPECT_FALSE(button.pressed);
    EXPECT_EQ(testui::pixel(22, 22), 0xC0C0C0u);
    EXPECT_EQ(commands(), 0);

    testui::tap(60, 40);
    EXPECT_EQ(commands(), 1);
    EXPECT_EQ(GetCapture(), nullptr);

    // A press outside does not arm it.
    testui::press(150, 90);
    testui::release(60, 40);
    EXPECT_EQ(commands(), 1);
}

TEST_F(TextButtonTest, LongCaptionIsClippedToTheButton) {
    button.caption = L"아주 아주 아주 아주 긴 버튼 이름입니다";
    HDC dc = GetDC(owner);
    button.paint(dc);
    ReleaseDC(owner, dc);
    platform::ScreenImage shot = testui::screen();
    // Outside the button the owner's white stays untouched.
    EXPECT_TRUE(testui::solid(shot, RECT{0, 0, 20, 100}, 0xFFFFFF));
    EXPECT_TRUE(testui::solid(shot, RECT{120, 0, 200, 100}, 0xFFFFFF));
    // Black caption ink reaches both ends of the button: clipped, not shortened.
    bool inkLeft = false, inkRight = false;
    for (int y = 20; y < 60; ++y) {
        for (int dx = 0; dx < 12; ++dx) {
            inkLeft |= shot.at(20 + dx, y) != 0xC0C0C0;
            inkRight |= shot.at(119 - dx, y) != 0xC0C0C0;
        }
    }
    EXPECT_TRUE(inkLeft);
    EXPECT_TRUE(inkRight);
}

} // namespace
