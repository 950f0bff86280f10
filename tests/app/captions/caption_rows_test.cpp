// The caption rows: which kinds exist, their heights and what each paints, the place photo's download
// (arriving, failing, not an image), and the subway station's buttons.
#include "captions_support.h"

using namespace captiontest;

namespace {

class CaptionRows : public CaptionTest {};

// createRow answers null for the kinds tried outside 1 to 4; otherwise the caller owns the new
// row, so these, which never get a page, are held in unique_ptr. The casts prove the concrete
// class behind each kind.
TEST_F(CaptionRows, KindsOneToFourExistAndAnEmptyCaptionIs100High) {
    for (int kind : {0, 5, -1}) {
        EXPECT_EQ(createRow(kind), nullptr) << kind;
    }
    std::unique_ptr<RowBase> title(createRow(1));
    std::unique_ptr<RowBase> placeRow(createRow(2));
    std::unique_ptr<RowBase> stationRow(createRow(3));
    std::unique_ptr<RowBase> web(createRow(4));
    EXPECT_NE(dynamic_cast<Row*>(title.get()), nullptr);
    EXPECT_NE(dynamic_cast<PlaceSummaryRow*>(placeRow.get()), nullptr);
    EXPECT_NE(dynamic_cast<RowAdapter*>(stationRow.get()), nullptr);
    EXPECT_NE(dynamic_cast<RowHtmlView*>(web.get()), nullptr);
    EXPECT_EQ(placeRow->height(), 158);
    EXPECT_EQ(stationRow->height(), 115);
    // A fresh station row has no line images yet.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(static_cast<RowAdapter*>(stationRow.get())->imageIds()[i], 0u);
    }
    ListPage empty;
    EXPECT_EQ(empty.captionHeight(), 100);
}

// Zero or one line gives the 47-pixel bar, two or three the 76-pixel one. With 3 lines the samples
// are taken at (5, 38), (100, 2) and (475, 2), and y = 76 is the first line below the row, because
// pixel lines count from 0.
TEST_F(CaptionRows, TitleRowHeightAndBarFollowTheLineCount) {
    struct Case {
        int lines;
        int height;
        uint32_t middle;
    } cases[] = {{0, 47, kBarMiddle}, {1, 47, kBarMiddle}, {2, 76, kTallMiddle}, {3, 76, kTallMiddle}};
    for (const Case& c : cases) {
        auto* row = new Row();
        row->setSingleLine(c.lines);
        EXPECT_EQ(row->height(), c.height) << c.lines;
        ListPage* page = show(row);
        platform::ScreenImage shot = testui::screen();
        EXPECT_EQ(shot.at(5, c.height / 2), c.lines <= 1 ? kBarLeft : 0x401010u) << c.lines;
        EXPECT_EQ(shot.at(100, 2), c.middle) << c.lines;
        EXPECT_EQ(shot.at(475, 2), c.lines <= 1 ? kBarRight : 0x601010u) << c.lines;
        EXPECT_EQ(shot.at(100, c.height), 0u) << "nothing below the row";
        page->DestroyWindow();
    }
}

TEST_F(CaptionRows, ATitleIsOneCentredWhiteLineCutWhenTooLong) {
    struct Case {
        std::wstring text;
        bool cut;
    } cases[] = {{L"서울역", false}, {std::wstring(60, L'가'), true}};
    for (const Case& c : cases) {
        auto* row = new Row();
        // Two lines are asked for to get the tall bar; the text itself must still stay on one
        // line.
        row->setSingleLine(2);
        row->setText(c.text);
        ListPage* page = show(row);
        platform::ScreenImage shot = testui::screen();
        // Starts inside out, left at 480 and right at 0, so the first white pixel sets all four
        // sides. Right and bottom lie one past the last pixel. Without any white, left stays above
        // right and the ASSERT below stops the test.
        RECT ink{480, 76, 0, 0};
        for (int y = 0; y < 76; ++y) {
            for (int x = 0; x < 480; ++x) {
                if (shot.at(x, y) == 0xFFFFFF) {
                    ink = RECT{std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y),
                               std::max<LONG>(ink.right, x + 1), std::max<LONG>(ink.bottom, y + 1)};
                }
            }
        }
        ASSERT_LT(ink.left, ink.right);
        // Two lines of 26 pixels would need about 52, so 34 tells one line from two.
        EXPECT_LT(ink.bottom - ink.top, 34) << "one line of 26-pixel text";
        EXPECT_NEAR((ink.top + ink.bottom) / 2, 38, 4) << "centred in the 76 pixels";
        EXPECT_NEAR((ink.left + ink.right) / 2, 240, c.cut ? 20 : 4);
        if (c.cut) {
            EXPECT_GT(ink.right - ink.left, 400) << "filled up to the ellipsis";
            EXPECT_LE(ink.right, 480);
        }
        page->DestroyWindow();
    }
}

