// Across programs (a second process of ours), and scripted headless runs that end in a screenshot.
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/fs.h"
#include "platform/kernel.h"
#include "real_time.h"
#include "ui_harness.h"

// Checks behaviour that needs a second process or a whole run of the message loop. The process
// tests start a program with spawn, poll with eventually until its windows or log lines appear,
// and end with waitExit, which collects the process and its exit code. The peer receives this
// test's handset root, so both sides work under the same root. The scripted tests write a script
// there, run it either in this process, from initDisplay through runMessageLoop to
// shutdownDisplay, or in the demo program, and then judge the PNG it left behind through readPng.
extern char** environ;

namespace {

class Programs : public testui::UiTest {};

// Builds the two null-terminated pointer arrays that posix_spawn expects. The pointers lead into
// the caller's strings and the inherited environment, which need to last only until the call
// returns. The first argument must be a path, since posix_spawn does not search PATH. A failed
// start gives -1, which is why callers check for a pid above 0.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        env.push_back(*e);
    }
    for (const std::string& e : extraEnv) {
        env.push_back(const_cast<char*>(e.c_str()));
    }
    env.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), env.data()) != 0) {
        return -1;
    }
    return pid;
}

// Blocks until the process ends and collects it, so it may be called once for each pid. A process
// killed by a signal gives -1, which no normal exit code can equal.
int waitExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that does not exist yet reads as an empty string, so a log can be polled before its
// writer has created it.
std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The peer programs run in real time.
template <class F> bool eventually(F f) {
    return testsupport::waitUntil(f);
}

// Counts by searching again one character after each match, so overlapping matches count too: "aa"
// is found twice in "aaa".
int countOf(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++n;
    }
    return n;
}

TEST_F(Programs, FindsRaisesAndClosesAnotherProgramsWindow) {
    std::string root = platform::handsetRoot();
    std::string log = root + "/peer.log";
    pid_t pid = spawn({KIVO_WIN_PEER, root, log});
    ASSERT_GT(pid, 0);
    // The peer creates this window after its main one, so once it is found the main window exists
    // as well.
    ASSERT_TRUE(eventually([] { return FindWindowW(L"KivoPeerOther", nullptr) != nullptr; }));
    // The class name is matched without regard to case; GetClassName below returns it as it was
    // registered.
    HWND main = FindWindowW(L"kivopeermain", L"peer main");
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(IsWindow(main));
    wchar_t cls[64];
    EXPECT_GT(GetClassNameW(main, cls, 64), 0);
    EXPECT_STREQ(cls, L"KivoPeerMain");
    DWORD owner = 0;
    GetWindowThreadProcessId(main, &owner);

    // Its main window was active once when created; bringing it to the front activates it again.
    EXPECT_EQ(countOf(readAll(log), "main active"), 1);
    EXPECT_TRUE(SetForegroundWindow(main));
    // The peer activates its window and writes the line in its own loop, so the second line may
    // come some time after the call has returned.
    EXPECT_TRUE(eventually([&] { return countOf(readAll(log), "main active") == 2; }));

    EXPECT_TRUE(PostMessageW(main, WM_CLOSE, 0, 0));
    // WM_CLOSE leads through DefWindowProc to WM_DESTROY, where the peer logs "closed" and posts
    // quit with 7. That value becomes its exit code.
    EXPECT_EQ(waitExit(pid), 7);
    EXPECT_NE(readAll(log).find("closed"), std::string::npos);
    EXPECT_EQ(FindWindowW(L"KivoPeerMain", nullptr), nullptr);
    EXPECT_FALSE(IsWindow(main));
    // Posting to a window whose program has ended reports failure to the caller.
    EXPECT_FALSE(PostMessageW(main, WM_CLOSE, 0, 0));
}

