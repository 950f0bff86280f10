// The list dialogs: the chosen row goes to the parent and the dialog closes itself; the pop-up frame.
#include "screens_support.h"
#include "toolkit/ListControl.h"

using screentest::ScreensTest;
using toolkittest::Canvas;

namespace {

// Each test starts from a freshly opened dialog under the fixture's parent and then looks at what
// is left: whether the window still exists, and which WM_USER messages the spy recorded for the
// parent.
class ListDialogs : public ScreensTest {
protected:
    // Sets m_autoDelete before the window exists, then builds the list by hand. Nothing here
    // deletes the dialog, so tests copy m_hWnd first and leave the pointer alone once it has
    // closed.
    ListDialog* open() {
        auto* dialog = new ListDialog(180);
        dialog->m_autoDelete = 1;
        EXPECT_NE(dialog->create(parent, 0), nullptr);
        dialog->m_list.create(instance, dialog->m_hWnd);
        dialog->m_list.setStyle(0);
        dialog->m_list.rows().addTextItem(L"서울", nullptr, 0, 0);
        dialog->m_list.rows().addTextItem(L"경기", nullptr, 0, 0);
        dialog->m_hasList = true;
        testui::pump();
        return dialog;
    }
};

TEST_F(ListDialogs, AChosenRowGoesToTheParentAndClosesTheDialog) {
    ListDialog* dialog = open();
    HWND window = dialog->m_hWnd;
    RECT r{};
    GetWindowRect(window, &r);
    testui::tap(r.left + 50, r.top + 120);
    EXPECT_FALSE(IsWindow(window));
    // wParam is 0 and lParam is the index of the tapped row: 1 stands for the second row, 경기.
    EXPECT_EQ(userMessages(parent), (std::vector<std::pair<WPARAM, LPARAM>>{{0, 1}}));
}

TEST_F(ListDialogs, CancelClosesWithoutAChoice) {
    ListDialog* dialog = open();
    HWND window = dialog->m_hWnd;
    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    testui::pump();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(userMessages(parent).empty());
}

TEST_F(ListDialogs, PopupFrameParts) {
    Canvas canvas(480, 400, 0xFFFFFF);
    paintPopupFrame(canvas.dc, RECT{0, 0, 480, 400});
    // The fixture fills each frame image with one grey made from its id, so a pixel tells which
    // image was drawn there: 524 gives 124 x 0x010101 = 0x7C7C7C.
    auto colour = [](int id) { return 0x010101u * (uint32_t)(id - 400); };
    EXPECT_EQ(canvas.at(0, 10), colour(524));
    EXPECT_EQ(canvas.at(240, 10), colour(523));
    EXPECT_EQ(canvas.at(478, 10), colour(522)); // the right edge is not covered by the middle
    EXPECT_EQ(canvas.at(20, 70), colour(532));
    EXPECT_EQ(canvas.at(20, 200), colour(537));
    EXPECT_EQ(canvas.at(20, 332), colour(533));
    EXPECT_EQ(canvas.at(40, 170), colour(535));
    // Still the canvas's white: the frame leaves this spot unpainted.
    EXPECT_EQ(canvas.at(5, 60), 0xFFFFFFu);
}

TEST_F(ListDialogs, TheCctvPopupPaintsItsFrameOnce) {
    auto* window = new CctvRegionWindow(180);
    ASSERT_NE(window->create(parent, 0), nullptr);
    RECT client{};
    GetClientRect(window->m_hWnd, &client);
    Canvas canvas(client.right, client.bottom, 0x0000FF);
    window->paint(canvas.dc);
    EXPECT_EQ(canvas.at(0, 48), 0x7C7C7Cu); // the title bar's left edge
    // 0x7B7B7B is the grey of image 523, the bar's middle. A box that is not empty means something
    // was drawn over it; the 2 pixels left out on each side keep the edge images from counting.
    EXPECT_NE(canvas.inkBox(0x7B7B7B, RECT{2, 0, client.right - 2, 47}), (RECT{0, 0, 0, 0})); // the title
    // Later paints copy the kept buffer, whatever the resources do meanwhile.
    canvas.clear(0x0000FF);
    window->paint(canvas.dc);
    EXPECT_EQ(canvas.at(0, 48), 0x7C7C7Cu);
    window->DestroyWindow();
    delete window;
}

} // namespace
