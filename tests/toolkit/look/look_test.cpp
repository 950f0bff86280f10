// The toolkit drawn with the program's own images and strings, as the program shows its lists: a list of
// mixed rows scrolled with its thumb, a pressed and a focused row; transit summaries with their inline
// icons; a route's summary header and its steps' vehicle icons; the tab bar; the pop-up frame. Each
// compares what is drawn with the program's image at that place, and writes its screenshot for review.
#include <cstdio>

#include "table_support.h"
#include "toolkit/GdiKit.h"
#include "toolkit/TabBar.h"
#include "toolkit/tableview/ImageUtil.h"
#include "toolkit/tableview/TableViewRows.h"

namespace {

using toolkittest::Canvas;

// A pixel of one of the program's bitmaps (0x00RRGGBB).
uint32_t bitmapPixel(WORD id, int x, int y) {
    HBITMAP bitmap = LoadBitmapW(platform::mainModule(), MAKEINTRESOURCEW(id));
    EXPECT_NE(bitmap, nullptr) << "bitmap " << id;
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    Canvas canvas(info.bmWidth, info.bmHeight);
    HDC source = CreateCompatibleDC(canvas.dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    BitBlt(canvas.dc, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(bitmap);
    return canvas.at(x, y);
}

// A pixel of one of the program's PNG images drawn over a ground of the colour (COLORREF).
uint32_t pngPixel(WORD id, int x, int y, COLORREF ground) {
    std::unique_ptr<ItemImageBMP> cell(
        ImageUtil::loadImageResource(platform::mainModule(), id, ImageUtil::kPng));
    EXPECT_NE(cell, nullptr) << "PNG " << id;
    if (!cell) {
        return 0;
    }
    Canvas canvas(cell->width, cell->height, ground);
    ImageUtil::drawPngCell(canvas.dc, cell.get());
    return canvas.at(x, y);
}

int count(RECT r, uint32_t colour) {
    const platform::ScreenImage image = testui::screen();
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            n += (image.at(x, y) & 0xFFFFFF) == colour;
        }
    }
    return n;
}

class Look : public tabletest::TableTest {
protected:
    HINSTANCE installResources() override { return platform::mainModule(); }
    static void save(const char* name) { std::printf("screenshot: %s\n", testui::saveScreen(name).c_str()); }
};

TEST_F(Look, AScrolledListShowsTheThumbAndThePressedAndFocusedRows) {
    TableViewWindow& page = makeList(1);
    page.rows().addTaggedItem(L"서울역", L"서울특별시 용산구 한강대로 405", L"기차역", nullptr);
    page.rows().addTwoLineItem(L"남대문시장", L"서울특별시 중구 남대문시장4길 21");
    page.rows().addStatusItem(L"시청앞 정류장", L"곧 도착", L"1", L"3분", 0, nullptr);
    page.rows().addTextItem(L"운행이 끝난 노선 (선택할 수 없음)", nullptr, 1, 0x000000);
    for (int i = 0; i < 12; ++i) {
        page.rows().addTaggedItem(L"광화문 " + std::to_wstring(i + 1) + L"번 출구", L"종로구 세종대로 172",
                                  L"지하철", nullptr);
    }
    page.rows().addTextItem(L"검색결과 더보기...", nullptr, 0, 0x000000);
    page.scrollToItem(0);
    testui::pump();
    EXPECT_EQ(testui::pixel(5, 40), bitmapPixel(485, 0, 40)); // the focused row
    // The row's button: its middle, drawn over the row.
    EXPECT_EQ(testui::pixel(480 - 21 - 28, 81 + 40), pngPixel(482, 28, 28, 0xFFFFFF));
    // A press held past its delay shows the press background.
    testui::press(200, 200);
    testui::advance(60);
    EXPECT_EQ(testui::pixel(380, 238), bitmapPixel(484, 0, 40));
    save("look_pressed_row.png");
    // Dragged: the thumb at the list's right edge, its middle in the program's colour.
    testui::move(200, 120);
    testui::move(200, 40);
    testui::pump();
    EXPECT_TRUE(table().scrollBarVisible());
    EXPECT_EQ(testui::pixel(480 - 14 + 5, 150), bitmapPixel(165, 5, 0));
    save("look_scrolled_list.png");
    testui::release(200, 40);
    testui::advance(2000);
}

TEST_F(Look, TransitSummariesCarryTheIconsOfTheirCodes) {
    TableViewWindow& page = makeList(11);
    page.rows().addTransitSummaryItem(L"버스 101\u2192지하철 2호선\u2192버스 103", {101, 61102, 103},
                                      L"1,250원", L"42분", L"km12.5km", L"", L"환승 2회", nullptr);
    page.rows().addTransitSummaryItem(L"지하철 1호선\u2192버스", {61101, 62401}, L"", L"35분", L"km9.8km",
                                      L"", L"", nullptr);
    testui::pump();
    // The first icon at the summary's place (35, 25); the others after their arrows.
    EXPECT_EQ(testui::pixel(35 + 14, 25 + 16), pngPixel(261, 14, 16, 0xEDEEF3));
    const COLORREF ground = 0xEDEEF3; // the style's ground behind the rows
    for (const auto& [id, top] : {std::pair<int, int>{464, 0}, {263, 0}, {463, 191}, {636, 191}}) {
        const int inRow = count(RECT{0, top, 480, top + 120}, pngPixel(WORD(id), 14, 16, ground));
        EXPECT_GT(inRow, 0) << "icon " << id;
    }
    save("look_transit_summaries.png");
}

TEST_F(Look, ARoutesSummaryHeaderAndItsStepsIcons) {
    TableViewWindow& page = makeList(12);
    page.rows().addCarRouteSummaryItem(L"1,250원", L"42분", L"km12.5km", L"", L"", nullptr);
    page.rows().addImageItem(L"서울시청", 596, nullptr, ImageUtil::kPng);
    page.rows().addIconItem(L"2호선", 0, transitTypeIconId(61102), nullptr);
    page.rows().addIconItem(L"402", 0, transitTypeIconId(101), nullptr);
    page.rows().addImageItem(L"명동성당", 597, nullptr, ImageUtil::kPng);
    testui::pump();
    // The header is the program's bitmap, one to one on a 480-pixel screen; the texts lie on it.
    EXPECT_EQ(testui::pixel(5, 100), bitmapPixel(628, 5, 100));
    EXPECT_EQ(testui::pixel(470, 190), bitmapPixel(628, 470, 190));
    // The line 2 train and the bus beside their steps (rows at 198 and 279).
    EXPECT_EQ(testui::pixel(17 + 24, 279 + 13 + 20), pngPixel(217, 24, 20, 0xFFFFFF));
    EXPECT_GT(count(RECT{0, 360, 70, 440}, pngPixel(206, 24, 20, 0xFFFFFF)), 0);
    save("look_route_steps.png");
}

TEST_F(Look, TheTabsAreTheProgramsAndTheSelectedOneStandsInFront) {
    ImageTabBar bar;
    ASSERT_TRUE(bar.create(parent, RECT{0, 0, 480, 696}));
    TabTitle titles[2] = {};
    wcsncpy(titles[0].text, L"장소(8)", 255);
    wcsncpy(titles[1].text, L"주소(19)", 255);
    bar.setTabs(2, titles);
    bar.selectTab(1);
    bar.list()->page(1)->setStyle(0);
    for (int i = 0; i < 12; ++i) {
        bar.list()->page(1)->rows().addTextItem(L"서울특별시 중구 태평로1가 " + std::to_wstring(i + 1),
                                                nullptr, 0, 0);
    }
    bar.Invalidate(FALSE);
    testui::pump();
    // Tab 1 selected at (240, 6), tab 0 at (14, 12): middles, the cap beside the selected tab, the row.
    EXPECT_EQ(testui::pixel(300, 6 + 40), bitmapPixel(185, 0, 40));
    EXPECT_EQ(testui::pixel(100, 12 + 40), bitmapPixel(188, 0, 40));
    EXPECT_EQ(testui::pixel(14 + 225 - 10 + 9, 12 + 30), bitmapPixel(616, 9, 30));
    EXPECT_EQ(testui::pixel(1, 3), bitmapPixel(409, 1, 116 + 3));
    save("look_tabs.png");
    bar.DestroyWindow();
}

TEST_F(Look, ThePopUpFrameIsTheProgramsBody) {
    auto* window = new CctvRegionWindow(180);
    ASSERT_NE(window->create(parent, 0), nullptr);
    window->SetWindowPos(nullptr, 0, 100, 480, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
    RECT client{};
    window->GetClientRect(&client);
    Canvas canvas(client.right, client.bottom, 0x0000FF);
    window->paint(canvas.dc);
    for (const auto& [x, y] : {std::pair<int, int>{3, 5}, {224, 2}, {440, 68}}) {
        EXPECT_EQ(canvas.at(16 + x, 64 + y), bitmapPixel(532, x, y)) << x << "," << y; // the body's top
    }
    EXPECT_EQ(canvas.at(16 + 1, 250), bitmapPixel(537, 1, 0)); // its sides, stretched
    EXPECT_EQ(canvas.at(16 + 200, 331 + 3), bitmapPixel(533, 200, 3));
    EXPECT_EQ(canvas.at(37 + 200, 165 + 80), bitmapPixel(535, 200, 80)); // the inner panel
    HDC dc = window->GetDC();
    BitBlt(dc, 0, 0, client.right, client.bottom, canvas.dc, 0, 0, SRCCOPY);
    window->ReleaseDC(dc);
    save("look_popup_frame.png");
    window->DestroyWindow();
    delete window;
}

} // namespace