TEST_F(Programs, AProgramThatDiedLeavesNoWindowBehind) {
    std::string root = platform::handsetRoot();
    pid_t pid = spawn({KIVO_WIN_PEER, root, root + "/crash.log", "--crash"});
    ASSERT_GT(pid, 0);
    // Not reaped yet: a process that has ended is not running, even while its parent has not waited.
    auto state = [pid] {
        // The state letter follows the command name, which stands in parentheses and may itself
        // contain one, hence the search from the end. In "12 (peer) Z 1" the letter lies two
        // places after the last parenthesis. A missing or short file gives '?', and the poll goes
        // on.
        const std::string stat = readAll("/proc/" + std::to_string(pid) + "/stat");
        const size_t close = stat.rfind(')');
        return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
    };
    // 'Z' means that the process has ended but was not yet waited for, so its pid still exists
    // during the lookup below.
    ASSERT_TRUE(eventually([&] { return state() == 'Z'; }));
    EXPECT_EQ(FindWindowW(L"KivoPeerMain", nullptr), nullptr);
    EXPECT_EQ(waitExit(pid), 3);
    // The peer writes "ready" after creating both windows. The lookups therefore found nothing
    // although there had been windows to find.
    ASSERT_NE(readAll(root + "/crash.log").find("ready"), std::string::npos);
    EXPECT_EQ(FindWindowW(L"KivoPeerMain", nullptr), nullptr);
}

// Reads an RGB PNG into 0x00RRGGBB pixels.
bool readPng(const std::string& path, platform::ScreenImage& out) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
        return false;
    }
    // Asks libpng to convert whatever the file holds to three bytes a pixel, with no alpha.
    img.format = PNG_FORMAT_RGB;
    std::vector<png_byte> buf(PNG_IMAGE_SIZE(img));
    // A row stride of 0 means rows packed without gaps, which the index i * 3 below relies on.
    if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) {
        return false;
    }
    out.width = (int)img.width;
    out.height = (int)img.height;
    out.pixels.resize((size_t)out.width * out.height);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        // The bytes 0x20, 0x30, 0x40 become 0x203040, the form in which the tests write their
        // expected colours.
        out.pixels[i] = (uint32_t)buf[i * 3] << 16 | (uint32_t)buf[i * 3 + 1] << 8 | buf[i * 3 + 2];
    }
    return true;
}