// The activation is sent although there is no link, to show that it opens no connection and leaves
// the polling off. The bitmap fills 126 by 126 pixels from (26, 19); (25, 18) is where the frame's
// corner would be.
TEST_F(CaptionRows, APlaceWithoutImageLinkShowsTheNoImageBitmapAndFetchesNothing) {
    auto* row = new PlaceSummaryRow();
    row->setItem(place("<name>서울시청</name><categoryName2>공공기관</categoryName2>"));
    ListPage* page = show(row);
    page->SendMessageW(WM_ACTIVATE, WA_ACTIVE, 0);
    testui::pump();
    EXPECT_TRUE(core->made.empty());
    EXPECT_FALSE(row->hasImageLink());
    platform::ScreenImage shot = testui::screen();
    EXPECT_TRUE(testui::solid(shot, RECT{26, 19, 152, 145}, kNoImage));
    EXPECT_EQ(shot.at(25, 18), kPlaceMiddle) << "no frame";
    EXPECT_TRUE(animating.empty());
}

// The first activation opens the connection and adds a 1 to animating; the end of the download
// adds a 0. Deactivating starts nothing, and a second activation makes no second connection.
TEST_F(CaptionRows, ThePhotoArrivesInItsFrameOnceAfterTheFirstActivation) {
    auto* row = new PlaceSummaryRow();
    row->setItem(place("<name>서울시청</name><imageLink>http://127.0.0.1:9/p1.png</imageLink>"));
    ListPage* page = show(row);
    // Before: an empty area inside a black frame.
    platform::ScreenImage before = testui::screen();
    EXPECT_TRUE(testui::solid(before, RECT{26, 19, 152, 145}, kPlaceMiddle));
    EXPECT_EQ(before.at(25, 18), 0u);
    EXPECT_EQ(before.at(152, 145), 0u);
    page->SendMessageW(WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_TRUE(core->made.empty()) << "only an activation starts it";
    page->SendMessageW(WM_ACTIVATE, WA_CLICKACTIVE, 0);
    page->SendMessageW(WM_ACTIVATE, WA_ACTIVE, 0);
    ASSERT_EQ(core->made.size(), 1u);
    EXPECT_EQ(core->made[0]->urls, std::vector<std::wstring>{L"http://127.0.0.1:9/p1.png"});
    EXPECT_EQ(animating, std::vector<int>{1});
    // As large as the area, 152 - 26 and 145 - 19 both being 126, so each pixel inside the frame
    // must have the photo's colour.
    const std::vector<uint8_t> png = testsupport::pngFile(126, 126, opaque(kPhoto));
    const std::string bytes(png.begin(), png.end());
    // Split after 100 bytes, so the row has to join the pieces to get a whole image.
    core->made[0]->play({bytes.substr(0, 100), bytes.substr(100)});
    EXPECT_EQ(animating, (std::vector<int>{1, 0}));
    EXPECT_TRUE(row->hasImage());
    platform::ScreenImage after = testui::screen();
    EXPECT_TRUE(testui::solid(after, RECT{26, 19, 152, 145}, kPhoto));
    EXPECT_EQ(after.at(25, 18), 0u);
    // A repaint keeps it.
    page->Invalidate();
    testui::pump();
    EXPECT_TRUE(testui::solid(testui::screen(), RECT{26, 19, 152, 145}, kPhoto));
}

TEST_F(CaptionRows, AFailedOrGarbageDownloadLeavesTheFramedAreaEmpty) {
    for (int garbage = 0; garbage < 2; ++garbage) {
        // The animating record spans the rounds and is emptied here, while core->made keeps
        // growing, which is why the count below is garbage + 1: 1 in the first round, 2 in the
        // second.
        animating.clear();
        auto* row = new PlaceSummaryRow();
        row->setItem(place("<name>장소</name><imageLink>http://127.0.0.1:9/x</imageLink>"));
        ListPage* page = show(row);
        page->SendMessageW(WM_ACTIVATE, WA_ACTIVE, 0);
        ScriptedConnection* c = core->made.back();
        if (garbage) {
            c->play({"<html>not found</html>", std::string(3, '\x89')});
        } else {
            c->play({"\x89PNG\r\n\x1a\n"}); // a cut-short image fails when it is drawn
            c->fail();
        }
        EXPECT_EQ(animating, (std::vector<int>{1, 0})) << garbage;
        page->Invalidate();
        testui::pump();
        platform::ScreenImage shot = testui::screen();
        EXPECT_TRUE(testui::solid(shot, RECT{26, 19, 152, 145}, kPlaceMiddle)) << garbage;
        EXPECT_EQ(shot.at(25, 18), 0u);
        page->SendMessageW(WM_ACTIVATE, WA_ACTIVE, 0);
        EXPECT_EQ(core->made.size(), (size_t)garbage + 1) << "never tried again";
        page->DestroyWindow();
    }
}

// Destroying the page must also end the download of its row. The test still reads the connection
// afterwards; its listener has to be null by then, or later data would be delivered to a row that
// is gone.
TEST_F(CaptionRows, ARowGoingDuringTheDownloadCancelsItAndStopsThePolling) {
    auto* row = new PlaceSummaryRow();
    row->setItem(place("<name>장소</name><imageLink>http://127.0.0.1:9/x</imageLink>"));
    ListPage* page = show(row);
    page->SendMessageW(WM_ACTIVATE, WA_ACTIVE, 0);
    ScriptedConnection* c = core->made.back();
    page->DestroyWindow();
    EXPECT_TRUE(c->cancelled);
    EXPECT_EQ(c->listener(), nullptr);
    EXPECT_EQ(animating, (std::vector<int>{1, 0}));
}

TEST_F(CaptionRows, TheCategoryLineAddsTheThirdNameOnlyWhenThereIsOne) {
    const RECT line{178, 48, 475, 70};
    int widths[2] = {};
    for (int third = 0; third < 2; ++third) {
        auto* row = new PlaceSummaryRow();
        // The first round passes an empty third name, not a missing element, so an empty one must
        // count as none and bring no separator.
        row->setItem(
            place(std::string("<name>서울시청</name><categoryName2>공공기관</categoryName2>") +
                  (third ? "<categoryName3>시청</categoryName3>" : "<categoryName3></categoryName3>")));
        ListPage* page = show(row);
        platform::ScreenImage shot = testui::screen();
        EXPECT_GT(countColour(shot, toolkittest::rgb(0xDEA7A6), line), 10);
        // Finds the right end of the line: the largest x whose colour differs from the bar. The
        // longer text must end more than 40 pixels further right.
        int right = 0;
        for (int y = line.top; y < line.bottom; ++y) {
            for (int x = line.left; x < 465; ++x) { // left of the bar's right cap
                if (shot.at(x, y) != kPlaceMiddle) {
                    right = std::max(right, x);
                }
            }
        }
        widths[third] = right;
        EXPECT_GT(countColour(shot, 0xFFFFFF, RECT{178, 78, 475, 104}), 10) << "the name";
        page->DestroyWindow();
    }
    EXPECT_GT(widths[1], widths[0] + 40) << "\" > 시청\" follows";
}

TEST_F(CaptionRows, APlaceRowWithoutAnyPlaceDrawsAnEmptyCaption) {
    auto* row = new PlaceSummaryRow();
    // This row has to be shown before anything is selected on the map; with neither an item nor a
    // selection even an activation opens no connection, so the one counted at the end belongs to
    // the second row.
    show(row)->SendMessageW(WM_ACTIVATE, WA_ACTIVE, 0);
    platform::ScreenImage shot = testui::screen();
    EXPECT_TRUE(testui::solid(shot, RECT{178, 40, 470, 110}, kPlaceMiddle));
    EXPECT_TRUE(core->made.empty());
    // The selected map result stands in for a missing item.
    selectOnMap(place("<name>선택</name><imageLink>http://127.0.0.1:9/s</imageLink>"));
    auto* second = new PlaceSummaryRow();
    show(second)->SendMessageW(WM_ACTIVATE, WA_ACTIVE, 0);
    ASSERT_EQ(core->made.size(), 1u);
    EXPECT_EQ(core->made[0]->urls[0], L"http://127.0.0.1:9/s");
}

// ---- the subway station row ---------------------------------------------------------------------------
const char* const kStation = "<name>시청</name><typeCode>SES1</typeCode><isTransfer>TRUE</isTransfer>"
                             "<previousStationName>종각</previousStationName>"
                             "<nextStationName>서울역</nextStationName>";

TEST_F(CaptionRows, AStationShowsItsLineImagesButtonsAndTransferMark) {
    auto* row = new RowAdapter();
    row->setModel(station(kStation));
    // In the order the row keeps them: the line's background comes first and its badge last, as
    // the checks of ids[0] and ids[5] in the next test show. Type SES1 yields the same pair as
    // index 0, 412 and 451.
    const UINT ses1[6] = {412, 424, 591, 425, 590, 451};
    EXPECT_TRUE(std::equal(ses1, ses1 + 6, row->imageIds()));
    show(row);
    platform::ScreenImage shot = testui::screen();
    EXPECT_EQ(shot.at(240, 8), kStationMiddle) << "the bar above the line background";
    EXPECT_EQ(shot.at(240, 100), kLineBackground);
    EXPECT_EQ(shot.at(12, 47), kPreviousNormal);
    EXPECT_EQ(shot.at(478 - 11, 47), kNextNormal);
    EXPECT_EQ(shot.at(181, 63), kBadge);
    EXPECT_EQ(shot.at(480 - 56, 20), kTransfer);
    EXPECT_GT(countColour(shot, 0xFFFFFF, RECT{441, 7, 480, 32}), 5) << "환승";
    EXPECT_GT(countColour(shot, 0xFFFFFF, RECT{30, 46, 126, 82}), 5) << "the previous name";
    EXPECT_GT(countColour(shot, 0x000000, RECT{198, 46, 302, 82}), 5) << "the station's name";
}

// Indexes 22 and -1 get the same background and badge as index 0, 412 and 451, so a number outside
// the list still has images. Index 21 is different: the call answers false and must not write to
// the array.
TEST_F(CaptionRows, LinesPickTheirImagesAndKjs2HasNone) {
    struct Case {
        int index;
        UINT background;
        UINT badge;
    } cases[] = {{0, 412, 451},  {9, 411, 450},  {13, 411, 668}, {19, 632, 638},
                 {20, 413, 640}, {22, 412, 451}, {-1, 412, 451}};
    for (const Case& c : cases) {
        UINT ids[6] = {};
        ASSERT_TRUE(subwayLineImages(c.index, ids)) << c.index;
        EXPECT_EQ(ids[0], c.background) << c.index;
        EXPECT_EQ(ids[5], c.badge) << c.index;
    }
    UINT untouched[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_FALSE(subwayLineImages(21, untouched));
    EXPECT_EQ(untouched[0], 7u);

    auto* row = new RowAdapter();
    // Both neighbours are named, so the missing buttons come from the line having no images and
    // not from an end of the line.
    row->setModel(
        station("<name>광주역</name><typeCode>KJS2</typeCode><isTransfer>TRUE</isTransfer>"
                "<previousStationName>a</previousStationName><nextStationName>b</nextStationName>"));
    show(row);
    platform::ScreenImage shot = testui::screen();
    EXPECT_EQ(shot.at(240, 100), kStationMiddle) << "no line background";
    EXPECT_EQ(shot.at(12, 47), kStationMiddle) << "no button image";
    EXPECT_EQ(shot.at(181, 63), kStationMiddle) << "no badge";
    EXPECT_EQ(shot.at(480 - 56, 20), kTransfer) << "the transfer mark stays";
}

// A press only changes the button's picture; the release posts, and only if it lands on the button
// that was pressed. The parent gets 1125 with 0 for the previous station and 1 for the next.
TEST_F(CaptionRows, StationButtonsPostOnlyWhenReleasedInside) {
    auto* row = new RowAdapter();
    row->setModel(station(kStation));
    ListPage* page = show(row);
    // The caption's parent is the spy: it hears the posts.
    spy->clear();
    testui::tap(60, 60);
    testui::tap(420, 60);
    testui::tap(240, 60); // between the buttons
    testui::pump();
    EXPECT_EQ(userMessages(parent), (std::vector<std::pair<WPARAM, LPARAM>>{{1125, 0}, {1125, 1}}));

    spy->clear();
    testui::press(60, 60);
    EXPECT_EQ(testui::screen().at(12, 47), kPreviousPressed);
    // (240, 100) lies outside both buttons: nothing is posted, yet the pressed button must go back
    // to its normal image.
    testui::release(240, 100);
    EXPECT_TRUE(userMessages(parent).empty());
    EXPECT_EQ(testui::screen().at(12, 47), kPreviousNormal) << "redrawn unpressed";
    // Pressed on one button, released on the other: nothing either.
    testui::press(60, 60);
    testui::release(420, 60);
    EXPECT_TRUE(userMessages(parent).empty());
    (void)page;
}

// Without a previous name the left side has neither image nor reaction. The next button still
// posts 1, because the value belongs to the side and not to the count of buttons.
TEST_F(CaptionRows, AnEndOfLineStationHasNoButtonThere) {
    auto* row = new RowAdapter();
    row->setModel(
        station("<name>종점</name><typeCode>SES1</typeCode><nextStationName>다음</nextStationName>"));
    show(row);
    EXPECT_EQ(testui::screen().at(12, 47), kLineBackground);
    spy->clear();
    testui::tap(60, 60);
    EXPECT_TRUE(userMessages(parent).empty());
    testui::tap(420, 60);
    EXPECT_EQ(userMessages(parent), (std::vector<std::pair<WPARAM, LPARAM>>{{1125, 1}}));
    // Without a station nothing is drawn and presses do nothing.
    auto* none = new RowAdapter();
    // The first page is still open here and its line background lies under the new one; destroying
    // it first would change the colour expected at (12, 47).
    ListPage* page = show(none);
    EXPECT_EQ(testui::capture(page->m_hWnd).at(12, 47), kLineBackground) << "what was under it";
}

} // namespace
