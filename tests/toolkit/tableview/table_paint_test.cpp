// Painting the table view: the first visible row and the separators, the gap above a pulled-down list,
// grey disabled rows, the press and focus backgrounds, row buttons and the painters of styles 11, 14 and
// 17.
#include "table_support.h"

using tabletest::rgb;
using tabletest::TableTest;
using toolkittest::Canvas;

namespace {

class TablePaint : public TableTest {
protected:
    // Pixels of an exact colour within a rectangle of the screen.
    static int count(RECT r, uint32_t colour) {
        const platform::ScreenImage image = testui::screen();
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                n += (image.at(x, y) & 0xFFFFFF) == colour;
            }
        }
        return n;
    }
    // The largest red channel within a rectangle of the screen.
    static int lightest(RECT r) {
        const platform::ScreenImage image = testui::screen();
        int most = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                most = std::max<int>(most, (image.at(x, y) >> 16) & 0xFF);
            }
        }
        return most;
    }
    // The first x in a row of the screen with the colour, or -1.
    static int firstX(int y, uint32_t colour, int from = 0) {
        const platform::ScreenImage image = testui::screen();
        for (int x = from; x < 480; ++x) {
            if ((image.at(x, y) & 0xFFFFFF) == colour) {
                return x;
            }
        }
        return -1;
    }
};

TEST_F(TablePaint, RowsFromTheFirstVisibleOneWithSeparators) {
    TableViewWindow& page = makeList(0);
    addRows(page, 20);
    testui::pump();
    // Each row takes its height and one pixel of separator in the buffer.
    for (int y : {0, 80, 161, 242, 323}) {
        EXPECT_EQ(testui::pixel(300, y), tabletest::kSeparator) << y;
    }
    EXPECT_EQ(testui::pixel(300, 160), 0xFFFFFFu);
    table().setOffset(-100); // row 1 is the first visible one, 20 pixels of it above the view
    list->Invalidate(FALSE);
    testui::pump();
    EXPECT_EQ(testui::pixel(300, 60), tabletest::kSeparator);
    EXPECT_EQ(testui::pixel(300, 0), 0xFFFFFFu);
}

TEST_F(TablePaint, APulledDownListShowsTheDCsOwnContentAbove) {
    TableViewWindow& page = makeList(0);
    addRows(page, 3);
    Canvas canvas(480, 696, 0x0000FF);
    table().setOffset(50);
    table().paint(canvas.dc);
    EXPECT_EQ(canvas.at(200, 20), 0xFF0000u);
    EXPECT_EQ(canvas.at(200, 50), tabletest::kSeparator);
    EXPECT_EQ(canvas.at(200, 60), 0xFFFFFFu);
    // Pulled down past its own height, nothing of the list is copied.
    table().setOffset(900);
    canvas.clear(0x0000FF);
    table().paint(canvas.dc);
    EXPECT_EQ(canvas.inkBox(0xFF0000), (RECT{0, 0, 0, 0}));
}

TEST_F(TablePaint, DisabledRowsAreGrey) {
    TableViewWindow& page = makeList(0);
    page.rows().addTextItem(L"사용할 수 없는 행", nullptr, 1, 0x000000);
    page.rows().addTextItem(L"보통 행", nullptr, 0, 0x000000);
    testui::pump();
    EXPECT_GT(count(RECT{0, 20, 300, 70}, rgb(0x98A5AA)), 0);
    EXPECT_EQ(count(RECT{0, 20, 300, 70}, 0x000000), 0);
    EXPECT_GT(count(RECT{0, 100, 300, 150}, 0x000000), 0);
}

