// A second program for the cross-process tests: it shows two top-level windows and logs, one line each,
// when its main window becomes active and when it closes.
//     kivo-win-peer ROOT LOG [--crash]
// --crash ends the process right after its windows are published, leaving a stale entry behind.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/fs.h"
#include "platform/win.h"

namespace {
std::string g_log;

void note(const char* line) {
    if (FILE* f = std::fopen(g_log.c_str(), "a")) {
        std::fprintf(f, "%s\n", line);
        std::fclose(f);
    }
}

LRESULT mainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ACTIVATE && LOWORD(wp) != WA_INACTIVE) {
        note("main active");
    }
    if (msg == WM_DESTROY) {
        note("closed");
        PostQuitMessage(7);
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return 2;
    }
    platform::setHandsetRoot(argv[1]);
    g_log = argv[2];
    bool crash = argc > 3 && std::string(argv[3]) == "--crash";
    WNDCLASSW wc{};
    wc.lpfnWndProc = mainProc;
    wc.lpszClassName = L"KivoPeerMain";
    RegisterClassW(&wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"KivoPeerOther";
    RegisterClassW(&wc);
    CreateWindowExW(0, L"KivoPeerMain", L"peer main", WS_POPUP | WS_VISIBLE, 0, 0, 480, 800, nullptr, nullptr,
                    nullptr, nullptr);
    CreateWindowExW(0, L"KivoPeerOther", L"peer other", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                    nullptr, nullptr, nullptr);
    note("ready");
    if (crash) {
        _exit(3);
    }
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return (int)m.wParam;
}