// Fills its client area red, or blue after an odd number of clicks. The state is one static shared
// by the windows of the class, and WM_CREATE resets it so that a new window starts red.
LRESULT toggler(HWND h, UINT m, WPARAM w, LPARAM l) {
    static bool on = false;
    if (m == WM_CREATE) {
        on = false;
    }
    if (m == WM_LBUTTONUP) {
        on = !on;
        // Only marks the window. The new colour reaches the screen when the WM_PAINT that follows
        // is handled.
        InvalidateRect(h, nullptr, FALSE);
    }
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HBRUSH b = CreateSolidBrush(on ? RGB(0, 0, 255) : RGB(255, 0, 0));
        RECT r;
        GetClientRect(h, &r);
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

TEST_F(Programs, AScriptedHeadlessRunWritesWhatWasPainted) {
    std::string root = platform::handsetRoot();
    std::string shot = root + "/after.png";
    std::string script = root + "/run.txt";
    std::ofstream(script) << "# tap the left half, wait for its timer, and take the picture\n"
                          << "tap 50 50\nwait 1000\nshot " << shot << "\nquit\n";
    // The arguments live in named strings because argv needs writable characters that last through
    // the call.
    std::string a0 = "test", a1 = "--headless", a2 = "--script", a3 = script, a4 = "--size", a5 = "200x100";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), nullptr};
    int argc = 6;
    ASSERT_TRUE(platform::initDisplay(argc, argv));
    // The five options and values were taken out of the list, leaving the program name alone.
    EXPECT_EQ(argc, 1);
    EXPECT_TRUE(platform::displayIsHeadless());

    WNDCLASSW wc{};
    wc.lpfnWndProc = toggler;
    wc.lpszClassName = L"Toggler";
    RegisterClassW(&wc);
    HWND left = CreateWindowExW(0, L"Toggler", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
    testui::MessageSpy spy;
    HWND right = spy.create(WS_POPUP | WS_VISIBLE, 100, 0, 100, 100, nullptr, testui::paints(0x00FF00));
    // A timer due within the script's wait is fired on the way: it turns the right half yellow.
    SetTimer(right, 1, 500, nullptr);
    spy.setHandler(right, [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_TIMER) {
            return std::nullopt;
        }
        // Timers repeat until they are killed; this one is meant to fire once.
        KillTimer(h, 1);
        // Draws straight to the window outside WM_PAINT, so the yellow stays only while nothing
        // invalidates the window.
        HDC dc = GetDC(h);
        HBRUSH b = CreateSolidBrush(RGB(255, 255, 0));
        RECT r{0, 0, 100, 100};
        FillRect(dc, &r, b);
        DeleteObject(b);
        ReleaseDC(h, dc);
        return 0;
    });
    ASSERT_TRUE(left);
    EXPECT_EQ(platform::runMessageLoop(), 0);
    platform::shutdownDisplay();
    EXPECT_TRUE(platform::scriptFinished());

    platform::ScreenImage img;
    ASSERT_TRUE(readPng(shot, img));
    ASSERT_EQ(img.width, 200);
    // Blue means that the tap at 50, 50 reached the left window and its repaint was done before
    // the shot.
    EXPECT_TRUE(testui::solid(img, {0, 0, 100, 100}, 0x0000FF));
    EXPECT_TRUE(testui::solid(img, {100, 0, 200, 100}, 0xFFFF00));
}

// "idle" waits past a timer that paints after a quiet moment and for work under way beside the UI thread;
// the verbs' arguments are checked when the script is loaded.
TEST_F(Programs, AnIdleWaitLastsUntilTheTimersAndTheOutsideWorkHaveBeenDrawn) {
    struct Line {
        const char* text;
        bool loads;
    };
    // The number after idle and still may be left out, while press takes two. Negative values,
    // words and surplus arguments make loading fail.
    const Line lines[] = {{"idle", true},      {"idle 500", true},     {"still", true},
                          {"still 0", true},   {"press 10 20", true},  {"release 10 20", true},
                          {"idle -1", false},  {"idle soon", false},   {"idle 5 6", false},
                          {"press 10", false}, {"release x y", false}, {"still 1 x", false}};
    for (const Line& line : lines) {
        SCOPED_TRACE(line.text);
        EXPECT_EQ(platform::loadScript(std::string(line.text) + "\n"), line.loads);
    }

    std::string root = platform::handsetRoot();
    std::string shot = root + "/settled.png";
    std::string script = root + "/run.txt";
    std::ofstream(script) << "idle 20000\nshot " << shot << "\nquit\n";
    std::string a0 = "test", a1 = "--headless", a2 = "--script", a3 = script, a4 = "--size", a5 = "200x100";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), nullptr};
    int argc = 6;
    ASSERT_TRUE(platform::initDisplay(argc, argv));
    testui::MessageSpy spy;
    HWND left = spy.create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, testui::paints(0x0000FF));
    HWND right = spy.create(WS_POPUP | WS_VISIBLE, 100, 0, 100, 100, nullptr, testui::paints(0x00FF00));
    ASSERT_TRUE(left && right);
    // The left half turns yellow after a quiet second; the right one once the outside work has ended.
    platform::beginOutsideWork();
    // The second timer ends the outside work at 3000 ms, long after the first has painted at 1000.
    // A wait that stopped in the quiet time between them would photograph the right half still
    // green.
    SetTimer(left, 1, 1000, nullptr);
    SetTimer(right, 2, 3000, nullptr);
    // Makes a handler for each window. Colour and flag are captured by value because the handler
    // outlives the call that made it.
    auto paintOnTimer = [](COLORREF colour, bool endsWork) {
        return [colour, endsWork](HWND h, UINT m, WPARAM id, LPARAM) -> std::optional<LRESULT> {
            if (m != WM_TIMER) {
                return std::nullopt;
            }
            KillTimer(h, id);
            if (endsWork) {
                // Ends the work before drawing, but within the same handler, so the loop gets
                // control back only when the colour is on the window.
                platform::endOutsideWork();
            }
            HDC dc = GetDC(h);
            HBRUSH b = CreateSolidBrush(colour);
            RECT r{0, 0, 100, 100};
            FillRect(dc, &r, b);
            DeleteObject(b);
            ReleaseDC(h, dc);
            return 0;
        };
    };
    spy.setHandler(left, paintOnTimer(RGB(255, 255, 0), false));
    spy.setHandler(right, paintOnTimer(RGB(0, 255, 255), true));
    EXPECT_EQ(platform::runMessageLoop(), 0);
    platform::shutdownDisplay();
    // The one begin above was matched by one end, in the right window's handler.
    EXPECT_EQ(platform::outsideWorkUnderWay(), 0);

    platform::ScreenImage img;
    ASSERT_TRUE(readPng(shot, img));
    EXPECT_TRUE(testui::solid(img, {0, 0, 100, 100}, 0xFFFF00));
    // Cyan appears only if the wait lasted until the later timer had run.
    EXPECT_TRUE(testui::solid(img, {100, 0, 200, 100}, 0x00FFFF));
}

