// The four caption rows drawn with the program's own images, one under the other on one screen: a title
// bar, a place with its photo, a transfer station between its neighbours, and a web page of the
// stand-in. Writes caption_rows.png for review.
#include <chrono>
#include <thread>

#include "BindSupport.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/engine/MapEngine.h"
#include "generated_images.h"
#include "platform/controls.h"
#include "real_time.h"
#include "screens/detail/PlaceSummaryRow.h"
#include "screens/subway/SubwayCaptionRow.h"
#include "scripted_net.h"
#include "services/model/SearchModels.h"
#include "standin/StandinProcess.h"
#include "toolkit/CaptionRows.h"
#include "toolkit/ListPage.h"
#include "ui_harness.h"

namespace {

class CaptionShot : public testui::UiTest {};

TEST_F(CaptionShot, EveryRowKindOnOneScreen) {
    createGlobalAutoreleasePool();
    auto* core = new captiontest::ScriptedCore();
    MapCore::getInstance()->set(core);
    kivo::standin::harness::StandinProcess standin;
    ASSERT_TRUE(standin.start());
    ASSERT_TRUE(InitHTMLControl(nullptr));
    testui::MessageSpy spy;
    HWND screen = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 480, 800, nullptr, testui::paints(0xFFFFFF));

    auto* places = bindtest::bind<PlaceSearchResult>(0, R"(<result><item type="place"><id>P1</id>
<name>서울특별시청</name><categoryName2>공공기관</categoryName2><categoryName3>시청</categoryName3>
<imageLink>http://127.0.0.1:9/photo.png</imageLink></item></result>)");
    auto* stations = bindtest::bind<SubwaySearchResult>(2, R"(<result><item type="subway"><name>시청</name>
<typeCode>SES2</typeCode><isTransfer>TRUE</isTransfer><previousStationName>충정로</previousStationName>
<nextStationName>을지로입구</nextStationName></item></result>)");
    ASSERT_TRUE(places && stations);

    auto* title = new Row();
    title->setSingleLine(1);
    title->setText(L"'시청' 검색결과");
    auto* place = new PlaceSummaryRow();
    place->setItem(dynamic_cast<PlaceSearchItem*>(places->allItems()->itemAt(0)));
    auto* station = new RowAdapter();
    station->setModel(dynamic_cast<SubwayStationItem*>(stations->list()->itemAt(0)));
    // The web page row fills its owner's height: a window for the rest of the screen.
    HWND owner = spy.create(WS_CHILD, 0, 0, 480, 800 - 47 - 158 - 115, screen);
    auto* web = new RowHtmlView();
    web->setOwner(owner);
    web->setUrl(L"http://127.0.0.1:" + std::to_wstring(standin.port()) + L"/pages/index.html");

    std::vector<std::unique_ptr<ListPage>> rows;
    int y = 0;
    for (RowBase* row : std::initializer_list<RowBase*>{title, place, station, web}) {
        rows.emplace_back(new ListPage(row));
        const int h = rows.back()->captionHeight();
        rows.back()->createWindow(screen, RECT{0, y, 480, y + h}, WS_CHILD | WS_VISIBLE);
        y += h;
    }
    EXPECT_EQ(y, 800);
    rows[1]->SendMessageW(WM_ACTIVATE, WA_ACTIVE, 0);
    ASSERT_EQ(core->made.size(), 1u);
    const std::vector<uint8_t> photo = testsupport::pngFile(126, 126, [](int px, int py) {
        return 0xFF000000u | (uint32_t)(90 + px) << 16 | (uint32_t)(120 + py / 2) << 8 | 200u;
    });
    core->made[0]->play({std::string(photo.begin(), photo.end())});
    testsupport::waitUntil([&] { return web->loaded(); }, [] { testui::pump(); });
    EXPECT_TRUE(web->loaded());
    testui::pump();
    platform::ScreenImage shot = testui::screen();
    // Each row drew its own images: the bars are not the screen's white, the photo is in its frame.
    EXPECT_NE(shot.at(240, 5), 0xFFFFFFu);
    EXPECT_EQ(shot.at(26 + 63, 47 + 19 + 63) & 0xFF, 200u);
    EXPECT_EQ(shot.at(25, 47 + 18), 0u);
    EXPECT_NE(shot.at(240, 47 + 158 + 100), shot.at(240, 47 + 158 + 5)) << "the line crosses the station row";
    const std::string path = testui::saveScreen("caption_rows.png");
    std::printf("screenshot: %s\n", path.c_str());

    rows.clear();
    places->release();
    stations->release();
    MapCore::getInstance()->set(nullptr);
    core->release();
    renewGlobalAutoreleasePool();
}

} // namespace
