// Painting on the shared screen: erasing, exposure, clipping.
#include <functional>
#include <utility>

#include "platform/kernel.h"
#include "ui_harness.h"

using testui::MessageSpy;
using testui::solid;

namespace {

// Checks which pixels the shared screen holds after windows overlap, appear, move, hide or are
// destroyed. The windows paint plain colours, so a rectangle of one colour tells which window drew
// there last, and the spy's record tells which windows were asked to draw. Invalidating only marks
// an area: the drawing happens when WM_PAINT is handled, which is why the tests pump between a
// change and a look at the screen. A popup made later lies above the earlier ones, so the order of
// creation sets what covers what.
class Painting : public testui::UiTest {};

// Screen pixels are 0x00RRGGBB. A COLORREF keeps red in its lowest byte, so GDI brushes are made
// with RGB() and not from these values.
const uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;

TEST_F(Painting, AWindowThatDoesNotEraseShowsWhatWasUnderIt) {
    MessageSpy spy;
    spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, testui::paints(kRed));
    // The red must be on the screen before the next windows appear, since one of them shows
    // whatever is already there.
    testui::pump();
    // Answers WM_ERASEBKGND with 1 and paints nothing: the red stays.
    HWND clear = spy.create(WS_POPUP | WS_VISIBLE, 50, 50, 50, 50, nullptr, testui::erasesNothing());
    // Erased by the class brush (DefWindowProc): blue.
    HWND brushed = spy.create(WS_POPUP | WS_VISIBLE, 120, 120, 50, 50, nullptr, testui::brushed(kBlue));
    testui::pump();
    auto img = testui::screen();
    // The rectangles give edges and not sizes: a window of 50 by 50 at 50, 50 ends at 100, 100.
    EXPECT_TRUE(solid(img, {50, 50, 100, 100}, kRed));
    EXPECT_TRUE(solid(img, {120, 120, 170, 170}, kBlue));
    EXPECT_TRUE(spy.saw(clear, WM_ERASEBKGND));
    EXPECT_TRUE(spy.saw(brushed, WM_ERASEBKGND));
}

TEST_F(Painting, HidingAWindowRepaintsExactlyWhatItExposed) {
    MessageSpy spy;
    HWND below = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, testui::paints(kGreen));
    HWND above = spy.create(WS_POPUP | WS_VISIBLE, 100, 150, 300, 100, nullptr, testui::paints(kYellow));
    testui::pump();
    EXPECT_TRUE(solid(testui::screen(), {100, 150, 400, 250}, kYellow));
    std::vector<RECT> painted;
    // Installed after the first paint, so the list holds only what hiding the upper window causes.
    spy.setHandler(below, [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_PAINT) {
            RECT r;
            // Read before the window paints, because BeginPaint empties the update region.
            GetUpdateRect(h, &r, FALSE);
            painted.push_back(r);
        }
        // The message is only observed here. The window still has to paint itself, as the green
        // check at the end needs.
        return std::nullopt;
    });
    ShowWindow(above, SW_HIDE);
    testui::pump();
    ASSERT_EQ(painted.size(), 1u);
    // Only the part of `below` that `above` covered: x 100-300, y 150-250.
    EXPECT_EQ(painted[0].left, 100);
    EXPECT_EQ(painted[0].top, 150);
    EXPECT_EQ(painted[0].right, 300);
    EXPECT_EQ(painted[0].bottom, 250);
    auto img = testui::screen();
    EXPECT_TRUE(solid(img, {0, 0, 300, 300}, kGreen));
}

TEST_F(Painting, MovingAndDestroyingExposeTheOldPlace) {
    MessageSpy spy;
    spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, testui::paints(kGreen));
    HWND moving = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, testui::paints(kYellow));
    testui::pump();
    // The old place, 0 to 100, and the new one, 150 to 250, do not overlap, so the whole old
    // square is exposed.
    MoveWindow(moving, 150, 150, 100, 100, TRUE);
    testui::pump();
    auto img = testui::screen();
    EXPECT_TRUE(solid(img, {0, 0, 100, 100}, kGreen));
    EXPECT_TRUE(solid(img, {150, 150, 250, 250}, kYellow));
    DestroyWindow(moving);
    testui::pump();
    EXPECT_TRUE(solid(testui::screen(), {150, 150, 250, 250}, kGreen));
}

