// Windows: dead handles, window longs and subclassing, z-order bands and owners, geometry, finding.
#include <thread>

#include "platform/kernel.h"
#include "ui_harness.h"

using testui::MessageSpy;

namespace {

class Windows : public testui::UiTest {};

// The walk starts at the top of the order whichever window is passed in, so the result runs from
// topmost to lowest and the argument only has to be one window of the group. A null or dead
// starting window gives an empty list.
std::vector<HWND> zOrder(HWND first) {
    std::vector<HWND> out;
    for (HWND h = GetWindow(first, GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT)) {
        out.push_back(h);
    }
    return out;
}

TEST_F(Windows, DeadHandlesAreNeverReusedAndFailQuietly) {
    MessageSpy spy;
    std::vector<HWND> dead;
    for (int i = 0; i < 50; ++i) {
        // Each window is destroyed before the next is created, so a handle that could be reused
        // would be free by then. The second loop keeps its windows alive and looks each new handle
        // up among the 50 dead ones.
        HWND h = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
        dead.push_back(h);
        DestroyWindow(h);
    }
    for (int i = 0; i < 50; ++i) {
        HWND h = spy.create(WS_POPUP, 0, 0, 10, 10);
        EXPECT_EQ(std::find(dead.begin(), dead.end(), h), dead.end());
    }
    // From here one dead handle goes through the calls that take a window. Each has to report
    // failure through its own return value: FALSE, 0 or null.
    HWND d = dead.back();
    RECT r;
    PAINTSTRUCT ps;
    EXPECT_FALSE(IsWindow(d));
    EXPECT_FALSE(DestroyWindow(d));
    EXPECT_FALSE(ShowWindow(d, SW_SHOW));
    EXPECT_FALSE(PostMessageW(d, WM_CLOSE, 0, 0));
    EXPECT_EQ(SendMessageW(d, WM_USER, 1, 2), 0);
    EXPECT_FALSE(SetWindowPos(d, HWND_TOP, 0, 0, 5, 5, 0));
    EXPECT_FALSE(GetWindowRect(d, &r));
    EXPECT_EQ(GetWindowLongW(d, GWL_STYLE), 0);
    EXPECT_EQ(SetTimer(d, 1, 10, nullptr), 0u);
    EXPECT_FALSE(InvalidateRect(d, nullptr, TRUE));
    EXPECT_EQ(GetDC(d), nullptr);
    EXPECT_EQ(BeginPaint(d, &ps), nullptr);
    EXPECT_EQ(SetFocus(d), nullptr);
    EXPECT_FALSE(SetForegroundWindow(d));
    EXPECT_FALSE(EnableWindow(d, FALSE));
    EXPECT_EQ(GetParent(d), nullptr);
    testui::pump();
}

// Answers WM_USER with 1, a result that DefWindowProcW would not give, so the test can tell that a
// message came through to this procedure.
LRESULT original(HWND h, UINT m, WPARAM w, LPARAM l) {
    return m == WM_USER ? 1 : DefWindowProcW(h, m, w, l);
}
// The procedure that subclass hands messages on to. It has to be set before the first message that
// subclass does not answer itself.
WNDPROC g_previous = nullptr;
LRESULT subclass(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER + 1) {
        return 2;
    }
    return CallWindowProcW(g_previous, h, m, w, l);
}

