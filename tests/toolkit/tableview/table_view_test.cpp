// The table view's rows and layout: content height and thumb, the row under a position, the press test,
// and the row operations with their debug lines.
#include "table_support.h"

using tabletest::TableTest;

namespace {

// Rows go in through the page and the results are mostly read from the CTableView behind it, so
// the expected numbers follow from the row heights: 80 pixels for plain text, 197 for a bullet
// row. makeList has to run before table(), which reaches the view through the list's page. The
// image case instead builds a view of its own and checks only the debug log.
class TableView : public TableTest {};

TEST_F(TableView, LayoutAndThumb) {
    TableViewWindow& page = makeList(0);
    // create gives the fixed geometry whatever the window; setHeight then fits it.
    EXPECT_EQ(table().bounds(), (RECT{0, 0, 480, 696}));
    addRows(page, 8);
    EXPECT_EQ(table().contentHeight(), 640);
    // There is one entry more than there are rows; an empty list still holds the single 0 checked
    // below.
    EXPECT_EQ(table().rowTops().size(), 9u);
    EXPECT_EQ(table().rowTops()[3], 240);
    // This gives 756, more than the view's 696: the length is not capped when the rows fit.
    EXPECT_EQ(table().thumbLength(), 696 * 696 / 640);
    addRows(page, 2);
    EXPECT_EQ(table().thumbLength(), 605); // trunc(696 x 696 / 800)
    addRows(page, 100);
    // 110 rows make 8800 pixels, and 696 x 696 / 8800 would be 55, so the minimum of 60 applies.
    EXPECT_EQ(table().thumbLength(), 60); // never shorter
    page.removeAllItems();
    EXPECT_EQ(table().contentHeight(), 0);
    // With no content there is no height to divide by, and the minimum of 60 does not apply
    // either.
    EXPECT_EQ(table().thumbLength(), 0);
    EXPECT_EQ(table().rowTops(), (std::vector<int>{0}));
    page.setHeight(500);
    EXPECT_EQ(table().bounds().bottom, 500);
    page.setHeight(0); // ignored
    EXPECT_EQ(table().bounds().bottom, 500);
}

TEST_F(TableView, RowAtBoundariesAndUnevenRows) {
    TableViewWindow& page = makeList(0);
    page.rows().addTextItem(L"a", nullptr, 0, 0);
    page.rows().addBulletItem(L"1km", L"", L"", 0, nullptr); // 197 high
    page.rows().addTextItem(L"c", nullptr, 0, 0);
    // The rows cover 0 to 79, 80 to 276 and 277 to 356. Positions outside the content go to the
    // nearest end, so -50 gives row 0 and 9999 gives row 2.
    const std::pair<int, int> cases[] = {{-50, 0}, {0, 0},   {79, 0},  {80, 1},  {276, 1},
                                         {277, 2}, {356, 2}, {357, 2}, {9999, 2}};
    for (const auto& [y, row] : cases) {
        EXPECT_EQ(table().rowAt(y), row) << y;
    }
}

TEST_F(TableView, HitTestSkipsDisabledRowsAndFollowsTheOffset) {
    TableViewWindow& page = makeList(0);
    addRows(page, 3);
    page.rows().addTextItem(L"disabled", nullptr, 1, 0);
    CTableView& t = table();
    // The result only says whether an enabled row was hit; the row itself is read from
    // selectedIndex.
    EXPECT_EQ(t.hitTest(10, 100), 1);
    EXPECT_EQ(t.selectedIndex(), 1);
    EXPECT_EQ(t.hitTest(10, 250), 0); // row 3 is disabled; the selection stays
    EXPECT_EQ(t.selectedIndex(), 1);
    t.setOffset(-90);
    // The offset is subtracted from the position: 69 + 90 = 159 is the last pixel of row 1, and 70
    // + 90 = 160 the first of row 2.
    EXPECT_EQ(t.hitTest(10, 69), 1);
    EXPECT_EQ(t.selectedIndex(), 1);
    EXPECT_EQ(t.hitTest(10, 70), 1);
    EXPECT_EQ(t.selectedIndex(), 2);
}

TEST_F(TableView, RowOperations) {
    toolkittest::DebugLog log;
    TableViewWindow& page = makeList(10);
    EXPECT_EQ(table().getItem(0), nullptr);
    EXPECT_NE(log.text().find(L"[ERROR : .\\TableView\\TableView line"), std::wstring::npos);
    EXPECT_NE(log.text().find(L"Object(m_vtrItem) is NULL\r\n"), std::wstring::npos);
    // The rows keep the addresses of these variables, not copies, as getItemData shows below. Rows
    // c and d point to different variables that both hold 1005, so the number is what has to
    // match.
    int32_t call = 999, panorama = 1005, panorama2 = 1005;
    page.rows().addTextItem(L"a", &call, 0, 0);
    page.rows().addTextItem(L"b", nullptr, 0, 0);
    page.rows().addTextItem(L"c", &panorama, 0, 0);
    page.rows().addTextItem(L"d", &panorama2, 0, 0);
    EXPECT_EQ(table().getItem(4), nullptr);
    EXPECT_NE(log.text().find(L"Object(m_vtrItem) Size Over\r\n"), std::wstring::npos);
    EXPECT_EQ(table().getItem(-1), nullptr);

    page.setValueOfItem1005(1);
    // The search also has to get past row b, whose data pointer is null.
    EXPECT_EQ(table().item(2)->value, 1);
    EXPECT_EQ(table().item(3)->value, 0); // only the first
    EXPECT_EQ(page.getItemData(0), &call);
    EXPECT_EQ(page.getItemData(7), nullptr);

    // The marked rows are not adjacent, so removing row 1 moves the later mark from index 3 to 2
    // before it is reached or after it is gone; a and c must remain either way.
    table().item(1)->mark = 1;
    table().item(3)->mark = 1;
    EXPECT_EQ(page.getItemValue(1), 1);
    EXPECT_EQ(page.getItemValue(9), 0);
    page.removeMarkedItems();
    ASSERT_EQ(page.getItemCount(), 2);
    EXPECT_EQ(page.getItemCellText(0), std::wstring(L"a"));
    EXPECT_EQ(page.getItemCellText(1), std::wstring(L"c"));
    EXPECT_EQ(page.getItemCellText(2), nullptr);
    EXPECT_EQ(table().contentHeight(), 160);
    // The running number went down with each removal: the next row repeats a number.
    TableItem* e = page.rows().addTextItem(L"e", nullptr, 0, 0);
    // Four rows were added and two removed, which leaves the counter at 2, the number c already
    // has. A sequence therefore does not identify a row.
    EXPECT_EQ(e->sequence, 2);
    page.removeLastItem();
    EXPECT_EQ(page.getItemCount(), 2);
    page.setAllMarks(1);
    EXPECT_EQ(page.getItemValue(0) + page.getItemValue(1), 2);

    EXPECT_EQ(page.getSelectedItemData(), nullptr);
    // A negative index focuses the first row.
    page.scrollToItem(-1);
    EXPECT_EQ(table().focusedIndex(), 0);
    page.scrollToItem(1);
    EXPECT_EQ(table().focusedIndex(), 1);
}

TEST_F(TableView, MissingImagesAreReported) {
    toolkittest::DebugLog log;
    // create hands over a raw pointer, which the unique_ptr deletes at the end of the test.
    std::unique_ptr<CTableView> t(CTableView::create(0, 0, 480, 696, 9, 80));
    t->CreateScrollBar(nullptr, 0, 167, 166, 165, 164);
    EXPECT_NE(log.text().find(L"ResoruceDll Load Fail\r\n"), std::wstring::npos);
    t->CreateScrollBar(instance, 0, 0, 166, 165, 164);
    EXPECT_NE(log.text().find(L"ScrollBar Background Index NULL\r\n"), std::wstring::npos);
    // No generated image has the id 901, and the message must name that id rather than one of the
    // valid ones beside it.
    t->CreateScrollBar(instance, 0, 167, 166, 901, 164);
    EXPECT_NE(log.text().find(L"CTableView::CreateScrollBar - Resource Index : [901] Error!!\r\n"),
              std::wstring::npos);
    t->AddImageOnTableCell(instance, 0, 0, 484);
    EXPECT_NE(log.text().find(L"Focus Image Index NONE\r\n"), std::wstring::npos);
    t->AddImageOnTableCell(instance, 0, 485, 902);
    EXPECT_NE(log.text().find(L"CTableView::AddImageOnTableCell - Resource Index : [902] Error!!\r\n"),
              std::wstring::npos);
}

} // namespace