TEST_F(Painting, ClipChildrenKeepsTheParentsPaintingOutOfItsChildren) {
    struct Case {
        DWORD parentStyle;
        uint32_t expectedInChild;
    } cases[] = {{WS_CLIPCHILDREN, kBlue}, {0, kRed}};
    for (const Case& c : cases) {
        MessageSpy spy;
        HWND parent = spy.create(WS_POPUP | WS_VISIBLE | c.parentStyle, 0, 0, 200, 200, nullptr,
                                 testui::paints(kGreen));
        spy.create(WS_CHILD | WS_VISIBLE, 50, 50, 50, 50, parent, testui::paints(kBlue));
        testui::pump();
        // Both cases start from the same picture, so a difference after the fill comes from the
        // parent's style alone.
        EXPECT_TRUE(solid(testui::screen(), {50, 50, 100, 100}, kBlue));
        // The parent fills its whole client through its own DC, outside WM_PAINT.
        HDC dc = GetDC(parent);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        RECT all{0, 0, 200, 200};
        FillRect(dc, &all, red);
        // The brush was passed to FillRect and never selected into the DC, so it can be deleted
        // before the DC is released.
        DeleteObject(red);
        ReleaseDC(parent, dc);
        auto img = testui::screen();
        // The strip above the child turns red in both cases, which shows that the fill took place
        // even where the child stays blue.
        EXPECT_TRUE(solid(img, {0, 0, 200, 50}, kRed));
        EXPECT_TRUE(solid(img, {50, 50, 100, 100}, c.expectedInChild)) << "parent style " << c.parentStyle;
        // Takes the child along and clears the screen for the next case.
        DestroyWindow(parent);
        testui::pump();
    }
}

TEST_F(Painting, ClipSiblingsAndInvalidationOfChildren) {
    MessageSpy spy;
    HWND parent =
        spy.create(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 200, nullptr, testui::paints(kGreen));
    HWND lower =
        spy.create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 100, 100, parent, testui::paints(kRed));
    HWND upper =
        spy.create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 50, 50, 100, 100, parent, testui::paints(kBlue));
    testui::pump();
    // The two children share the square from 50 to 100. Repainting the lower one must leave that
    // square to the upper one.
    InvalidateRect(lower, nullptr, TRUE);
    testui::pump();
    auto img = testui::screen();
    // Only the strip above y 50 is checked, the part of the lower child that its sibling does not
    // reach.
    EXPECT_TRUE(solid(img, {0, 0, 100, 50}, kRed));
    EXPECT_TRUE(solid(img, {50, 50, 150, 150}, kBlue)) << "the sibling above stays unpainted over";
    // A parent with WS_CLIPCHILDREN invalidates only itself; without it, its children too.
    spy.clear();
    InvalidateRect(parent, nullptr, TRUE);
    testui::pump();
    EXPECT_FALSE(spy.saw(upper, WM_PAINT));
    // The style is read back and one bit removed, so the other style bits of the parent stay as
    // they were.
    SetWindowLongW(parent, GWL_STYLE, GetWindowLongW(parent, GWL_STYLE) & ~WS_CLIPCHILDREN);
    InvalidateRect(parent, nullptr, TRUE);
    testui::pump();
    EXPECT_TRUE(spy.saw(upper, WM_PAINT));
    EXPECT_TRUE(solid(testui::screen(), {50, 50, 150, 150}, kBlue)) << "children paint after their parent";
}

TEST_F(Painting, UpdateWindowPaintsAtOnceAndValidateRectCancels) {
    MessageSpy spy;
    HWND w = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, testui::paints(kRed));
    testui::pump();
    spy.clear();
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
    // Counted without a pump: UpdateWindow delivers WM_PAINT itself and returns after it was
    // handled.
    EXPECT_EQ(spy.count(w, WM_PAINT), 1);
    RECT r;
    EXPECT_FALSE(GetUpdateRect(w, &r, FALSE));
    InvalidateRect(w, nullptr, FALSE);
    // Empties the update region before the pump, so no second WM_PAINT is produced and the count
    // stays at 1.
    ValidateRect(w, nullptr);
    testui::pump();
    EXPECT_EQ(spy.count(w, WM_PAINT), 1);
}

// A poll that found nothing to paint is not remembered past a change that needs painting.
TEST_F(Painting, APollAfterAnEmptyOneSeesNewPaint) {
    MessageSpy spy;
    HWND parent = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, testui::paints(kRed));
    // Created without WS_VISIBLE, so that showing it later is a real change.
    HWND child = spy.create(WS_CHILD, 10, 10, 50, 50, parent, testui::paints(kBlue));
    // The order matters: the child has to be shown before moving or hiding it can expose anything
    // of the parent.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"invalidated", [&] { InvalidateRect(parent, nullptr, FALSE); }},
        {"child shown", [&] { ShowWindow(child, SW_SHOW); }},
        {"child moved", [&] { SetWindowPos(child, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }},
        {"child hidden", [&] { ShowWindow(child, SW_HIDE); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        testui::pump();
        MSG msg;
        // This is the empty poll whose answer must not outlive the change. The same call is
        // repeated right after it.
        ASSERT_FALSE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
        change();
        // PM_NOREMOVE leaves the paint pending; the pump at the start of the next round draws it.
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    }
}

} // namespace