TEST_F(TablePaint, ThePressedRowShowsAfterFortyMilliseconds) {
    TableViewWindow& page = makeList(0);
    addRows(page, 20);
    testui::pump();
    testui::press(100, 100);
    testui::advance(30);
    EXPECT_NE(testui::pixel(5, 120), tabletest::kPress);
    testui::advance(10);
    EXPECT_EQ(testui::pixel(5, 120), tabletest::kPress); // row 1, drawn at 81
    testui::release(100, 100);
    // A tap repaints nothing by itself: the row stays marked until the owner's next paint.
    list->Invalidate(FALSE);
    testui::pump();
    EXPECT_NE(testui::pixel(5, 120), tabletest::kPress);
    // A drag that starts within the delay never shows it.
    testui::press(100, 300);
    testui::advance(20);
    testui::move(100, 260);
    for (int i = 0; i < 10; ++i) {
        testui::advance(10);
        EXPECT_EQ(count(RECT{0, 0, 10, 696}, tabletest::kPress), 0);
    }
    testui::release(100, 260);
}

TEST_F(TablePaint, TheFocusedRowHasItsBackground) {
    TableViewWindow& page = makeList(0);
    addRows(page, 20);
    page.scrollToItem(15); // below the visible rows: nothing to see
    list->Invalidate(FALSE);
    testui::pump();
    EXPECT_EQ(count(RECT{0, 0, 10, 696}, tabletest::kFocus), 0);
    page.scrollToItem(2);
    list->Invalidate(FALSE);
    testui::pump();
    EXPECT_EQ(testui::pixel(5, 200), tabletest::kFocus);
    EXPECT_NE(testui::pixel(5, 120), tabletest::kFocus);
}

TEST_F(TablePaint, NoRowButtonOnTheMoreResultsRow) {
    TableViewWindow& page = makeList(3);
    page.rows().addTextItem(L"서울역", nullptr, 0, 0);
    page.rows().addTextItem(L"검색결과 더보기...", nullptr, 0, 0);
    testui::pump();
    EXPECT_EQ(testui::pixel(430, 40), tabletest::kButton);
    EXPECT_NE(testui::pixel(430, 121), tabletest::kButton);
}

TEST_F(TablePaint, TransitSummaryWithInlineIcons) {
    TableViewWindow& page = makeList(11);
    // 29 and 30 characters: the longer one starts 10 pixels higher.
    page.rows().addTransitSummaryItem(std::wstring(29, L'가'), {101}, L"", L"", L"", L"", L"", nullptr);
    page.rows().addTransitSummaryItem(std::wstring(30, L'가'), {101}, L"", L"", L"", L"", L"", nullptr);
    testui::pump();
    const uint32_t bus = 0x2060C0;
    EXPECT_EQ(testui::pixel(40, 25), bus);
    EXPECT_NE(testui::pixel(40, 24), bus);
    const int second = 225 + 1; // the first row is 225 high
    EXPECT_EQ(testui::pixel(40, second + 15), bus);
    EXPECT_NE(testui::pixel(40, second + 14), bus);

    // Three letters joined by two arrows: icon, letter, grey arrow, icon, letter, arrow, icon, letter.
    page.removeAllItems();
    page.rows().addTransitSummaryItem(L"A\u2192B\u2192C", {101, 102, 103}, L"", L"3500원", L"", L"", L"",
                                      nullptr);
    list->Invalidate(FALSE);
    testui::pump();
    const int bx = firstX(30, bus);
    const int gx = firstX(30, 0x20A040);
    const int rx = firstX(30, 0xC04020);
    EXPECT_EQ(bx, 35);
    EXPECT_GT(gx, bx + 20);
    EXPECT_GT(rx, gx + 20);
    // Between them the letter (dark) and then the arrow, drawn lighter in 0x707070.
    const platform::ScreenImage image = testui::screen();
    int arrowDarkest = 0xFF;
    for (int x = gx - 5; x > bx + 20; --x) {
        int column = 0xFF;
        for (int y = 10; y < 60; ++y) {
            column = std::min<int>(column, (image.at(x, y) >> 16) & 0xFF);
        }
        if (column < 0x50) {
            break; // the letter
        }
        arrowDarkest = std::min(arrowDarkest, column);
    }
    EXPECT_GE(arrowDarkest, 0x60);
    EXPECT_LE(arrowDarkest, 0x90);
}

