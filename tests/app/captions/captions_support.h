// The fixture of the caption tests: bitmaps and PNGs of known colours under the rows' ids, the strings
// they show, a place and station made by the answer binder, and a scripted network connection.
#pragma once

#include <string>
#include <vector>

#include "BindSupport.h"
#include "drawing_support.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/engine/MapEngine.h"
#include "map/entry/MapViewEntryManager.h"
#include "screens/ScreenFactories.h"
#include "screens/detail/PlaceSummaryRow.h"
#include "screens/subway/SubwayCaptionRow.h"
#include "screens_support.h"
#include "scripted_net.h"
#include "services/model/SearchModels.h"
#include "services/search/SearchManager.h"
#include "toolkit/AppFlags.h"
#include "toolkit/CaptionRows.h"
#include "toolkit/ListPage.h"

namespace captiontest {

// The colours from here to kPhoto are 0xRRGGBB without alpha and all differ, so a pixel read from
// the screen tells which image drew it.
constexpr uint32_t kBarLeft = 0x102030, kBarMiddle = 0x203040, kBarRight = 0x304050;
constexpr uint32_t kTallMiddle = 0x501010;
constexpr uint32_t kPlaceMiddle = 0x106010;
constexpr uint32_t kStationMiddle = 0x404040;
constexpr uint32_t kNoImage = 0x808000;
constexpr uint32_t kLineBackground = 0x0000C0;
constexpr uint32_t kPreviousNormal = 0x00C000, kPreviousPressed = 0xC00000;
constexpr uint32_t kNextNormal = 0x00C0C0, kNextPressed = 0xC000C0;
constexpr uint32_t kBadge = 0xFFFF00;
constexpr uint32_t kTransfer = 0xFF8000;
constexpr uint32_t kPhoto = 0x3366FF;

// Adds full alpha for the PNG images: kBadge, 0xFFFF00, becomes 0xFFFFFF00.
inline toolkittest::Painter opaque(uint32_t rgb) {
    return toolkittest::solid(0xFF000000u | rgb);
}

// The screens' resources (tab bar, table view, dialog 180, menu bar 475) and the rows' own.
class CaptionTest : public testui::UiTest {
protected:
    // Images and strings are registered before install() returns the instance, and the core and
    // the row makers are in place before a test creates its first row.
    void SetUp() override {
        testui::UiTest::SetUp();
        createGlobalAutoreleasePool();
        using toolkittest::solid;
        tabletest::addImages(res);
        for (WORD id : {184, 185, 186}) {
            res.bitmap(id, 10, 64, solid(screentest::kTabSelected));
        }
        for (WORD id : {187, 188, 189, 615, 616}) {
            res.bitmap(id, 10, 58, solid(screentest::kTabNormal));
        }
        res.bitmap(409, 10, 115, solid(0x303030));
        res.bitmap(408, 2, 115, solid(kStationMiddle));
        res.bitmap(410, 10, 115, solid(0x505050));
        // Registers one three-part bar of height h, with ends 10 wide and a middle 2 wide. Ids and
        // colours both go left, middle, right, which is why the ids in a call are not in ascending
        // order.
        auto bar = [this](WORD l, WORD m, WORD r, int h, uint32_t lc, uint32_t mc, uint32_t rc) {
            res.bitmap(l, 10, h, solid(lc));
            res.bitmap(m, 2, h, solid(mc));
            res.bitmap(r, 10, h, solid(rc));
        };
        bar(403, 401, 404, 47, kBarLeft, kBarMiddle, kBarRight);
        bar(398, 397, 399, 139, 0x401010, kTallMiddle, 0x601010);
        bar(406, 405, 407, 158, 0x105010, kPlaceMiddle, 0x107010);
        res.bitmap(525, 126, 126, solid(kNoImage));
        res.png(412, 480, 99, opaque(kLineBackground));
        res.png(424, 123, 36, opaque(kPreviousNormal));
        res.png(591, 123, 36, opaque(kPreviousPressed));
        res.png(425, 123, 36, opaque(kNextNormal));
        res.png(590, 123, 36, opaque(kNextPressed));
        res.png(451, 23, 23, opaque(kBadge));
        res.png(567, 25, 25, opaque(kTransfer));
        res.string(95, L"환승");
        res.string(34, L"이전");
        res.string(35, L"지도");
        instance = res.install();
        spy = std::make_unique<testui::MessageSpy>();
        // A popup of 480 by 800 at 0,0 makes the parent's coordinates those of the screen, so taps
        // and pixel checks need no conversion.
        parent = spy->create(WS_POPUP | WS_VISIBLE, 0, 0, 480, 800, nullptr, testui::paints(0x000000));
        core = new ScriptedCore();
        MapCore::getInstance()->set(core);
        installCaptionRowMakers(); // the program's own: the screens' rows
        // The lambda captures this, so TearDown() clears the hook first; left in place, it would
        // call into a destroyed fixture.
        toolkitAppFlags().setAnimating = [this](int on) { animating.push_back(on); };
    }
    void TearDown() override {
        toolkitAppFlags().setAnimating = nullptr;
        SearchOverlayHolder::instance()->setGroup(static_cast<MapViewEntry*>(nullptr));
        if (selectedMarker) {
            selectedMarker->release();
        }
        // MapCore lets go of the core before the fixture releases its own reference. When the last
        // reference goes, the core's destructor releases the connections it kept for the test.
        MapCore::getInstance()->set(nullptr);
        core->release();
        for (BaseObject* o : answers) {
            o->release();
        }
        // The captions are child windows of the parent, so they are destroyed before the spy that
        // created it.
        captions.clear();
        spy.reset();
        renewGlobalAutoreleasePool();
        testui::UiTest::TearDown();
    }