TEST_F(Programs, TheDemoTakesItsScreenshotHeadless) {
    std::string root = platform::handsetRoot();
    std::string shot = root + "/demo.png";
    std::string script = root + "/demo.txt";
    std::ofstream(script) << "tap 240 420\nshot " << shot << "\nquit\n";
    // No size is passed, so the 480 by 800 checked below is what the demo uses by itself.
    pid_t pid = spawn({KIVO_WINDEMO, "--headless", "--script", script});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(waitExit(pid), 0);
    platform::ScreenImage img;
    ASSERT_TRUE(readPng(shot, img));
    ASSERT_EQ(img.width, 480);
    ASSERT_EQ(img.height, 800);
    EXPECT_EQ(img.at(5, 5), 0x203040u);     // the backdrop
    EXPECT_EQ(img.at(60, 220), 0xF0F0F0u);  // the card
    EXPECT_EQ(img.at(240, 420), 0xE08020u); // its button, tapped
    EXPECT_EQ(img.at(400, 600), 0xFFE060u); // the note above the card
}

TEST_F(Programs, TheDemoRunsItsScriptInTheSdlPresenterToo) {
    // SDL's dummy video driver stands in for a display, so the presenter's path runs here as well.
    std::string root = platform::handsetRoot();
    std::string shot = root + "/sdl.png";
    std::string script = root + "/sdl.txt";
    std::ofstream(script) << "drag 10 10 200 300 100\nkey F1\nshot " << shot << "\nquit\n";
    // Without --headless the run goes through the presenter. The last variable turns off leak
    // checking in a build with AddressSanitizer, where a reported leak would change the exit code
    // that must be 0.
    pid_t pid = spawn({KIVO_WINDEMO, "--script", script},
                      {"DISPLAY=:kivo-test", "SDL_VIDEODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(waitExit(pid), 0);
    platform::ScreenImage img;
    ASSERT_TRUE(readPng(shot, img));
    // The drag runs from 10, 10 to 200, 300 and never reaches this point, so the button keeps its
    // first colour.
    EXPECT_EQ(img.at(240, 420), 0x30A050u); // the button, untapped
    EXPECT_EQ(img.at(400, 580), 0xF0F0F0u); // F1 hid the note: the card shows again
    EXPECT_EQ(img.at(400, 650), 0x203040u); // and the backdrop below it
}

} // namespace
