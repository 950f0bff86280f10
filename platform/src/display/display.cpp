// The display's entry: options, the UI thread's wait hook, the plain message loop.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "internal.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/kernel.h"
#include "platform/win.h"

namespace platform {

namespace {

bool g_headless = true;
bool g_quitPosted = false;
uint64_t g_lastPump = 0;

void waitHook(uint32_t timeoutMs) {
    using namespace display;
    uint32_t wait = timeoutMs;
    bool scripted = scriptLoaded() && !scriptFinished();
    if (scripted) {
        if (!queueHasWork()) {
            wait = std::min(wait, scriptStep());
        } else {
            wait = 0;
        }
    } else if (scriptLoaded() && g_headless && !g_quitPosted) {
        // A headless scripted run ends with its script.
        g_quitPosted = true;
        PostQuitMessage(0);
        wait = 0;
    }
    if (queueHasWork()) {
        wait = 0;
    }
    if (sdlActive()) {
        uint64_t now = monotonicMs();
        if (wait == 0 && now - g_lastPump < 5 && !virtualClockActive()) {
            return; // a polling loop: pump the display a few times a frame, not on every peek
        }
        g_lastPump = now;
        sdlPump(std::min<uint32_t>(wait, 10));
        return;
    }
    if (wait == 0) {
        return;
    }
    if (virtualClockActive() && scripted) {
        // Scripts under the virtual clock move it themselves, timer by timer.
        uint64_t now = monotonicMs();
        uint64_t due = nextTimerDueMs();
        uint64_t step = wait == INFINITE ? 0 : wait;
        if (due > now && (step == 0 || due - now < step)) {
            step = due - now;
        }
        if (step) {
            advanceVirtualClock(step);
        }
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint32_t>(wait, 10)));
}

bool parseSize(const char* text, int& w, int& h) {
    return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 4096 && h <= 4096;
}

} // namespace

bool initDisplay(int& argc, char** argv) {
    // The software renderer that stands in for the handset's graphics chip (which costs the processor
    // nothing) starts one thread per core unless told; a 480 x 800 frame gains nothing from more than a few,
    // and waking them all for every frame costs about a fifth of what drawing it does. Set before any
    // thread of the program exists; a setting already in the environment stands.
    setenv("LP_NUM_THREADS", "4", 0);
    bool headless = false;
    std::string scriptPath;
    int width = 480, height = 800;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--headless") {
            headless = true;
        } else if (a == "--script" && i + 1 < argc) {
            scriptPath = argv[++i];
        } else if (a == "--size" && i + 1 < argc) {
            if (!parseSize(argv[++i], width, height)) {
                consoleWrite(std::string("ERROR display: bad --size ") + argv[i] + "\n");
                return false;
            }
        } else {
            argv[out++] = argv[i];
        }
    }
    argc = out;
    argv[argc] = nullptr;
    initScreen(width, height);
    if (!scriptPath.empty()) {
        std::ifstream in(scriptPath);
        if (!in) {
            consoleWrite("ERROR display: cannot read script " + scriptPath + "\n");
            return false;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!loadScript(text.str(), &error)) {
            consoleWrite("ERROR display: " + error + "\n");
            return false;
        }
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool hasDisplay = (x11 && *x11) || (wayland && *wayland);
    g_headless = true;
    if (!headless && hasDisplay) {
        if (display::sdlOpen(width, height)) {
            g_headless = false;
        } else {
            consoleWrite("WARN  display: no window could be opened; running headless\n");
        }
    }
    g_quitPosted = false;
    if (!g_headless || display::scriptLoaded()) {
        setWaitHook(waitHook);
    }
    return true;
}

bool displayIsHeadless() {
    return g_headless;
}

int runMessageLoop() {
    MSG msg{};
    BOOL r;
    while ((r = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
        if (r == -1) {
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return (int)msg.wParam;
}

void shutdownDisplay() {
    setWaitHook(nullptr);
    display::sdlClose();
    g_headless = true;
}

} // namespace platform