TEST_F(TablePaint, TransitFareLine) {
    TableViewWindow& page = makeList(11);
    page.rows().addTransitSummaryItem(L"버스", {}, L"1,250원", L"", L"", L"", L"", nullptr);
    testui::pump();
    // The fare follows its label in its own colour on the first detail line.
    EXPECT_GT(count(RECT{0, 60, 480, 190}, rgb(0x0B0BD1)), 0);
    EXPECT_GT(count(RECT{0, 60, 480, 190}, 0x000000), 0);
}

TEST_F(TablePaint, StepNumbersOnTheStepIcons) {
    TableViewWindow& page = makeList(14);
    page.rows().addBulletItem(L"3km", L"10분", L"", 0, nullptr); // the summary header, 197 high
    for (int i = 0; i < 5; ++i) {
        page.rows().addImageItem(L"단계 " + std::to_wstring(i), 620, nullptr, 1);
    }
    testui::pump();
    EXPECT_EQ(testui::pixel(5, 100), tabletest::kHeader);
    // Step rows lie at 198 + k x 81; icons (40 x 40) are centred, numbers white on them.
    const int n = page.getItemCount();
    for (int index = 1; index < n; ++index) {
        const int y = 198 + (index - 1) * 81;
        const bool numbered = index >= 2 && index <= n - 2;
        EXPECT_EQ(lightest(RECT{15, y + 20, 55, y + 60}) > 0xC0, numbered) << index;
    }
}

TEST_F(TablePaint, FareHeaderOfStyle12) {
    TableViewWindow& page = makeList(12);
    page.rows().addCarRouteSummaryItem(L"1,250원", L"42분", L"", L"", L"", nullptr);
    page.rows().addImageItem(L"시청", 620, nullptr, 1);
    testui::pump();
    EXPECT_EQ(testui::pixel(5, 150), tabletest::kHeader);
    EXPECT_GT(count(RECT{0, 20, 480, 60}, rgb(0x0B0BD1)), 0);  // the fare after its label
    EXPECT_GT(count(RECT{0, 60, 480, 120}, rgb(0x333333)), 0); // the next bullet line
    EXPECT_EQ(testui::pixel(20, 198 + 40), 0x3080C0u);         // the step row's icon, centred
}

TEST_F(TablePaint, EditModeCheckBoxesAndMarks) {
    TableViewWindow& page = makeList(10);
    addRows(page, 2);
    testui::pump();
    EXPECT_EQ(count(RECT{0, 24, 14, 54}, tabletest::kCheckBox), 0); // outside the row
    page.setEditModeAnimated(true);
    testui::advance(300);
    testui::tap(300, 120);
    page.setEditMode(false); // at once: the boxes leave, the marks are cleared
    testui::pump();
    EXPECT_EQ(count(RECT{0, 24, 14, 54}, tabletest::kCheckBox), 0);
    EXPECT_EQ(page.getItemValue(1), 0);
    page.setEditModeAnimated(true);
    testui::advance(300);
    testui::tap(300, 120);
    testui::pump();
    // Box at x 25 after an exit, 24 below the row top; the mark 4 and 2 pixels into it.
    EXPECT_EQ(testui::pixel(26, 81 + 25), tabletest::kCheckBox);
    EXPECT_EQ(testui::pixel(30, 81 + 27), tabletest::kCheckMark);
    EXPECT_EQ(testui::pixel(30, 27), tabletest::kCheckBox);
}

TEST_F(TablePaint, CardsOfStyle17PressOnlyAfterTheDelay) {
    TableViewWindow& page = makeList(17);
    addRows(page, 3);
    testui::pump();
    EXPECT_EQ(testui::pixel(100, 50), tabletest::kCard);
    EXPECT_EQ(testui::pixel(100, 5), rgb(0xF3EEED));
    testui::press(100, 50);
    testui::advance(20);
    EXPECT_EQ(testui::pixel(100, 50), tabletest::kCard);
    testui::advance(20);
    EXPECT_EQ(testui::pixel(100, 50), tabletest::kCardPressed);
    testui::release(100, 50);
    list->Invalidate(FALSE);
    testui::pump();
    EXPECT_EQ(testui::pixel(100, 50), tabletest::kCard);
}

} // namespace
