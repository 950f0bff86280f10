// The detail pages' small rules: a bus's icon by its type, which links from an answer the browser is
// given, and the place page link that an e-mail carries.
#include <gtest/gtest.h>

#include "foundation/core/AutoreleasePool.h"
#include "handset_fixture.h"
#include "screens/busstop/BusStopPage.h"
#include "screens/detail/PlaceDetailPage.h"

// Checks three small rules against tables of inputs and expected results: the icon number for a
// bus type, whether a link may go to the browser, and the address built from a place's id.
// Ordinary values stand beside the edges, such as a negative type, a scheme with nothing after it,
// or a line break inside a link or an id.
TEST(BusIcons, TypesZeroToEightHaveTheirOwnAndEveryOtherSharesOne) {
    // The samples for 0 to 8 follow 206 + type, so 4 gives 210 and 8 gives 214; 9, -1 and 42 all
    // get 215.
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

class PlacePageLinks : public testsupport::HandsetTest {
    AutoreleasePoolScope pool;
};

TEST_F(PlacePageLinks, ThePlacesIdStaysOneQueryValue) {
    // Reserved characters, blanks and line breaks are percent-encoded as UTF-8 bytes: "&" becomes
    // %26, so it cannot begin a second parameter, and CR LF becomes %0D%0A, so it cannot begin a
    // new mail header line.
    struct Case {
        const wchar_t* id;
        const wchar_t* query;
    } cases[] = {
        {L"P1234", L"id=P1234"},
        {L"P1&w=evil", L"id=P1%26w%3Devil"},
        {L"P1\r\nBcc: x@example.test", L"id=P1%0D%0ABcc%3A%20x%40example.test"},
        {L"서울", L"id=%EC%84%9C%EC%9A%B8"},
    };
    for (const Case& c : cases) {
        const std::wstring link = placePageAddress(c.id);
        // rfind with position 0 looks at the very start only, which makes it a test for the
        // prefix.
        EXPECT_EQ(link.rfind(L"http://", 0), 0u);
        EXPECT_EQ(link.substr(link.find(L"/map/place?")), std::wstring(L"/map/place?") + c.query);
    }
}
