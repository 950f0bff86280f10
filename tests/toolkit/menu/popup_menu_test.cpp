/*
 * Drives a popup menu through injected touches and checks its size, placement, pixels, window
 * state and the commands its owner receives. The fixture registers a dialog template and two mark
 * images, then puts up a full-screen owner whose messages a spy records. Each test that opens a
 * window builds a model, shows it through showAt and presses at screen positions worked out from
 * 50-pixel rows. A chosen row hides the menu at once, but its window is destroyed later, so those
 * tests wait for that before reading the recorded commands.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "drawing_support.h"
#include "platform/dialog.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "real_time.h"
#include "toolkit/GdiKit.h"
#include "toolkit/menu/PopupMenu.h"
#include "ui_harness.h"

namespace {

constexpr uint32_t kRowPressed = 0x9BA189;
// The two marks are plain colours that differ from each other, so one pixel tells which image a
// radio row shows. They carry no alpha because the sampled pixels are compared without it; SetUp
// adds it when building the images.
constexpr uint32_t kCheckedMark = 0x20A020;
constexpr uint32_t kUncheckedMark = 0xC0C0C0;
// These ids tie the registered images to the radio records in sampleModel, so both places must use
// the same ones.
constexpr WORD kCheckedId = 657;
constexpr WORD kUncheckedId = 656;

// A model that tells when it is deleted.
class TrackedModel : public MenuModel {
public:
    // The flag belongs to the caller and must outlive the model, since the destructor writes
    // through it.
    explicit TrackedModel(bool* deleted) : m_deleted(deleted) {}
    ~TrackedModel() override { *m_deleted = true; }

private:
    bool* m_deleted;
};

class PopupMenuTest : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        platform::DialogTemplate popup(WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | DS_SETFONT, 0, 0, 0,
                                       102, 126);
        popup.font(8, L"MS Shell Dlg");
        blobs[0] = popup.bytes();
        blobs[1] = testsupport::pngFile(20, 20, toolkittest::solid(0xFF000000 | kCheckedMark));
        blobs[2] = testsupport::pngFile(20, 20, toolkittest::solid(0xFF000000 | kUncheckedMark));
        // The items point into the blobs' storage, so the blobs must not be resized or reassigned
        // from here until the table is unregistered.
        items[0] =
            platform::ResourceItem{nullptr, 5, nullptr, kPopupMenuTemplate, blobs[0].data(), blobs[0].size()};
        items[1] = platform::ResourceItem{L"PNG", 0, nullptr, kCheckedId, blobs[1].data(), blobs[1].size()};
        items[2] = platform::ResourceItem{L"PNG", 0, nullptr, kUncheckedId, blobs[2].data(), blobs[2].size()};
        table = platform::ResourceTable{nullptr, items, 3, nullptr, 0};
        platform::registerResourceTable(&table);
        spy = std::make_unique<testui::MessageSpy>();
        owner = spy->create(WS_POPUP | WS_VISIBLE, 0, 0, 480, 800, nullptr, testui::paints(0x000000));
        SetForegroundWindow(owner);
        testui::pump();
    }
    void TearDown() override {
        platform::unregisterResourceTable(&table);
        // The spy goes before the base fixture is torn down, and only after the test body has
        // finished reading its entries.
        spy.reset();
        testui::UiTest::TearDown();
    }

    // Rows of 50 pixels: a header, two plain rows (1, 2) and a radio group 10..12 with 11 checked.
    static MenuModel* sampleModel(MenuModel* root = nullptr) {
        MenuModel* menu = root ? root : MenuModel::create(L"메인");
        menu->appendHeader(L"head");
        menu->appendItem(1, L"first row");
        menu->appendItem(2, L"second");
        MenuItemRecord radio;
        // The id range and both images are set once and shared by the group; the loop changes only
        // the id and the checked flag.
        radio.radioFirstId = 10;
        radio.radioLastId = 12;
        radio.checkedMarkImage = kCheckedId;
        radio.uncheckedMarkImage = kUncheckedId;
        for (uint32_t id = 10; id <= 12; ++id) {
            radio.commandId = id;
            radio.text = L"radio";
            radio.flags = id == 11 ? static_cast<uint32_t>(kMenuChecked) : 0u;
            menu->appendRadioRecord(&radio);
        }
        return menu;
    }

    HWND showAt(MenuModel* model, int x, int y, const RECT* anchor = nullptr) {
        // The fixture never deletes the popup, so this pointer is for use only while the menu's
        // window is open.
        popup = new PopupMenu(model);
        if (anchor) {
            popup->setAnchorRect(*anchor);
        }
        HWND w = popup->show(owner, x, y);
        testui::pump();
        return w;
    }

    RECT windowRect(HWND w) const {
        RECT r{};
        GetWindowRect(w, &r);
        return r;
    }

    // The closer thread destroys the window on the UI thread: pump until it is gone.
    void waitUntilClosed(HWND w) {
        testsupport::waitUntil([&] { return !IsWindow(w); }, [] { testui::pump(); });
        // Handles what is still queued once the window has gone, so that commands() reads a
        // settled list.
        testui::pump();
    }

    std::vector<testui::MessageSpy::Entry> commands() const {
        std::vector<testui::MessageSpy::Entry> out;
        for (const auto& e : spy->entries()) {
            if (e.hwnd == owner && e.message == WM_COMMAND) {
                out.push_back(e);
            }
        }
        return out;
    }

    std::vector<uint8_t> blobs[3];
    platform::ResourceItem items[3]{};
    platform::ResourceTable table{};
    std::unique_ptr<testui::MessageSpy> spy;
    HWND owner = nullptr;
    PopupMenu* popup = nullptr;
};

// The model is deleted by the time show() returns null, with no message pumping in between.
TEST_F(PopupMenuTest, WithoutRowsNothingIsShownAndTheModelGoes) {
    bool deleted = false;
    auto* empty = new TrackedModel(&deleted);
    HWND w = (new PopupMenu(empty))->show(owner, 10, 10);
    EXPECT_EQ(w, nullptr);
    EXPECT_TRUE(deleted);
}

TEST_F(PopupMenuTest, SizeComesFromTheWidestLabelAndTheRowHeights) {
    HWND w = showAt(sampleModel(), 20, 100);
    ASSERT_TRUE(w);
    HDC dc = GetDC(owner);
    SIZE extent{};
    {
        // The inner scope ends the selector while the DC is still held, before ReleaseDC. The
        // label must be measured in the menu's own font, or the expected width would not match.
        FontSelector font(dc);
        font.select(kPopupMenuFontHeight, FW_NORMAL);
        GetTextExtentPoint32W(dc, L"first row", 9, &extent);
    }
    ReleaseDC(owner, dc);
    const RECT r = windowRect(w);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right - r.left, extent.cx + 100);
    EXPECT_EQ(r.bottom - r.top, 6 * 50);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(GetForegroundWindow(), w);
}

TEST_F(PopupMenuTest, PlacementFlipsAtTheScreenEdges) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    struct Case {
        int x, y, w, h;
        POINT at;
    };
    // The screen is 480 by 800. In the second case 480 + 200 passes the right edge, giving x =
    // 280, and 700 + 582 passes the bottom, giving y = 118. In the fourth, 300 - 582 would be
    // negative, so the top of the work area is used. The last gives x = -60.
    const Case cases[] = {
        {10, 20, 100, 300, {10, 20}},
        {480, 700, 200, 582, {280, 700 - 582}},    // hangs from the right edge, ends at y
        {470, 790, 100, 100, {370, 690}},          // both flipped
        {480, 300, 200, 582, {280, work.top}},     // flipped above the work area: its top
        {50, 10, 600, 100, {(480 - 600) / 2, 10}}, // wider than the screen: centred
    };
    for (const Case& c : cases) {
        const POINT at = PopupMenu::placeWindow(c.x, c.y, c.w, c.h);
        EXPECT_EQ(at.x, c.at.x) << c.x << "," << c.y;
        EXPECT_EQ(at.y, c.at.y) << c.x << "," << c.y;
    }
}

TEST_F(PopupMenuTest, ReleaseOnThePressedRowSendsItsCommandOnceOnTheUiThread) {
    HWND w = showAt(sampleModel(), 0, 100);
    ASSERT_TRUE(w);
    testui::press(60, 100 + 75); // "first row"
    // Sampled at x = 5, near the row's left edge, to read the background and not the label.
    EXPECT_EQ(testui::pixel(5, 100 + 75), kRowPressed);
    testui::release(60, 100 + 75);
    EXPECT_FALSE(IsWindowVisible(w)); // hidden at once
    waitUntilClosed(w);
    EXPECT_FALSE(IsWindow(w));
    const auto sent = commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wParam, 1u);
    EXPECT_EQ(sent[0].lParam, 0);
    // The window is closed with the help of another thread, so this makes sure the command still
    // arrives on the thread that owns the window.
    EXPECT_EQ(sent[0].threadId, GetCurrentThreadId());
}

TEST_F(PopupMenuTest, HeadersAndMovedReleasesChooseNothing) {
    HWND w = showAt(sampleModel(), 0, 100);
    ASSERT_TRUE(w);
    testui::tap(60, 100 + 25); // the header
    EXPECT_EQ(testui::pixel(60, 100 + 5), 0xFFFFFFu);
    testui::press(60, 100 + 75);
    testui::release(60, 100 + 125);                   // on another row
    EXPECT_EQ(testui::pixel(5, 100 + 75), 0xFFFFFFu); // back to the normal look
    testui::pump();
    // Closing involves another thread running in real time, so a wrongly started close needs this
    // real delay to show up before the checks below.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    testui::pump();
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_TRUE(commands().empty());
}

TEST_F(PopupMenuTest, PressingARadioRowMovesTheMarkAndAMovedReleaseGivesItBack) {
    MenuModel* model = sampleModel();
    HWND w = showAt(model, 0, 100);
    ASSERT_TRUE(w);
    // Row 10 is the fourth row, 150 to 199 in the menu, so 175 is its middle; row 11 follows 50
    // pixels lower.
    const int row10 = 100 + 175;
    const int row11 = 100 + 225;
    EXPECT_EQ(testui::pixel(25, row11), kCheckedMark);
    EXPECT_EQ(testui::pixel(25, row10), kUncheckedMark);
    testui::press(100, row10);
    EXPECT_EQ(testui::pixel(25, row10), kCheckedMark);
    EXPECT_EQ(testui::pixel(25, row11), kUncheckedMark);
    EXPECT_TRUE(model->findItem(10)->isChecked());
    // Offset 75 is the "first row" item, outside the radio group, so the press on row 10 is
    // abandoned and row 11 must get its mark back.
    testui::release(100, 100 + 75);
    EXPECT_EQ(testui::pixel(25, row11), kCheckedMark);
    EXPECT_EQ(testui::pixel(25, row10), kUncheckedMark);
    EXPECT_TRUE(model->findItem(11)->isChecked());
    EXPECT_FALSE(model->findItem(10)->isChecked());

    testui::tap(100, row10); // now chosen
    EXPECT_FALSE(IsWindowVisible(w));
    waitUntilClosed(w);
    const auto sent = commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wParam, 10u);
}

TEST_F(PopupMenuTest, ATapOutsideClosesWithoutCommandButNotOnTheAnchor) {
    const RECT anchor{380, 700, 470, 770};
    HWND w = showAt(sampleModel(), 0, 100, &anchor);
    ASSERT_TRUE(w);
    // The point lies inside the anchor and below the menu, which ends at y = 400.
    testui::tap(400, 720);
    EXPECT_TRUE(IsWindow(w)) << "a tap on the anchor leaves it to the anchor's own handler";
    // Brings the menu to the front again, so the second tap meets an active menu whatever the
    // first one did to the activation.
    SetForegroundWindow(w);
    testui::pump();
    testui::tap(300, 50);
    // Unlike after a chosen row, no wait is needed here: the window is already gone when the tap
    // returns.
    EXPECT_FALSE(IsWindow(w));
    EXPECT_TRUE(commands().empty());
}

TEST_F(PopupMenuTest, ATallMenuStartsItsRowsBelowABand) {
    MenuModel* model = MenuModel::create(L"메인");
    // Twenty rows of 50 need 1000 pixels, more than the 800 of the screen, which makes the menu
    // tall. Its window is then 600 high, and the first row spans 50 to 99, so a tap at offset 75
    // hits it.
    for (uint32_t id = 1; id <= 20; ++id) {
        model->appendItem(id, L"row");
    }
    HWND w = showAt(model, 0, 0);
    ASSERT_TRUE(w);
    EXPECT_TRUE(popup->isTall());
    const RECT r = windowRect(w);
    EXPECT_EQ(r.bottom - r.top, 800 - 200);
    EXPECT_EQ(model->itemAt(0)->record().rect.top, 50);
    testui::tap(60, r.top + 75); // the first row
    waitUntilClosed(w);
    const auto sent = commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wParam, 1u);
}

} // namespace
