/*
 * Drives the window system from a test: input is injected, pump dispatches the messages it causes,
 * and advance moves the virtual clock so that timers fire in order. start must come before the
 * rest, and stop clears what a test left behind. MessageSpy adds windows whose shared procedure
 * records each message under a lock, then lets a handler or the window's options answer it.
 */
#include "ui_harness.h"

#include <map>
#include <memory>
#include <mutex>

#include "handset_fixture.h"
#include "platform/fs.h"
#include "platform/kernel.h"

namespace testui {

namespace {

std::unique_ptr<testsupport::TempHandset> g_handset;

struct SpyWindow {
    MessageSpy::Options options;
    MessageSpy::Handler handler;
};

} // namespace

// mu guards both members. proc takes it while holding g_spyMu when a window is created, so code
// that holds mu must not then take g_spyMu, or two threads could deadlock.
struct MessageSpy::Impl {
    mutable std::mutex mu;
    std::vector<Entry> entries;
    std::map<HWND, SpyWindow> windows;
};

namespace {

// Guards g_spies, through which the static window procedure, given just a handle, finds the spy it
// belongs to.
std::mutex g_spyMu;
std::map<HWND, MessageSpy::Impl*> g_spies; // every live spy window

// Handed through CreateWindowExW's last argument. It lives on create's stack, so proc copies what
// it needs during WM_NCCREATE.
struct CreateInfo {
    MessageSpy::Impl* impl;
    MessageSpy::Options options;
};

// Swaps the byte order: 0xRRGGBB comes in, COLORREF holds 0x00BBGGRR, so 0xFF8000 becomes
// 0x0080FF.
COLORREF colorRef(uint32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

} // namespace

void start(int width, int height) {
    // Assignment alone would build the new handset before destroying the old one; the reset makes
    // the old one go first.
    g_handset.reset();
    g_handset = std::make_unique<testsupport::TempHandset>();
    platform::resetWindowSystem();
    platform::initScreen(width, height);
}

void stop() {
    platform::resetWindowSystem();
    MSG m;
    // Removes leftover messages without dispatching them, a pending WM_QUIT included, so the next
    // test starts with an empty queue.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    g_handset.reset();
}

int pump(int limit) {
    int n = 0;
    MSG m;
    while (n < limit && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            // Puts the quit back for whoever pumps next. The loop has to end here, because it
            // would otherwise fetch the same quit again without n ever growing.
            PostQuitMessage((int)m.wParam);
            break;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
        ++n;
    }
    // Reaching the limit counts as busy even if the queue has just run empty: exactly 10 messages
    // with a limit of 10 fail.
    if (n >= limit) {
        ADD_FAILURE() << "pump: still busy after " << limit << " messages (a window that never validates?)";
    }
    return n;
}

// Goes from timer to timer rather than jumping, so each handler sees the clock at its own due
// time. From 1000 with ms = 100 and a timer every 30, the clock stops at 1030, 1060 and 1090, then
// ends at 1100.
void advance(uint64_t ms) {
    uint64_t target = platform::monotonicMs() + ms;
    pump();
    for (int guard = 0; guard < 100000; ++guard) {
        uint64_t now = platform::monotonicMs();
        uint64_t due = platform::nextTimerDueMs();
        if (!due || due > target) {
            break;
        }
        // An overdue timer is pumped at the present time; the clock is never set back to its due
        // time.
        if (due > now) {
            platform::setVirtualClock(due);
        }
        pump();
        if (platform::nextTimerDueMs() == due && due <= platform::monotonicMs()) {
            break; // a due timer nobody takes (a quit is pending); don't spin, but still reach the target
        }
    }
    if (target > platform::monotonicMs()) {
        platform::setVirtualClock(target);
    }
    pump();
}

void press(int x, int y) {
    platform::injectPointer(platform::Pointer::Down, x, y);
    pump();
}
void move(int x, int y) {
    platform::injectPointer(platform::Pointer::Move, x, y);
    pump();
}
void release(int x, int y) {
    platform::injectPointer(platform::Pointer::Up, x, y);
    pump();
}
void tap(int x, int y) {
    press(x, y);
    release(x, y);
}

void drag(int x1, int y1, int x2, int y2, uint64_t ms, int steps) {
    press(x1, y1);
    steps = steps < 1 ? 1 : steps;
    for (int i = 1; i <= steps; ++i) {
        // Integer division: 100 ms in 3 steps advances 33 ms each, 99 in all. The positions are
        // computed from the start point, so rounding doesn't add up and the last move lands
        // exactly on (x2, y2).
        advance(ms / (uint64_t)steps);
        move(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
    }
    release(x2, y2);
}

void key(UINT vk) {
    platform::injectKey(vk, true);
    pump();
    platform::injectKey(vk, false);
    pump();
}

void typeText(const std::wstring& text) {
    platform::injectCommit(text);
    pump();
}

void compose(const std::vector<std::wstring>& composing, const std::wstring& result) {
    for (const std::wstring& c : composing) {
        platform::injectComposition(c);
        pump();
    }
    platform::injectCommit(result);
    pump();
}

platform::ScreenImage screen() {
    return platform::captureScreen();
}
platform::ScreenImage capture(HWND hwnd) {
    return platform::captureWindow(hwnd);
}
// Captures the whole screen on each call; to check many pixels, take one screen() and read from
// that.
uint32_t pixel(int x, int y) {
    platform::ScreenImage img = screen();
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) {
        return 0xFFFFFFFF;
    }
    return img.at(x, y);
}

::testing::AssertionResult solid(const platform::ScreenImage& image, RECT r, uint32_t rgb) {
    // Right and bottom are exclusive, so an empty rectangle succeeds without looking at a pixel.
    for (LONG y = r.top; y < r.bottom; ++y) {
        for (LONG x = r.left; x < r.right; ++x) {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
                return ::testing::AssertionFailure() << "(" << x << "," << y << ") lies outside the image";
            }
            if (image.at(x, y) != rgb) {
                char buf[96];
                snprintf(buf, sizeof buf, "pixel (%d,%d) is %06X, not %06X", (int)x, (int)y, image.at(x, y),
                         rgb);
                return ::testing::AssertionFailure() << buf;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

std::string saveScreen(const std::string& name) {
    std::string dir = ::testing::TempDir();
    std::string path = dir + (dir.empty() || dir.back() == '/' ? "" : "/") + name;
    platform::writePng(screen(), path);
    return path;
}

// ---- the spy ------------------------------------------------------------------------------------------

MessageSpy::MessageSpy() : _impl(new Impl) {
    // Double clicks are a class style, not a window style, hence two classes sharing one
    // procedure.
    static const wchar_t* names[2] = {L"KivoTestSpy", L"KivoTestSpyDbl"};
    for (int i = 0; i < 2; ++i) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = names[i];
        wc.style = i ? CS_DBLCLKS : 0;
        RegisterClassW(&wc); // fails harmlessly when it is there
    }
}

MessageSpy::~MessageSpy() {
    std::vector<HWND> mine;
    {
        std::lock_guard<std::mutex> g(g_spyMu);
        for (auto& [h, impl] : g_spies) {
            if (impl == _impl) {
                mine.push_back(h);
            }
        }
    }
    // Destroyed with g_spyMu released, because DestroyWindow sends messages to proc, which locks
    // that mutex itself.
    for (HWND h : mine) {
        DestroyWindow(h);
    }
    // Drops entries that are still left before the Impl goes, so that proc can't reach a deleted
    // one.
    std::lock_guard<std::mutex> g(g_spyMu);
    for (auto it = g_spies.begin(); it != g_spies.end();) {
        it = it->second == _impl ? g_spies.erase(it) : std::next(it);
    }
    delete _impl;
}

HWND MessageSpy::create(DWORD style, int x, int y, int width, int height, HWND parent, const Options& options,
                        LPCWSTR title) {
    CreateInfo info{_impl, options};
    LPCWSTR cls = options.doubleClicks ? L"KivoTestSpyDbl" : L"KivoTestSpy";
    return CreateWindowExW(options.exStyle, cls, title, style, x, y, width, height, parent,
                           (style & WS_CHILD) ? (HMENU)(uintptr_t)100 : nullptr, nullptr, &info);
}

void MessageSpy::setHandler(HWND hwnd, Handler handler) {
    // A message already being handled keeps the handler it started with, since proc works on a
    // copy.
    std::lock_guard<std::mutex> g(_impl->mu);
    _impl->windows[hwnd].handler = std::move(handler);
}

LRESULT MessageSpy::proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Impl* impl = nullptr;
    // Registers the window at the first message that carries the creation parameters. One that
    // arrives earlier finds no spy and gets default handling, unrecorded.
    if (message == WM_NCCREATE) {
        auto* info = (CreateInfo*)((CREATESTRUCTW*)lParam)->lpCreateParams;
        if (info) {
            impl = info->impl;
            std::lock_guard<std::mutex> g(g_spyMu);
            g_spies[hwnd] = impl;
            std::lock_guard<std::mutex> g2(impl->mu);
            impl->windows[hwnd].options = info->options;
        }
    } else {
        std::lock_guard<std::mutex> g(g_spyMu);
        auto it = g_spies.find(hwnd);
        if (it != g_spies.end()) {
            impl = it->second;
        }
    }
    if (!impl) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // Copied so that the lock is released before the handler runs: a handler may send messages or
    // query the spy, and both lock mu again.
    SpyWindow win;
    {
        std::lock_guard<std::mutex> g(impl->mu);
        impl->entries.push_back(
            Entry{hwnd, message, wParam, lParam, InSendMessage() != FALSE, GetCurrentThreadId()});
        win = impl->windows[hwnd];
    }
    // The window's last message, already recorded above. The handle may be reused afterwards, so
    // it leaves the map, while the entries stay readable.
    if (message == WM_NCDESTROY) {
        std::lock_guard<std::mutex> g(g_spyMu);
        g_spies.erase(hwnd);
    }
    // An empty result falls through to the answers below. A handler that answers WM_PAINT itself
    // must also validate the window, or the paint messages keep coming.
    if (win.handler) {
        if (std::optional<LRESULT> r = win.handler(hwnd, message, wParam, lParam)) {
            return *r;
        }
    }
    switch (message) {
    case WM_ERASEBKGND:
        if (win.options.background) {
            HBRUSH b = CreateSolidBrush(colorRef(*win.options.background));
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect((HDC)wParam, &r, b);
            DeleteObject(b);
            return 1;
        }
        return win.options.eraseAnswer ? 1 : 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Needed even with no paint colour, as BeginPaint validates the window; without it pump
        // would run into its limit.
        HDC dc = BeginPaint(hwnd, &ps);
        if (win.options.paint) {
            HBRUSH b = CreateSolidBrush(colorRef(*win.options.paint));
            // Fills just the area being repainted, so a screenshot shows what was invalidated.
            FillRect(dc, &ps.rcPaint, b);
            DeleteObject(b);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

std::vector<MessageSpy::Entry> MessageSpy::entries() const {
    // Returns a copy, so the queries below walk a snapshot without holding the lock while messages
    // still arrive.
    std::lock_guard<std::mutex> g(_impl->mu);
    return _impl->entries;
}

std::vector<UINT> MessageSpy::messages(HWND hwnd) const {
    std::vector<UINT> out;
    for (const Entry& e : entries()) {
        if (e.hwnd == hwnd) {
            out.push_back(e.message);
        }
    }
    return out;
}

std::vector<UINT> MessageSpy::messages(HWND hwnd, std::initializer_list<UINT> only) const {
    std::vector<UINT> out;
    for (const Entry& e : entries()) {
        // A null window here matches entries of all the spy's windows, unlike in the overload
        // above.
        if ((!hwnd || e.hwnd == hwnd) && std::find(only.begin(), only.end(), e.message) != only.end()) {
            out.push_back(e.message);
        }
    }
    return out;
}

bool MessageSpy::saw(HWND hwnd, UINT message) const {
    return count(hwnd, message) > 0;
}

int MessageSpy::count(HWND hwnd, UINT message) const {
    int n = 0;
    for (const Entry& e : entries()) {
        n += e.hwnd == hwnd && e.message == message;
    }
    return n;
}

// Forgets the recorded messages alone; windows keep their handlers and options.
void MessageSpy::clear() {
    std::lock_guard<std::mutex> g(_impl->mu);
    _impl->entries.clear();
}

} // namespace testui