TEST_F(Windows, LongsSubclassingAndDialogSlots) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = original;
    wc.lpszClassName = L"WithSlots";
    // Reserves the extra bytes that the DWL_ slots below live in. Without them those offsets would
    // lie outside the window's own storage.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    ASSERT_TRUE(RegisterClassW(&wc));
    EXPECT_FALSE(RegisterClassW(&wc));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_ALREADY_EXISTS);
    HWND w = CreateWindowExW(WS_EX_TOPMOST, L"WithSlots", L"t", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_TRUE(w);

    // SetWindowLongPtrW returns the procedure it replaces. WM_USER then travels through subclass
    // to original and gives 1, while WM_USER + 1 stops in subclass and gives 2.
    g_previous = (WNDPROC)SetWindowLongPtrW(w, GWL_WNDPROC, (LONG_PTR)subclass);
    EXPECT_EQ(g_previous, original);
    EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 1);
    EXPECT_EQ(SendMessageW(w, WM_USER + 1, 0, 0), 2);

    int object = 0;
    SetWindowLongPtrW(w, GWL_USERDATA, (LONG_PTR)&object);
    EXPECT_EQ((int*)GetWindowLongPtrW(w, GWL_USERDATA), &object);
    // The three slots are written before any is read back, so slots that overlapped or were cut to
    // 32 bits would show as a wrong value.
    SetWindowLongPtrW(w, DWL_MSGRESULT, -5);
    SetWindowLongPtrW(w, DWL_DLGPROC, (LONG_PTR)&original);
    SetWindowLongPtrW(w, DWL_USER, 77);
    EXPECT_EQ(GetWindowLongPtrW(w, DWL_MSGRESULT), -5);
    EXPECT_EQ(GetWindowLongPtrW(w, DWL_DLGPROC), (LONG_PTR)&original);
    EXPECT_EQ(GetWindowLongPtrW(w, DWL_USER), 77);
    EXPECT_EQ(GetWindowLongPtrW(w, DLGWINDOWEXTRA), 0); // beyond the extra bytes

    EXPECT_TRUE(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // The old bits are read and written back with the new one, because the call replaces the whole
    // style word.
    SetWindowLongW(w, GWL_EXSTYLE, GetWindowLongW(w, GWL_EXSTYLE) | WS_EX_NOACTIVATE);
    EXPECT_TRUE(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
    EXPECT_TRUE((DWORD)GetWindowLongW(w, GWL_STYLE) & WS_POPUP);

    wchar_t name[32];
    // The returned length leaves out the terminating null: the nine letters of WithSlots.
    EXPECT_EQ(GetClassNameW(w, name, 32), 9);
    EXPECT_STREQ(name, L"WithSlots");
    SetWindowTextW(w, L"제목");
    EXPECT_EQ(GetWindowTextLengthW(w), 2);
    GetWindowTextW(w, name, 32);
    EXPECT_STREQ(name, L"제목");
    // Class names match without regard to case. A null class or title matches anything, but when
    // both are given both must match, as the last of these lookups shows.
    EXPECT_EQ(FindWindowW(L"withslots", nullptr), w);
    EXPECT_EQ(FindWindowW(nullptr, L"제목"), w);
    EXPECT_EQ(FindWindowW(L"WithSlots", L"other"), nullptr);
    DestroyWindow(w);
}

TEST_F(Windows, ZOrderBandsKeepOwnedWindowsAboveTheirOwners) {
    MessageSpy spy;
    const DWORD style = WS_POPUP | WS_VISIBLE;
    HWND a = spy.create(style, 0, 0, 10, 10);
    HWND b = spy.create(style, 0, 0, 10, 10);
    HWND topmost = spy.create(style, 0, 0, 10, 10, nullptr, testui::withExStyle(WS_EX_TOPMOST));
    HWND owned = spy.create(style, 0, 0, 10, 10, a);
    // Created last at the top of their band; the owned window sits above its owner a.
    EXPECT_EQ(zOrder(a), (std::vector<HWND>{topmost, owned, b, a}));

    // Raising a carries its owned window along: from topmost, owned, b, a the order becomes
    // topmost, owned, a, b.
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(zOrder(a), (std::vector<HWND>{topmost, owned, a, b}));
    SetWindowPos(owned, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(zOrder(a), (std::vector<HWND>{topmost, owned, a, b}))
        << "owned windows never go below their owner";

    SetWindowPos(b, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(zOrder(a), (std::vector<HWND>{topmost, owned, a, b}))
        << "no effect on a window that is not topmost";
    // Topmost, then not topmost: to the top of the ordinary band.
    SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(zOrder(a), (std::vector<HWND>{b, topmost, owned, a}));
    SetWindowPos(b, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(zOrder(a), (std::vector<HWND>{topmost, b, owned, a}));
    // HWND_BOTTOM also takes a window out of the topmost band, so it ends below a, and the style
    // bit checked last is gone.
    SetWindowPos(topmost, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(zOrder(a), (std::vector<HWND>{b, owned, a, topmost}));
    EXPECT_FALSE(GetWindowLongW(topmost, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(Windows, AThreadsWindowsEndWithTheThread) {
    MessageSpy spy;
    HWND below = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, testui::paints(0x00FF00));
    HWND top = nullptr, child = nullptr, owned = nullptr;
    // The worker's windows take activation and focus from the main thread's window, which is told
    // without the worker waiting for it: joining the worker does not deadlock.
    std::thread([&] {
        top = spy.create(WS_POPUP | WS_VISIBLE, 50, 50, 100, 100, nullptr, testui::paints(0xFFFF00));
        child = spy.create(WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, top, testui::paints(0x0000FF));
        owned = spy.create(WS_POPUP | WS_VISIBLE, 200, 200, 50, 50, top);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        }
    }).join();
    // Joining the thread is enough for its windows to be gone: the worker destroys none of them
    // itself.
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(owned));
    // The main thread has handled no messages while it waited in join, so what was sent to its
    // window and the repainting are dealt with here.
    testui::pump();
    EXPECT_TRUE(spy.saw(below, WM_ACTIVATE));
    EXPECT_TRUE(spy.saw(below, WM_KILLFOCUS));
    EXPECT_TRUE(testui::solid(testui::screen(), {0, 0, 300, 300}, 0x00FF00))
        << "what they covered is repainted";
    // The point 65,65 lay inside the child, which covered 60 to 80 on both axes of the screen. The
    // click can reach the window below only if neither the child nor its parent still takes input.
    spy.clear();
    testui::tap(65, 65);
    EXPECT_TRUE(spy.saw(below, WM_LBUTTONDOWN));
    // This ends windows whose thread is still running, unlike the worker's above.
    platform::resetWindowSystem();
    EXPECT_FALSE(IsWindow(below));
}

TEST_F(Windows, GeometryAcrossTheTree) {
    MessageSpy spy;
    HWND top = spy.create(WS_POPUP | WS_VISIBLE, 10, 52, 400, 600);
    HWND child = spy.create(WS_CHILD | WS_VISIBLE, 20, 30, 100, 100, top);
    HWND inner = spy.create(WS_CHILD | WS_VISIBLE, 5, 6, 10, 10, child);
    RECT r;
    GetWindowRect(inner, &r);
    // Offsets add up along the parents: 10 + 20 + 5 = 35 across and 52 + 30 + 6 = 88 down.
    EXPECT_EQ(r.left, 35);
    EXPECT_EQ(r.top, 88);
    GetClientRect(inner, &r);
    EXPECT_EQ(r.right, 10);
    POINT p{1, 2};
    ClientToScreen(inner, &p);
    EXPECT_EQ(p.x, 36);
    EXPECT_EQ(p.y, 90);
    // The child's client area starts at 30,82 on the screen, so 36,90 becomes 6,8.
    ScreenToClient(child, &p);
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(p.y, 8);
    POINT pts[1] = {{0, 0}};
    MapWindowPoints(inner, top, pts, 1);
    // Mapping goes through screen coordinates: 35 - 10 = 25 and 88 - 52 = 36.
    EXPECT_EQ(pts[0].x, 25);
    EXPECT_EQ(pts[0].y, 36);
    EXPECT_EQ(GetParent(inner), child);
    EXPECT_EQ(GetDlgItem(top, 100), child);
    EXPECT_TRUE(IsChild(top, inner));

    // Sizes below zero (a window parked at -1,-1) are clamped.
    spy.clear();
    SetWindowPos(child, nullptr, -1, -1, -5, -5, SWP_NOZORDER);
    GetWindowRect(child, &r);
    EXPECT_EQ(r.right - r.left, 0);
    EXPECT_EQ(spy.messages(child, {WM_SIZE, WM_MOVE}), (std::vector<UINT>{WM_SIZE, WM_MOVE}));
    for (const auto& e : spy.entries()) {
        if (e.message == WM_MOVE) {
            // GET_X_LPARAM extends the sign of the low 16 bits. Read as an unsigned word, the same
            // position would be 65535.
            EXPECT_EQ(GET_X_LPARAM(e.lParam), -1);
        }
    }

    // Hiding the top window hides its descendants without touching their own WS_VISIBLE bits, so
    // they come back when it is shown again.
    ShowWindow(top, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(inner));
    EXPECT_TRUE(GetWindowLongW(inner, GWL_STYLE) & WS_VISIBLE);
}

} // namespace
