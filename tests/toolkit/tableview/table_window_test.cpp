// The table view's window facade: its fixed geometry and back buffer, what it invalidates, and the row
// texts it hands back.
#include "table_support.h"

using tabletest::TableTest;

namespace {

class TableWindow : public TableTest {
protected:
    RECT updateRect() const {
        RECT r{};
        GetUpdateRect(list->m_hWnd, &r, FALSE);
        return r;
    }
};

TEST_F(TableWindow, FixedGeometryAndAScreenSizedBuffer) {
    TableViewWindow& page = makeList(0, 400);
    BITMAP info{};
    GetObject(GetCurrentObject(page.backDC(), OBJ_BITMAP), sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 480);
    EXPECT_EQ(info.bmHeight, 840);
    // The list control fits the table view to its own height.
    EXPECT_EQ(table().bounds(), (RECT{0, 0, 480, 400}));
    TableViewWindow bare;
    EXPECT_EQ(bare.create(instance, list->m_hWnd), 1);
    EXPECT_EQ(bare.tableView()->bounds(), (RECT{0, 0, 480, 696}));
}

TEST_F(TableWindow, OnlyWhatChangedIsInvalidated) {
    TableViewWindow& page = makeList(0);
    addRows(page, 20);
    testui::pump();
    HWND w = list->m_hWnd;
    page.onLButtonDown(w, 0, MAKELPARAM(100, 300));
    EXPECT_EQ(updateRect(), (RECT{0, 0, 0, 0}));
    page.onMouseMove(w, 0, MAKELPARAM(100, 290)); // below the threshold: repaints nothing
    EXPECT_EQ(updateRect(), (RECT{0, 0, 0, 0}));
    page.onMouseMove(w, 0, MAKELPARAM(100, 250));
    EXPECT_EQ(updateRect(), (RECT{0, 0, 480, 696}));
    page.onLButtonUp(w, 0, MAKELPARAM(100, 250));
    testui::advance(2000);
}

TEST_F(TableWindow, CellTextStaysWhatTheCallerGave) {
    TableViewWindow& page = makeList(0);
    const std::wstring longText = L"아주 긴 검색어 제안이 한 줄에 다 들어가지 않는 경우의 행 텍스트입니다";
    page.rows().addTextItem(longText, nullptr, 0, 0);
    EXPECT_EQ(page.getItemCellText(0), longText);
    testui::pump(); // painted: the shown text is shortened
    const ItemText* cell = table().item(0)->textCell(0);
    ASSERT_FALSE(cell->displayText.empty());
    EXPECT_EQ(cell->displayText.back(), L'\u2026');
    EXPECT_LT(cell->displayText.size(), longText.size());
    // A tapped suggestion must be searched as the whole text.
    EXPECT_EQ(page.getItemCellText(0), longText);
    page.rows().addBulletItem(L"", L"", L"", 0, nullptr);
    EXPECT_EQ(page.getItemCellText(1), nullptr);
}

TEST_F(TableWindow, ListControlNotifiesTheGrandparentByDefault) {
    HWND screen = spy->create(WS_CHILD | WS_VISIBLE, 0, 0, 480, 800, parent);
    ListControl direct;
    ASSERT_TRUE(direct.create(screen, RECT{0, 0, 480, 696}));
    EXPECT_EQ(direct.notifyWindow(), parent);
    direct.setPageCount(1);
    direct.page(0)->create(instance, direct.m_hWnd);
    direct.page(0)->setStyle(0);
    direct.page(0)->rows().addTextItem(L"하나", nullptr, 0, 0);
    testui::tap(100, 40);
    EXPECT_EQ(notifications(), (std::vector<std::pair<WPARAM, LPARAM>>{{1024, 0}}));
    direct.DestroyWindow();
    EXPECT_EQ(direct.pageCount(), 0);
}

} // namespace
