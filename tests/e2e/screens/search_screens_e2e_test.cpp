// The search screens in the running map program, played by scripts against the stand-in: a typed keyword
// searched and listed, the map with its results after Back, a bus-stop category down to a bus line's web
// page, and a failing service that leaves every screen usable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RegistryHelpers.h"
#include "platform/registry.h"
#include "scripted_program.h"

using kivo::standin::Image;

namespace {

class SearchScreens : public testsupport::ScriptedProgram {
protected:
    void SetUp() override {
        ScriptedProgram::SetUp();
        // Without the bottom menu the left soft key opens the search.
        ASSERT_TRUE(regSetDword(HKEY_CURRENT_USER, kAppRegistryKey, L"settings.ui.menu.show", 0));
    }
    // The rows between the task bar and the soft keys are the same in both pictures.
    static bool sameScreen(const Image& a, const Image& b) {
        if (a.width != b.width || a.height != b.height || a.pixels.empty()) {
            return false;
        }
        for (int y = 52; y < 748; ++y) {
            for (int x = 0; x < a.width; ++x) {
                if (pixel(a, x, y) != pixel(b, x, y)) {
                    return false;
                }
            }
        }
        return true;
    }
};

// Opening the search screen and typing 서울역 into it.
const char* const kTypeSeoulStation = "wait 3000\nkey F1\nwait 1000\ntype 서울역\nwait 800\n";

TEST_F(SearchScreens, AKeywordIsSearchedListedAndBackLeavesItsResultsOnTheMap) {
    const std::string script = std::string(kTypeSeoulStation) + "shot typed.png\n"
                                                                "key F2\nwait 3000\nshot map.png\n"
                                                                "key F1\nwait 1500\nshot list.png\n"
                                                                "key F1\nwait 1500\nshot back.png\n"
                                                                "key F1\nwait 1500\nshot again.png\nquit\n";
    ASSERT_EQ(play(script), 0);
    // One request for the keyword, its value encoded.
    EXPECT_EQ(requests("/mm/search/poi.xml").size(), 1u);
    EXPECT_TRUE(requested("q=%EC%84%9C%EC%9A%B8%EC%97%AD"));
    const Image typed = image("typed.png"), list = image("list.png"), back = image("back.png");
    // Suggestions below the field: the first row's text is dark on white, where the categories were.
    bool text = false;
    for (int x = 10; x < 120 && !text; ++x) {
        for (int y = 190; y < 230 && !text; ++y) {
            text = pixel(typed, x, y) < 0x404040;
        }
    }
    EXPECT_TRUE(text) << "no suggestion row";
    EXPECT_FALSE(sameScreen(list, back)) << "Back left the list";
    EXPECT_TRUE(sameScreen(list, image("again.png"))) << "the results were gone after Back";
}

TEST_F(SearchScreens, ABusStopCategoryOpensTheStopsBusesAndALinesPage) {
    // The bus-stop category, the list, the first stop's button, its first bus.
    const std::string script =
        "wait 3000\nkey F1\nwait 1000\ntap 429 205\nwait 3000\n"
        "key F1\nwait 1500\ntap 430 140\nwait 3000\nshot stop.png\n"
        "tap 240 240\nwait 3000\nshot line.png\nkey F1\nwait 1500\nshot back.png\nquit\n";
    ASSERT_EQ(play(script), 0);
    EXPECT_TRUE(requested("type=bus"));
    EXPECT_EQ(requests("/mm/bus/busStopDetail.xml?busStopId=").size(), 1u);
    EXPECT_TRUE(requested("lang=ko&pf=wm"));
    EXPECT_EQ(requests("/mm/bus/busDetail.html?busId=").size(), 1u);
    EXPECT_TRUE(sameScreen(image("stop.png"), image("back.png"))) << "Back did not return to the stop";
    EXPECT_FALSE(sameScreen(image("stop.png"), image("line.png")));
}

TEST_F(SearchScreens, AStopWhoseBusesCannotBeHadOpensWithAnEmptyBusList) {
    standin.setFault("/mm/bus/busStopDetail.xml", "status:500", 0);
    const std::string script = "wait 3000\nkey F1\nwait 1000\ntap 429 205\nwait 3000\n"
                               "key F1\nwait 1500\ntap 430 140\nwait 3000\nshot stop.png\n"
                               "key F1\nwait 1500\nshot list.png\nquit\n";
    ASSERT_EQ(play(script), 0);
    EXPECT_EQ(requests("/mm/bus/busStopDetail.xml").size(), 1u);
    const Image stop = image("stop.png");
    bool blank = !stop.pixels.empty();
    for (int y = 210; y < 740 && blank; ++y) {
        for (int x = 0; x < 480 && blank; ++x) {
            blank = pixel(stop, x, y) == 0xFFFFFF;
        }
    }
    EXPECT_TRUE(blank) << "the bus tab shows rows, or a message";
    EXPECT_FALSE(sameScreen(stop, image("list.png"))) << "Back did not leave the stop";
}

TEST_F(SearchScreens, MoreFetchesTheNextPageAndAppendsIt) {
    // Places and addresses: the places tab, then its last row ("검색결과 더보기...").
    const std::string script =
        "wait 3000\nkey F1\nwait 1000\ntype 서울특별시 중구\nwait 500\nkey F2\nwait 3000\n"
        "key F1\nwait 1500\ntap 126 165\nwait 1000\n"
        "drag 240 700 240 250 400\nwait 2500\nshot scrolled.png\ntap 240 715\nwait 3000\nshot "
        "more.png\nquit\n";
    ASSERT_EQ(play(script), 0);
    EXPECT_EQ(requests("/mm/search/poi.xml").size(), 2u);
    EXPECT_TRUE(requested("pageNo=2"));
    EXPECT_TRUE(requested("nil_wmmap=pagemore"));
    const Image scrolled = image("scrolled.png"), more = image("more.png");
    // The rows above the old "more" row stay; the tab titles change with the appended rows.
    bool rowsKept = true;
    for (int y = 200; y < 660 && rowsKept; ++y) {
        for (int x = 0; x < 400 && rowsKept; ++x) {
            rowsKept = pixel(scrolled, x, y) == pixel(more, x, y);
        }
    }
    EXPECT_TRUE(rowsKept) << "the first page's rows moved";
    EXPECT_FALSE(sameScreen(scrolled, more)) << "nothing was appended";
}

TEST_F(SearchScreens, AFailingServiceReportsAndNoScreenWaits) {
    standin.setFault("/mm/*", "status:500", 0);
    const std::string script = std::string(kTypeSeoulStation) +
                               "key F2\nwait 3000\nshot failed.png\ntap 173 376\nwait 1000\nshot after.png\n"
                               "key F2\nwait 3000\ntap 173 376\nwait 1000\nquit\n";
    ASSERT_EQ(play(script), 0) << "a screen waited for ever";
    // The screen took the second search: it was usable again after the first failure.
    EXPECT_EQ(requests("/mm/search/poi.xml").size(), 2u);
    EXPECT_FALSE(sameScreen(image("failed.png"), image("after.png"))) << "the report did not close";
}

} // namespace
