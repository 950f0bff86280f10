// The toolkit's drawing on one screen with the program's own images: status rows and a tagged row of the
// table view with a transit icon, push buttons, fills and a frame of the drawing kit, and an HTML view
// showing a page of the stand-in.
#include <chrono>
#include <thread>

#include "platform/classlib.h"
#include "platform/controls.h"
#include "real_time.h"
#include "standin/StandinProcess.h"
#include "toolkit/GdiKit.h"
#include "toolkit/HtmlViewChild.h"
#include "toolkit/tableview/ImageUtil.h"
#include "toolkit/tableview/TableViewRows.h"
#include "ui_harness.h"

namespace {

class ToolkitDemo : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        module = platform::mainModule(); // the program's resource table
        spy = std::make_unique<testui::MessageSpy>();
        window = spy->create(WS_POPUP | WS_VISIBLE, 0, 0, 480, 800, nullptr, testui::paints(0xFFFFFF));
        testui::pump();
    }
    void TearDown() override {
        spy.reset();
        testui::UiTest::TearDown();
    }
    // One row as the row painter will place it: image cells moved into the row, then the texts.
    void drawRow(HDC dc, TableViewRows& rows, TableItem* item, int y) {
        for (auto& cell : item->imageCells) {
            const int x = cell->x;
            const int cy = cell->y;
            cell->y = y + (item->height - cell->height) / 2;
            rows.drawImageCell(dc, cell.get());
            cell->y = cy;
            cell->x = x;
        }
        rows.drawTextCells(dc, item, y, false);
        fillRectXYWH(dc, 0, y + item->height - 1, 480, 1, 0xD8D8D8);
    }
    HINSTANCE module = nullptr;
    std::unique_ptr<testui::MessageSpy> spy;
    HWND window = nullptr;
};

TEST_F(ToolkitDemo, RowsButtonsAndFrames) {
    HDC dc = GetDC(window);
    fillRectXYWH(dc, 0, 0, 480, 60, 0x783C1E);
    {
        FontSelector font(dc);
        font.select(24, 700);
        SetTextColor(dc, 0xFFFFFF);
        RECT title{0, 0, 480, 60};
        DrawTextW(dc, L"정류장 도착 정보", -1, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }

    TableViewRows rows(module, 480);
    rows.setStyle(14);
    const wchar_t* statuses[] = {L"0", L"1", L"2", L"3"};
    const wchar_t* names[] = {L"서울역 버스환승센터", L"숭례문", L"시청앞 덕수궁",
                              L"아주 긴 이름의 정류장이 화면을 넘어갑니다"};
    int y = 60;
    for (int i = 0; i < 4; ++i) {
        TableItem* item = rows.addStatusItem(names[i], L"다음 정류장 방면", statuses[i], L"3분", 0, nullptr);
        ASSERT_NE(item, nullptr) << i;
        drawRow(dc, rows, item, y);
        y += item->height;
    }
    rows.setStyle(0);
    TableItem* tagged = rows.addTaggedItem(L"서울역", L"서울 중구 한강대로 405", L"지하철", nullptr);
    ASSERT_NE(tagged, nullptr);
    drawRow(dc, rows, tagged, y);
    y += tagged->height;
    // A transit code's inline icon, as the transit rows draw it inside their lines.
    rows.addTransitSummaryItem(L"버스 → 지하철 1호선", {101}, L"", L"", L"", L"", L"", nullptr);
    ItemImageBMP* bus = rows.icon(101);
    ASSERT_NE(bus, nullptr);
    bus->x = 440;
    bus->y = y - 54;
    ImageUtil::drawPngCell(dc, bus);

    // The drawing kit: two capped push buttons with captions, a framed box and a PNG in a rectangle.
    const int by = y + 20;
    drawCappedImage(dc, 371, RECT{31, by, 199, by + 52});
    drawCappedImage(dc, 367, RECT{206, by, 374, by + 52});
    {
        FontSelector font(dc);
        font.select(24, 700);
        SetTextColor(dc, 0x693230);
        RECT ok{31, by, 199, by + 52};
        DrawTextW(dc, L"확인", -1, &ok, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SetTextColor(dc, 0xFFFFFF);
        RECT cancel{206, by, 374, by + 52};
        DrawTextW(dc, L"취소", -1, &cancel, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    drawFrame3D(dc, RECT{388, by - 4, 452, by + 60}, 0xFFFFFF, 0x404040);
    fillRectXYWH(dc, 389, by - 3, 62, 62, 0xC0C0C0);
    RECT icon{392, by, 0, 0};
    drawPngInRect(dc, icon, 482);
    ReleaseDC(window, dc);

    // A page of the stand-in in the HTML view below.
    kivo::standin::harness::StandinProcess standin;
    ASSERT_TRUE(standin.start());
    ASSERT_TRUE(InitHTMLControl(module));
    HtmlViewChild html;
    const int hy = by + 80;
    ASSERT_NE(html.create(window, 0, hy, 480, 800 - hy, WS_CHILD | WS_VISIBLE), nullptr);
    const std::wstring page = L"http://127.0.0.1:" + std::to_wstring(standin.port()) + L"/pages/index.html";
    html.navigate(page.c_str());
    testsupport::waitUntil([&] { return spy->count(window, WM_NOTIFY) > 0; }, [] { testui::pump(); });
    EXPECT_EQ(spy->count(window, WM_NOTIFY), 1);

    const std::string path = testui::saveScreen("toolkit_demo.png");
    SCOPED_TRACE(path);
    platform::ScreenImage shot = testui::screen();
    // The turn arrows sit at key 5 of style 14, one per row, each its own (ahead, left, right, back).
    EXPECT_NE(shot.at(480 - 64 + 20, 60 + 40), 0xFFFFFFu);
    auto sameIcon = [&](int rowA, int rowB) {
        for (int dy = 20; dy < 60; ++dy) {
            for (int dx = 0; dx < 40; ++dx) {
                if (shot.at(480 - 64 + dx, 60 + rowA * 80 + dy) !=
                    shot.at(480 - 64 + dx, 60 + rowB * 80 + dy)) {
                    return false;
                }
            }
        }
        return true;
    };
    EXPECT_FALSE(sameIcon(0, 1));
    EXPECT_FALSE(sameIcon(1, 2));
    EXPECT_FALSE(sameIcon(2, 3));
    // The buttons' middle columns stretch across; the frame has its two colours.
    EXPECT_EQ(shot.at(60, by + 26), 0xECE8DEu);
    EXPECT_EQ(shot.at(230, by + 26), 0x305CA8u);
    EXPECT_EQ(shot.at(388, by - 4), 0xFFFFFFu);
    EXPECT_EQ(shot.at(451, by + 59), 0x404040u);
    EXPECT_EQ(icon.right, 392 + 56);
}

} // namespace
