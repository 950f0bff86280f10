// The harness for tests of windows and screens. Everything runs headless on the virtual clock:
//
//     class MyTest : public testui::UiTest {};
//     TEST_F(MyTest, Taps) {
//         testui::MessageSpy spy;
//         HWND w = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
//         testui::tap(10, 10);
//         EXPECT_TRUE(spy.saw(w, WM_LBUTTONUP));
//     }
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/win.h"

namespace testui {

// A fresh window system on the virtual clock with a screen of the given size, its own handset root, and
// no windows. stop() undoes it.
void start(int width = 480, int height = 800);
void stop();

// Handles what is queued (sent, posted, paint, due timers) until nothing is left, without moving the
// clock. Returns the number of messages dispatched. Fails the test when it looks endless.
int pump(int limit = 100000);
// Moves the virtual clock by ms, stopping at every timer due on the way and pumping there.
void advance(uint64_t ms);

// Stylus and keys, in screen coordinates, through the real hit-testing; each call pumps afterwards.
void press(int x, int y);
void move(int x, int y);
void release(int x, int y);
void tap(int x, int y);
void drag(int x1, int y1, int x2, int y2, uint64_t ms, int steps = 8);
void key(UINT vk); // down and up
void typeText(const std::wstring& text);
// The input method: each piece of composing is shown in turn, then result is committed.
void compose(const std::vector<std::wstring>& composing, const std::wstring& result);

// Captures.
platform::ScreenImage screen();
platform::ScreenImage capture(HWND hwnd);
uint32_t pixel(int x, int y); // 0x00RRGGBB
// Whether every pixel of rect (screen coordinates) has the colour; on failure names the first other one.
::testing::AssertionResult solid(const platform::ScreenImage& image, RECT rect, uint32_t rgb);
// Writes the screen as PNG into the test's output folder (for inspecting a failure); returns the path.
std::string saveScreen(const std::string& name);

// How a spy window behaves.
struct SpyOptions {
    bool doubleClicks = false;          // CS_DBLCLKS
    std::optional<uint32_t> paint;      // WM_PAINT fills the update area with this 0x00RRGGBB
    std::optional<uint32_t> background; // the class brush (DefWindowProc erases with it)
    bool eraseAnswer = false;           // answer WM_ERASEBKGND with 1 without painting
    DWORD exStyle = 0;
};

inline SpyOptions paints(uint32_t rgb) {
    SpyOptions o;
    o.paint = rgb;
    return o;
}
inline SpyOptions brushed(uint32_t rgb) {
    SpyOptions o;
    o.background = rgb;
    return o;
}
inline SpyOptions erasesNothing() {
    SpyOptions o;
    o.eraseAnswer = true;
    return o;
}
inline SpyOptions doubleClicks(bool on = true) {
    SpyOptions o;
    o.doubleClicks = on;
    return o;
}
inline SpyOptions withExStyle(DWORD exStyle) {
    SpyOptions o;
    o.exStyle = exStyle;
    return o;
}

// A window class that records every message it receives, and paints itself in a plain colour.
class MessageSpy {
public:
    struct Entry {
        HWND hwnd;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool crossThread; // sent by another thread
        DWORD threadId;   // the thread that handled it
    };
    using Options = SpyOptions;
    // Answers a message in place of the spy's own handling when it returns a value.
    using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

    MessageSpy();
    ~MessageSpy();

    HWND create(DWORD style, int x, int y, int width, int height, HWND parent = nullptr,
                const Options& options = {}, LPCWSTR title = L"");
    void setHandler(HWND hwnd, Handler handler);

    std::vector<Entry> entries() const;
    std::vector<UINT> messages(HWND hwnd) const; // in order
    std::vector<UINT> messages(HWND hwnd, std::initializer_list<UINT> only) const;
    bool saw(HWND hwnd, UINT message) const;
    int count(HWND hwnd, UINT message) const;
    void clear();

    struct Impl;

private:
    static LRESULT proc(HWND, UINT, WPARAM, LPARAM);
    Impl* _impl;
};

// The fixture: start() before and stop() after each test.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }
};

} // namespace testui
