// The one window of a development host (kivo-mapview, kivo-panoview): a popup of the platform layer over
// the whole screen with the keys going to it, a frame timer around the message loop, and the answers both
// hosts give alike: nothing erased (the view covers the window), an empty paint, and the end of the loop
// when the window goes or Escape or F2 is pressed. A host adds its stylus and keys, and its frame step:
//
//     class MyHost : public mapview::HostWindow<MyHost> {
//     public:
//         DECLARE_WND_CLASS_EX(L"MY_HOST", 0, -1)
//         BEGIN_MSG_MAP(MyHost)
//         ... its own handlers ...
//         CHAIN_MSG_MAP(mapview::HostWindow<MyHost>)
//         END_MSG_MAP()
//         void onFrame();               // each frame tick
//         void onKey(WPARAM key) {}     // the other keys
//     };
#pragma once

#include "platform/classlib.h"
#include "platform/display.h"

namespace mapview {

template <class T> class HostWindow : public CWindowImpl<T> {
public:
    // Opens the window at (0, 0) in the size; the keys go to it. The handle, or null.
    HWND open(const wchar_t* title, int width, int height) {
        const RECT rect{0, 0, width, height};
        HWND window = this->Create(nullptr, rect, title, WS_POPUP | WS_VISIBLE);
        ::SetFocus(window);
        return window;
    }

    // Runs the message loop with a frame tick every period; the loop's exit code.
    int run(UINT timerId, UINT periodMs) {
        m_frameTimer = timerId;
        this->SetTimer(timerId, periodMs);
        const int code = platform::runMessageLoop();
        this->KillTimer(timerId);
        return code;
    }

    BEGIN_MSG_MAP(HostWindow)
    MESSAGE_HANDLER(WM_TIMER, onTimer)
    MESSAGE_HANDLER(WM_KEYDOWN, onKeyDown)
    MESSAGE_HANDLER(WM_ERASEBKGND, onEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, onPaint)
    MESSAGE_HANDLER(WM_DESTROY, onDestroy)
    END_MSG_MAP()

private:
    LRESULT onTimer(UINT, WPARAM wParam, LPARAM, BOOL&) {
        if (m_frameTimer && wParam == m_frameTimer) {
            static_cast<T*>(this)->onFrame();
        }
        return 0;
    }
    LRESULT onKeyDown(UINT, WPARAM wParam, LPARAM, BOOL&) {
        if (wParam == VK_ESCAPE || wParam == VK_F2) {
            ::PostQuitMessage(0);
        } else {
            static_cast<T*>(this)->onKey(wParam);
        }
        return 0;
    }
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT onPaint(UINT, WPARAM, LPARAM, BOOL&) {
        PAINTSTRUCT ps;
        ::BeginPaint(this->m_hWnd, &ps);
        ::EndPaint(this->m_hWnd, &ps);
        return 0;
    }
    LRESULT onDestroy(UINT, WPARAM, LPARAM, BOOL&) {
        ::PostQuitMessage(0);
        return 0;
    }

    UINT_PTR m_frameTimer = 0;
};

} // namespace mapview
