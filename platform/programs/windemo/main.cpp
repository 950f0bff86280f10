// A few windows of the layer: a backdrop, a card with a button that changes colour when tapped, and a small
// note owned by the card. F1 hides and shows the note; F2 quits.
//
//     kivo-windemo                                   (an SDL2 window when there is a display)
//     kivo-windemo --headless --script demo.txt      (e.g. "tap 240 420", "shot demo.png", "quit")
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/win.h"

namespace {

// Shows a full-screen backdrop that owns a card, which in turn holds a button and owns a small
// note. Each window class has its own procedure, and all of them paint through one fill helper.
// Key messages reaching the card are sent on to its owner, so the backdrop alone decides what F1
// and F2 do. A tap flips the shared pressed flag and invalidates the button, whose next paint
// picks the other colour.
const COLORREF kBackdrop = RGB(0x20, 0x30, 0x40);
const COLORREF kCard = RGB(0xF0, 0xF0, 0xF0);
const COLORREF kButtonUp = RGB(0x30, 0xA0, 0x50);
const COLORREF kButtonDown = RGB(0xE0, 0x80, 0x20);
const COLORREF kNote = RGB(0xFF, 0xE0, 0x60);

// Null until main has created the note, which is the last window made; backdropProc checks for
// that.
HWND g_note = nullptr;
bool g_pressed = false;

void fill(HWND hwnd, COLORREF color) {
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region; without it WM_PAINT would keep coming back.
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH brush = CreateSolidBrush(color);
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
}

LRESULT backdropProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT:
        fill(hwnd, kBackdrop);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_KEYDOWN:
        if (wp == VK_F1 && g_note) {
            // SW_SHOWNA shows the note without activating it, so the keyboard stays where it was.
            ShowWindow(g_note, IsWindowVisible(g_note) ? SW_HIDE : SW_SHOWNA);
        } else if (wp == VK_F2) {
            PostQuitMessage(0);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT cardProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        fill(hwnd, kCard);
        return 0;
    }
    if (msg == WM_KEYDOWN) { // keys of the demo belong to the backdrop
        // The card is a popup, so the backdrop passed at creation is its owner, not its parent.
        return SendMessageW(GetWindow(hwnd, GW_OWNER), msg, wp, lp);
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT buttonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT:
        fill(hwnd, g_pressed ? kButtonDown : kButtonUp);
        return 0;
    case WM_LBUTTONDOWN:
        // With the capture held, the release reaches the button even when the pointer has left it.
        SetCapture(hwnd);
        return 0;
    case WM_LBUTTONUP: {
        ReleaseCapture();
        RECT r;
        GetClientRect(hwnd, &r);
        // The signed macros matter under capture: a release 5 pixels left of the button must read
        // as -5, not 65531, and then fails the hit test without toggling.
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        if (PtInRect(&r, p)) {
            g_pressed = !g_pressed;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    }
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT noteProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        fill(hwnd, kNote);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void registerClass(LPCWSTR name, WNDPROC proc, UINT style = 0) {
    WNDCLASSW wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&wc);
}

} // namespace

int main(int argc, char** argv) {
    if (!platform::initDisplay(argc, argv)) {
        return 2;
    }
    registerClass(L"WinDemoBackdrop", backdropProc);
    registerClass(L"WinDemoCard", cardProc);
    // With CS_DBLCLKS a quick second press arrives as a double-click message and takes no capture
    // here, but its release over the button still toggles.
    registerClass(L"WinDemoButton", buttonProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
    registerClass(L"WinDemoNote", noteProc);

    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    HWND backdrop = CreateWindowExW(0, L"WinDemoBackdrop", L"windemo", WS_POPUP | WS_VISIBLE, 0, 0, w, h,
                                    nullptr, nullptr, nullptr, nullptr);
    // Leaves 40 pixels on each side. For w = 480 the card is 400 wide and the button, 160 wide,
    // starts at 120, which centres it.
    HWND card = CreateWindowExW(0, L"WinDemoCard", L"card", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 200,
                                w - 80, 400, backdrop, nullptr, nullptr, nullptr);
    CreateWindowExW(0, L"WinDemoButton", L"button", WS_CHILD | WS_VISIBLE, (w - 80) / 2 - 80, 180, 160, 80,
                    card, (HMENU)1, nullptr, nullptr);
    // The note's right edge, w - 40, lines up with the card's, and its top at 560 overlaps the
    // card's last 40 rows.
    g_note = CreateWindowExW(WS_EX_NOACTIVATE, L"WinDemoNote", L"note", WS_POPUP | WS_VISIBLE, w - 180, 560,
                             140, 100, card, nullptr, nullptr, nullptr);
    int code = platform::runMessageLoop();
    platform::shutdownDisplay();
    return code;
}