    // A caption window of the row's height at the top of the parent.
    std::vector<std::pair<WPARAM, LPARAM>> userMessages(HWND to) const {
        return screentest::userMessagesTo(*spy, to);
    }

    // The page's captionHeight() decides the window's height: a row 47 high gives a window from
    // 0,0 to 480,47. The fixture owns the page, so the returned pointer is good until TearDown()
    // clears captions.
    ListPage* show(RowBase* row, int width = 480) {
        auto* page = new ListPage(row);
        captions.emplace_back(page);
        page->createWindow(parent, RECT{0, 0, width, page->captionHeight()}, WS_CHILD | WS_VISIBLE);
        testui::pump();
        return page;
    }

    // The fields go into the item's XML after a fixed id. The bound answer is kept in answers
    // until TearDown(), so the item can be used for the whole test. The result is null if the
    // first item is of another type.
    PlaceSearchItem* place(const std::string& fields) {
        auto* r = bindtest::bind<PlaceSearchResult>(0, "<result><item type=\"place\"><id>P1</id>" + fields +
                                                           "</item></result>");
        answers.push_back(r);
        return dynamic_cast<PlaceSearchItem*>(r->allItems()->itemAt(0));
    }
    SubwayStationItem* station(const std::string& fields) {
        auto* r = bindtest::bind<SubwaySearchResult>(2, "<result><item type=\"subway\">" + fields +
                                                            "</item></result>");
        answers.push_back(r);
        return dynamic_cast<SubwayStationItem*>(r->list()->itemAt(0));
    }

    // Selects the item on the map as a tap on its pin does: the pin becomes the selected marker of the
    // search results' group.
    void selectOnMap(SearchResultItem* item) {
        // The extra reference taken on the marker keeps it alive until TearDown(), which detaches
        // the group from the holder before releasing the marker.
        SearchOverlayGroup* group = SearchOverlayGroup::create();
        SearchOverlayHolder::instance()->setGroup(group);
        selectedMarker = SearchResultMarker::create();
        selectedMarker->retain();
        selectedMarker->setItem(item);
        group->setSelectedMarker(selectedMarker);
    }

    ToolkitResources dialogs;
    toolkittest::Resources res{nullptr};
    HINSTANCE instance = nullptr;
    std::unique_ptr<testui::MessageSpy> spy;
    HWND parent = nullptr;
    ScriptedCore* core = nullptr;
    // Values passed to the setAnimating hook, in order; a finished photo load leaves 1, then 0.
    std::vector<int> animating;
    std::vector<BaseObject*> answers;
    std::vector<std::unique_ptr<ListPage>> captions;
    SearchResultMarker* selectedMarker = nullptr;
};

// The pixels of rect that have the colour.
inline int countColour(const platform::ScreenImage& shot, uint32_t rgb, RECT r) {
    // Left and top are included, right and bottom are not, so RECT{0, 0, 480, 800} covers 384000
    // pixels and an empty rectangle gives 0. A pixel counts only on an exact match.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            n += shot.at(x, y) == rgb;
        }
    }
    return n;
}

} // namespace captiontest
