// The fixture of the table view tests: generated images under the ids the table view loads, its strings,
// and a list control on a spy window that records what the list reports.
#pragma once

#include <memory>
#include <string>

#include "drawing_support.h"
#include "toolkit/ListControl.h"
#include "toolkit/tableview/TableView.h"
#include "toolkit/tableview/TableViewWindow.h"
#include "ui_harness.h"

namespace tabletest {

using toolkittest::rgb;

// 0x00RRGGBB colours of the generated images.
constexpr uint32_t kFocus = 0xFFE0A0;
constexpr uint32_t kPress = 0x3070E0;
constexpr uint32_t kThumb = 0x505050;
constexpr uint32_t kButton = 0xB0B0B0;
constexpr uint32_t kButtonPressed = 0x202020;
constexpr uint32_t kHeader = 0xE8F0F8;
constexpr uint32_t kCard = 0xFAFAFA;
constexpr uint32_t kCardPressed = 0xC0D8F0;
constexpr uint32_t kCheckBox = 0x808080;
constexpr uint32_t kCheckMark = 0x00A000;
constexpr uint32_t kSeparator = 0xC2C5D4; // COLORREF 0xD4C5C2 as read from the screen

inline void addImages(toolkittest::Resources& res) {
    using toolkittest::solid;
    res.bitmap(167, 14, 696, solid(0xEEEEEE));
    // The thumb's caps have magenta corners, which stay undrawn.
    auto cap = [](int x, int, int w) { return (x == 0 || x == w - 1) ? 0xFF00FFu : kThumb; };
    res.bitmap(166, 10, 5, [cap](int x, int y) { return cap(x, y, 10); });
    res.bitmap(165, 10, 1, solid(kThumb));
    res.bitmap(164, 10, 7, [cap](int x, int y) { return cap(x, y, 10); });
    res.bitmap(485, 1, 80, solid(kFocus));
    res.bitmap(484, 1, 80, solid(kPress));
    res.png(482, 40, 40, solid(0xFF000000 | kButton));
    res.png(483, 40, 40, solid(0xFF000000 | kButtonPressed));
    res.png(605, 30, 30, solid(0xFF000000 | kCheckBox));
    res.png(603, 22, 22, solid(0xFF000000 | kCheckMark));
    res.bitmap(628, 1, 197, solid(kHeader));
    for (WORD id : {479, 487, 481}) {
        res.bitmap(id, 4, 72, solid(kCard));
    }
    for (WORD id : {480, 478, 486}) {
        res.bitmap(id, 4, 72, solid(kCardPressed));
    }
    res.png(261, 20, 20, solid(0xFF2060C0)); // bus, code 101
    res.png(262, 20, 20, solid(0xFF20A040)); // code 102
    res.png(263, 20, 20, solid(0xFFC04020)); // code 103
    res.png(463, 20, 20, solid(0xFF808080));
    res.png(620, 40, 40, solid(0xFF3080C0));
    res.string(58, L"검색결과 더보기...");
    res.string(92, L"교통요금 :");
    res.string(94, L"총거리 : ");
    res.string(127, L"예상 택시비 : ");
    res.string(128, L"예상 소요시간 : ");
}

// A list control of one page over a spy window that receives its notifications.
class TableTest : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        instance = installResources();
        spy = std::make_unique<testui::MessageSpy>();
        parent = spy->create(WS_POPUP | WS_VISIBLE, 0, 0, 480, 800, nullptr, testui::paints(0x000000));
    }
    // The images and strings the table view loads: generated ones of known colours and sizes.
    virtual HINSTANCE installResources() {
        addImages(res);
        return res.install();
    }
    void TearDown() override {
        if (list && list->m_hWnd) {
            list->DestroyWindow();
        }
        list.reset();
        spy.reset();
        testui::UiTest::TearDown();
    }
    // The list at (0, 0, 480, height) in the given style; its page is the table view under test.
    TableViewWindow& makeList(int style, int height = 696) {
        list = std::make_unique<ListControl>();
        list->setNotifyWindow(parent);
        EXPECT_TRUE(list->create(parent, RECT{0, 0, 480, height}));
        list->setPageCount(1);
        TableViewWindow& page = *list->page(0);
        page.create(instance, list->m_hWnd);
        page.setStyle(style);
        list->onSize();
        return page;
    }
    CTableView& table() { return *list->page(0)->tableView(); }
    // Rows of plain text, numbered from 0.
    void addRows(TableViewWindow& page, int n, const std::wstring& prefix = L"행 ") {
        for (int i = 0; i < n; ++i) {
            page.rows().addTextItem(prefix + std::to_wstring(i), nullptr, 0, 0x000000);
        }
    }
    // The WM_USER notifications the parent received, as (wParam, lParam).
    std::vector<std::pair<WPARAM, LPARAM>> notifications() const {
        std::vector<std::pair<WPARAM, LPARAM>> out;
        for (const auto& e : spy->entries()) {
            if (e.hwnd == parent && e.message == WM_USER) {
                out.push_back({e.wParam, e.lParam});
            }
        }
        return out;
    }

    toolkittest::Resources res;
    HINSTANCE instance = nullptr;
    std::unique_ptr<testui::MessageSpy> spy;
    HWND parent = nullptr;
    std::unique_ptr<ListControl> list;
};

} // namespace tabletest
