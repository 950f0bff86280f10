// The message box on the screen: the title, the question and two buttons. A tap on a button answers it,
// the back key (Escape) cancels, and an unanswered box times out after 30 seconds.
#include "window.h"

#include "platform/gdi.h"
#include "platform/win.h"

namespace {

// The state askInWindow shares with the window procedure. It lives on askInWindow's stack and the
// window holds just a pointer to it. An answer of -1 means none yet; 0 to 3 are the results
// askInWindow returns.
struct Box {
    std::wstring title, text, first, second;
    RECT firstButton{}, secondButton{};
    int answer = -1;
};

constexpr UINT_PTR kTimeoutTimer = 1;

void paint(HWND hwnd, const Box& box) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH background = CreateSolidBrush(RGB(255, 255, 255));
    HBRUSH caption = CreateSolidBrush(RGB(40, 90, 170));
    HBRUSH button = CreateSolidBrush(RGB(225, 230, 240));
    FillRect(dc, &client, background);
    RECT top = {0, 0, client.right, 48};
    FillRect(dc, &top, caption);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT titleRect = {12, 0, client.right - 12, 48};
    DrawTextW(dc, box.title.c_str(), -1, &titleRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(dc, RGB(0, 0, 0));
    // The question fills the space between caption and buttons, 12 pixels clear of each: in a box
    // 260 high the buttons start at 196, so the text runs from 60 to 184.
    RECT textRect = {12, 60, client.right - 12, box.firstButton.top - 12};
    DrawTextW(dc, box.text.c_str(), -1, &textRect, DT_CENTER | DT_WORDBREAK);
    for (const RECT* r : {&box.firstButton, &box.secondButton}) {
        FillRect(dc, r, button);
        RECT label = *r;
        DrawTextW(dc, r == &box.firstButton ? box.first.c_str() : box.second.c_str(), -1, &label,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    DeleteObject(background);
    DeleteObject(caption);
    DeleteObject(button);
    EndPaint(hwnd, &ps);
}

// The first answer wins. It is stored before DestroyWindow, which sends WM_DESTROY before it
// returns, and a later tap or timer finds it set and does nothing.
void finish(HWND hwnd, Box& box, int answer) {
    if (box.answer < 0) {
        box.answer = answer;
        DestroyWindow(hwnd);
    }
}

LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        // The box travels in the creation parameters and stays in the window's user data.
        SetWindowLongW(hwnd, GWL_USERDATA, (LONG_PTR)((const CREATESTRUCTW*)lParam)->lpCreateParams);
        return 0;
    }
    Box* box = reinterpret_cast<Box*>(GetWindowLongW(hwnd, GWL_USERDATA));
    // Messages sent ahead of WM_CREATE, such as WM_NCCREATE, find no box yet and get the default
    // handling.
    if (!box) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
    case WM_PAINT:
        paint(hwnd, *box);
        return 0;
    case WM_LBUTTONUP: {
        // The halves are signed: under capture or at the edge a tap can lie at -1, which would
        // read as 65535 without the cast.
        POINT p = {short(LOWORD(lParam)), short(HIWORD(lParam))};
        if (PtInRect(&box->firstButton, p)) {
            finish(hwnd, *box, 0);
        } else if (PtInRect(&box->secondButton, p)) {
            finish(hwnd, *box, 1);
        }
        return 0;
    }
    case WM_KEYUP:
        if (wParam == VK_ESCAPE) {
            finish(hwnd, *box, 2);
        }
        return 0;
    case WM_TIMER:
        if (wParam == kTimeoutTimer) {
            finish(hwnd, *box, 3);
        }
        return 0;
    case WM_DESTROY:
        // Also ends the message loop when the window goes away without an answer.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

int askInWindow(const std::wstring& title, const std::wstring& text, const std::wstring& first,
                const std::wstring& second) {
    Box box{title, text, first, second};
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = L"KivoMsgBox";
    RegisterClassW(&wc);
    int width = GetSystemMetrics(SM_CXSCREEN) - 40, height = 260;
    int x = 20, y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    // The 36 is three gaps of 12: left, middle and right. On a screen 480 wide the box is 440 and
    // each button 202, at 12 to 214 and 226 to 428.
    int buttonWidth = (width - 36) / 2;
    box.firstButton = {12, height - 64, 12 + buttonWidth, height - 12};
    box.secondButton = {width - 12 - buttonWidth, height - 64, width - 12, height - 12};
    HWND hwnd = CreateWindowExW(0, L"KivoMsgBox", title.c_str(), WS_POPUP | WS_VISIBLE, x, y, width, height,
                                nullptr, nullptr, nullptr, &box);
    // A box that cannot be shown counts as cancelled.
    if (!hwnd) {
        return 2;
    }
    SetForegroundWindow(hwnd);
    SetTimer(hwnd, kTimeoutTimer, 30000, nullptr);
    MSG msg;
    // The answer is tested first, so the loop stops right after the message that set it instead of
    // waiting for another.
    while (box.answer < 0 && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return box.answer < 0 ? 2 : box.answer;
}
