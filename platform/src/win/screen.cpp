// The screen: one 32-bit framebuffer per process, and its captures.
#include <atomic>

#include "core.h"
#include "dc.h"
#include "platform/display.h"

namespace platform::win {

namespace {
// mu guards the pixels. The sizes and the serial are atomic so that screenWidth, screenHeight and
// screenSerial can read them without it.
struct Screen {
    std::mutex mu;
    std::vector<uint32_t> pixels;
    std::atomic<int> width{480};
    std::atomic<int> height{800};
    std::atomic<uint64_t> serial{1};
};
Screen& screen() {
    static Screen* s = new Screen;
    return *s;
}
} // namespace

std::mutex& screenMutex() {
    return screen().mu;
}

// Takes no lock: the caller must hold screenMutex() while it calls this and for as long as it uses
// the surface, since initScreen may reallocate the pixels. A buffer of the wrong size is replaced
// by a zeroed one.
Surface screenSurface() {
    Screen& sc = screen();
    size_t need = (size_t)sc.width * (size_t)sc.height;
    if (sc.pixels.size() != need) {
        sc.pixels.assign(need, 0);
    }
    return Surface{sc.pixels.data(), sc.width, sc.height, sc.width};
}

void screenChanged() {
    ++screen().serial;
}

void clearScreen() {
    Screen& sc = screen();
    std::lock_guard<std::mutex> g(sc.mu);
    sc.pixels.assign((size_t)sc.width * (size_t)sc.height, 0);
    ++sc.serial;
}

} // namespace platform::win

namespace platform {

using namespace platform::win;

void initScreen(int width, int height) {
    Screen& sc = screen();
    {
        std::lock_guard<std::mutex> g(sc.mu);
        sc.width = width > 0 ? width : 480;
        sc.height = height > 0 ? height : 800;
        sc.pixels.assign((size_t)sc.width * (size_t)sc.height, 0);
        ++sc.serial;
    }
    // The screen's mutex is already released here, so the two locks are not held together.
    State& s = state();
    Lock lock(s.mu);
    layoutChanged(s);
}

int screenWidth() {
    return screen().width;
}
int screenHeight() {
    return screen().height;
}
uint64_t screenSerial() {
    return screen().serial;
}

ScreenImage captureScreen() {
    Screen& sc = screen();
    std::lock_guard<std::mutex> g(sc.mu);
    Surface sf = screenSurface();
    ScreenImage img;
    img.width = sf.width;
    img.height = sf.height;
    img.pixels.assign(sf.pixels, sf.pixels + (size_t)sf.width * sf.height);
    return img;
}

ScreenImage captureWindow(HWND hwnd) {
    RECT r;
    if (!GetWindowRect(hwnd, &r)) {
        return {};
    }
    // The window is cut out of the finished screen, so whatever covers it appears in the image
    // too. Parts off the screen stay 0: with r.left at -10, the first ten columns are blank.
    ScreenImage all = captureScreen();
    ScreenImage img;
    img.width = r.right - r.left;
    img.height = r.bottom - r.top;
    img.pixels.assign((size_t)img.width * img.height, 0);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            int sx = r.left + x, sy = r.top + y;
            if (sx >= 0 && sy >= 0 && sx < all.width && sy < all.height) {
                img.pixels[(size_t)y * img.width + x] = all.at(sx, sy);
            }
        }
    }
    return img;
}

} // namespace platform
