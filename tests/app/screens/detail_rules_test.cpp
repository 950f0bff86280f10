// The detail pages' small rules: a bus's icon by its type, and which links from an answer the browser is
// given.
#include <gtest/gtest.h>

#include "screens/busstop/BusStopPage.h"
#include "screens/detail/PlaceDetailPage.h"

TEST(BusIcons, TypesZeroToEightHaveTheirOwnAndEveryOtherSharesOne) {
    struct Case {
        int32_t type;
        int icon;
    } cases[] = {{0, 206}, {4, 210}, {8, 214}, {9, 215}, {-1, 215}, {42, 215}};
    for (const Case& c : cases) {
        EXPECT_EQ(busIconOf(c.type), c.icon) << c.type;
    }
}

TEST(HomePageLinks, OnlyAWebAddressInOnePieceGoesToTheBrowser) {
    struct Case {
        const wchar_t* link;
        bool browsable;
    } cases[] = {
        {L"http://www.example.test/", true},
        {L"https://example.test/a?b=1", true},
        {L"http://", false},
        {L"ftp://example.test/", false},
        {L"javascript:alert(1)", false},
        {L"\\Windows\\fexplore.exe", false},
        {L"http://example.test/ -new-window", false}, // a blank would split it into two arguments
        {L"http://example.test/\"x", false},
        {L"http://example.test/\nx", false},
        {L"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isBrowsableLink(c.link), c.browsable) << testing::PrintToString(std::wstring(c.link));
    }
}
