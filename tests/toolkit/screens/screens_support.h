// The fixture of the screens' tests: the table view's images and the tab images in the program's own
// module beside the dialog template 180 and menu bar 475, and a spy window as the screens' parent.
#pragma once

#include "table_support.h"
#include "toolkit_support.h"

namespace screentest {

constexpr uint32_t kTabSelected = 0x2050A0;
constexpr uint32_t kTabNormal = 0x607080;
constexpr uint32_t kTabRow = 0x101820;

// The WM_USER messages the spy saw reach a window, as (wParam, lParam) in order.
inline std::vector<std::pair<WPARAM, LPARAM>> userMessagesTo(const testui::MessageSpy& spy, HWND to) {
    std::vector<std::pair<WPARAM, LPARAM>> out;
    for (const auto& e : spy.entries()) {
        if (e.hwnd == to && e.message == WM_USER) {
            out.push_back({e.wParam, e.lParam});
        }
    }
    return out;
}

class ScreensTest : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        tabletest::addImages(res);
        using toolkittest::solid;
        for (WORD id : {408, 409, 410}) {
            res.bitmap(id, 2, 200, solid(kTabRow));
        }
        for (WORD id : {184, 185, 186}) {
            res.bitmap(id, 10, 64, solid(kTabSelected));
        }
        for (WORD id : {187, 188, 189, 615, 616}) {
            res.bitmap(id, 10, 58, solid(kTabNormal));
        }
        for (WORD id : {522, 523, 524, 532, 533, 535, 537}) {
            res.bitmap(id, 500, 400, [id](int, int) { return 0x010101u * (id - 400); });
        }
        instance = res.install();
        spy = std::make_unique<testui::MessageSpy>();
        parent = spy->create(WS_POPUP | WS_VISIBLE, 0, 0, 480, 800, nullptr, testui::paints(0x000000));
    }
    void TearDown() override {
        spy.reset();
        testui::UiTest::TearDown();
    }
    std::vector<std::pair<WPARAM, LPARAM>> userMessages(HWND to) const { return userMessagesTo(*spy, to); }

    ToolkitResources dialogs;
    toolkittest::Resources res{nullptr};
    HINSTANCE instance = nullptr;
    std::unique_ptr<testui::MessageSpy> spy;
    HWND parent = nullptr;
};

} // namespace screentest
