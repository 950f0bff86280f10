// A handset program that holds what the map needs: one top-level window of the given class and title
// that closes on WM_CLOSE (and ends the program), or ignores it with --stubborn. Ends by itself after
// the given seconds.   kivo-conflicting-program ROOT CLASS TITLE SECONDS [--stubborn]
#include <cstdlib>
#include <string>

#include "platform/fs.h"
#include "platform/text.h"
#include "platform/win.h"

namespace {
bool gStubborn = false;

LRESULT proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CLOSE && gStubborn) {
        return 0;
    }
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
    }
    if (msg == WM_TIMER) {
        DestroyWindow(hwnd);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        return 2;
    }
    platform::setHandsetRoot(argv[1]);
    gStubborn = argc > 5 && std::string(argv[5]) == "--stubborn";
    std::wstring cls = platform::fromUtf8(argv[2]), title = platform::fromUtf8(argv[3]);
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = cls.c_str();
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, cls.c_str(), title.c_str(), WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                             nullptr, nullptr);
    SetTimer(w, 1, (UINT)std::atoi(argv[4]) * 1000, nullptr);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        DispatchMessageW(&m);
    }
    return 0;
}
