// A two-button message box with a title, two lines and its check box, drawn with the program's own images
// over a map-like picture, and the screenshot of it (msgbox_over_map.png in the test's output folder).
#include "foundation/core/AutoreleasePool.h"
#include "msgbox_support.h"
#include "platform/kernel.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "toolkit/GdiKit.h"
#include "toolkit/MessageBoxWindow.h"

namespace {

constexpr COLORREF kLand = RGB(238, 234, 224);

// Streets, blocks, a park and a river, in the colours of a map.
LRESULT CALLBACK mapPicture(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    fillRectXYWH(dc, 0, 0, 480, 800, kLand);
    fillRectXYWH(dc, 300, 0, 90, 800, RGB(170, 205, 240));
    fillRectXYWH(dc, 40, 420, 200, 150, RGB(190, 225, 170));
    for (int y = 60; y < 800; y += 120) {
        fillRectXYWH(dc, 0, y, 480, 12, RGB(255, 255, 255));
    }
    for (int x = 20; x < 480; x += 110) {
        fillRectXYWH(dc, x, 0, 10, 800, RGB(255, 255, 255));
    }
    fillRectXYWH(dc, 0, 300, 480, 18, RGB(250, 200, 90));
    EndPaint(hwnd, &ps);
    return 0;
}

class MessageBoxShot : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        platform::startShell();
        WNDCLASSW wc{};
        wc.lpfnWndProc = mapPicture;
        wc.lpszClassName = L"KivoMapPicture";
        RegisterClassW(&wc);
        map = CreateWindowW(L"KivoMapPicture", L"", WS_POPUP | WS_VISIBLE, 0, 0, 480, 800, nullptr, nullptr,
                            nullptr, nullptr);
        SetForegroundWindow(map);
        testui::pump();
        platform::setWaitHook([](uint32_t timeoutMs) {
            if (uint64_t due = timeoutMs ? platform::nextTimerDueMs() : 0) {
                platform::setVirtualClock(due);
            }
        });
    }
    void TearDown() override {
        platform::setWaitHook(nullptr);
        testui::UiTest::TearDown();
    }
    AutoreleasePoolScope pool;
    HWND map = nullptr;
};

TEST_F(MessageBoxShot, ATwoButtonBoxOverTheDimmedMap) {
    testui::MessageSpy spy;
    HWND clock = spy.create(WS_POPUP, 0, 0, 1, 1);
    msgboxtest::Script script(spy, clock);
    std::string path;
    uint32_t land = 0, band = 0;
    script.then(10, [&] {
        land = testui::pixel(10, 200);
        band = testui::pixel(kMessageBoxX + 200, kMessageBoxY + 8);
        path = testui::saveScreen("msgbox_over_map.png");
        postMessageBoxCommand(kMessageBoxLastCommand);
    });
    MessageBoxOptions options;
    options.showCheckBox = 1;
    options.checkBoxText = L"다시 보지 않기";
    EXPECT_EQ(showMessageBox(L"현재 위치를 찾을 수 없습니다.\n다시 시도할까요?", nullptr, 2, &options), 2);
    std::printf("screenshot: %s\n", path.c_str());
    // The land under the dimming: (20 * 150 + c * 105 + 127) / 255 per channel.
    auto dim = [](uint32_t c) { return (0x14 * 150 + c * 105 + 127) / 255; };
    EXPECT_EQ(land, (dim(238) << 16) | (dim(234) << 8) | dim(224));
    EXPECT_EQ(band, 0x305CA8u); // the title band, not dimmed
}

} // namespace
