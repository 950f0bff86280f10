// kivo-maps as a program: it starts and ends cleanly headless, and a second copy raises the first and
// ends at once without touching the stored settings.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/App.h"
#include "core/HandsetMessageBox.h"
#include "handset_fixture.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/win.h"
#include "program_process.h"
#include "real_time.h"

// Runs the built kivo-maps binary and a small rival program as child processes and judges them
// from outside: by exit code, files left behind, console text, windows and the stored registry
// value. A test writes a script into a temporary handset root, spawns the program on that root and
// waits for its exit. Parent and children share the root, so the test process can read the
// settings and find the windows of its children. Since kivo-maps saves its settings at exit, the
// moment of a registry check matters as much as its value.
extern char** environ;

namespace {

class Program : public ::testing::Test {
protected:
    // The stream is a temporary that is closed at the end of its statement, so the text is on disk
    // before a child gets the path.
    std::string script(const std::string& name, const std::string& text) {
        std::string path = root + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    pid_t start(const std::string& scriptPath) {
        return spawn({KIVO_MAPS, "--headless", "--script", scriptPath});
    }
    pid_t spawn(std::vector<std::string> args) { return testsupport::spawnOnHandset(std::move(args), root); }
    // The exit code, or -1000 when the program did not end within the time.
    int wait(pid_t pid, int seconds) { return testsupport::waitForExit(pid, seconds); }
    // 0xFFFF means that nothing is stored. It is returned for a missing key and is also the start
    // value for the query, so a saved 0 can be told apart from no value.
    DWORD storedFirstRun() {
        HKEY key = nullptr;
        DWORD value = 0xFFFF, size = 4;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Kivo\\Kivo Maps", 0, 0, &key) != ERROR_SUCCESS) {
            return 0xFFFF;
        }
        RegQueryValueExW(key, L"app.isFirstRun", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
        return value;
    }
    testsupport::TempHandset handset{testsupport::RealClock{}}; // the programs keep real time
    // Must stay below handset: members are initialized in the order of their declaration, and this
    // one reads from it.
    const std::string root = handset.root();
};

TEST_F(Program, StartsShowsItsShellBarsAndEndsCleanly) {
    // The script takes its picture before it quits, so the file proves that the run got that far
    // and did not merely exit with 0.
    pid_t pid = start(script("run.txt", "wait 200\nshot " + root + "/bars.png\nquit\n"));
    EXPECT_EQ(wait(pid, 60), 0);
    EXPECT_TRUE(std::filesystem::exists(root + "/bars.png"));
    EXPECT_EQ(storedFirstRun(), 0u); // the settings were saved at exit
    EXPECT_TRUE(std::filesystem::exists(root + "/Application Data/Kivo/Kivo Maps/map/data/history.db"));
}

TEST_F(Program, StartsWithEveryLinkOfItsOwnFilled) {
    const std::string console = root + "/console.txt";
    pid_t pid = testsupport::spawnOnHandset(
        {KIVO_MAPS, "--headless", "--script", script("run.txt", "wait 200\nquit\n")}, root, console);
    EXPECT_EQ(wait(pid, 60), 0);
    std::ifstream in(console);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Without this check an empty console file would pass the next one.
    EXPECT_NE(text.find("INFO"), std::string::npos); // the program's log is there
    // The streamed text is evaluated only when the check fails. That matters because substr throws
    // when it is given npos.
    EXPECT_EQ(text.find("link not filled"), std::string::npos)
        << text.substr(text.find("link not filled"), 200);
}

TEST_F(Program, ASecondCopyRaisesTheFirstAndEndsWithoutSaving) {
    pid_t first = start(script("first.txt", "wait 4000\nquit\n"));
    // The second copy may start only once the first one's window exists, or it would find nothing
    // to raise.
    ASSERT_TRUE(testsupport::waitUntil([] { return FindWindowW(L"KIVO_MAP_MAIN", nullptr) != nullptr; }));
    pid_t second = start(script("second.txt", "shot " + root + "/second.png\nwait 5000\nquit\n"));
    EXPECT_EQ(wait(second, 30), 0);
    EXPECT_FALSE(std::filesystem::exists(root + "/second.png")); // it did not run its script
    // Has to be read before the first copy ends, because that exit stores the 0 expected below.
    EXPECT_EQ(storedFirstRun(), 0xFFFFu);                        // nothing saved by it
    EXPECT_EQ(wait(first, 60), 0);
    EXPECT_EQ(storedFirstRun(), 0u);
}

TEST_F(Program, AConflictingProgramIsClosedWhenTheUserAgreesAndAStubbornOneIsGivenUpOn) {
    // Answers 1 to each box, which stands for the user's consent; closeConflictingPrograms runs in
    // this process, so the hook reaches it.
    setHandsetMessageBoxHook([](const wchar_t*, const wchar_t*) { return 1; });
    for (bool stubborn : {false, true}) {
        SCOPED_TRACE(stubborn ? "stubborn" : "closes");
        // The rival lives 40 seconds, well beyond the roughly ten seconds of looking, so a window
        // that vanishes earlier was closed and did not time out.
        std::vector<std::string> args = {KIVO_CONFLICTING, root, "DMB", "DMB", "40"};
        if (stubborn) {
            args.push_back("--stubborn");
        }
        pid_t pid = spawn(args);
        ASSERT_TRUE(testsupport::waitUntil([] { return FindWindowW(L"DMB", L"DMB") != nullptr; }));
        auto began = std::chrono::steady_clock::now();
        // True in both rounds: giving up on a stubborn program still lets the caller go on.
        EXPECT_TRUE(closeConflictingPrograms());
        auto took = std::chrono::steady_clock::now() - began;
        if (stubborn) {
            // Twenty looks have 19 gaps between them, and 19 x 500 ms = 9500 ms is the least time
            // that giving up can take.
            EXPECT_GE(took, std::chrono::milliseconds(9500)); // 20 looks, half a second apart
            EXPECT_NE(FindWindowW(L"DMB", L"DMB"), nullptr);
            // The stubborn program ignores WM_CLOSE, so a signal ends it; its exit code is not
            // compared, as this is no normal end.
            kill(pid, SIGTERM);
            wait(pid, 10);
        } else {
            EXPECT_LT(took, std::chrono::milliseconds(9500)); // not given all its looks
            EXPECT_EQ(wait(pid, 10), 0);
            EXPECT_EQ(FindWindowW(L"DMB", L"DMB"), nullptr);
        }
    }
    // The hook outlives the test unless it is taken out here.
    setHandsetMessageBoxHook(nullptr);
}

} // namespace
