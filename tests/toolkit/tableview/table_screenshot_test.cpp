// Screenshots for review: a list of mixed rows (tagged, two-line, status, disabled, focused, the row
// asking for more results) scrolled with its thumb shown, and a list of transit summaries.
#include <cstdio>

#include "table_support.h"

using tabletest::TableTest;

namespace {

// The tests fill a list, paint it with testui::pump, save the screen as a PNG and print the path
// that saveScreen returns. They also check a pixel of the thumb and one of the first route icon,
// so a picture that lacks either fails without anyone looking at it.
class TableScreenshot : public TableTest {};

TEST_F(TableScreenshot, MixedRowsWhileScrolling) {
    TableViewWindow& page = makeList(1);
    page.addTaggedItem(L"서울역", L"서울특별시 용산구 한강대로 405", L"기차역", nullptr);
    page.addTwoLineItem(L"남대문시장", L"서울특별시 중구 남대문시장4길 21");
    page.addStatusItem(L"시청앞 정류장", L"곧 도착", L"1", L"3분", 0, nullptr);
    page.addTextItem(L"운행이 끝난 노선 (선택할 수 없음)", nullptr, 1, 0x000000);
    for (int i = 0; i < 12; ++i) {
        page.addTaggedItem(L"광화문 " + std::to_wstring(i + 1) + L"번 출구", L"종로구 세종대로 172",
                           L"지하철", nullptr);
    }
    page.addTextItem(L"검색결과 더보기...", nullptr, 0, 0x000000);
    page.scrollToItem(5);
    testui::press(200, 600);
    testui::advance(200);
    // The 80 pixels from 600 to 520 pass the drag threshold of 20, so the list scrolls and its
    // thumb appears.
    testui::move(200, 520);
    testui::move(200, 450);
    testui::pump();
    EXPECT_TRUE(table().scrollBarVisible());
    EXPECT_EQ(testui::pixel(470, 150), tabletest::kThumb);
    // Saved while the finger is still down, because the thumb starts to fade once the drag ends.
    std::printf("screenshot: %s\n", testui::saveScreen("table_mixed_rows.png").c_str());
    testui::release(200, 450);
    // Lets the movement and the fade that follow the release finish before the list is destroyed.
    testui::advance(2000);
}

TEST_F(TableScreenshot, TransitSummaries) {
    TableViewWindow& page = makeList(11);
    page.addTransitSummaryItem(L"버스 101\u2192지하철 2호선\u2192버스 103", {101, 102, 103}, L"1,250원",
                               L"42분", L"km12.5km", L"", L"환승 2회", nullptr);
    page.addTransitSummaryItem(L"지하철 1호선\u2192버스", {102, 101}, L"", L"35분", L"km9.8km", L"", L"",
                               nullptr);
    page.addTransitSummaryItem(L"시청에서 출발하여 광화문을 지나 경복궁까지 가는 아주 긴 경로 설명\u2192버스",
                               {101, 103}, L"2,050원", L"58분", L"km20.1km", L"", L"막차 23:40", nullptr);
    testui::pump();
    std::printf("screenshot: %s\n", testui::saveScreen("table_transit.png").c_str());
    // The first row's first code is 101, whose generated icon is solid 0x2060C0.
    EXPECT_EQ(testui::pixel(40, 30), 0x2060C0u);
}

} // namespace
