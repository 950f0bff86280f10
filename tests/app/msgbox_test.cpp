// The handset message box against our message-box program as a real process: its four answers, a
// missing program, one that cannot start or ends without answering, and the question's line as sent.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/HandsetMessageBox.h"
#include "foundation/core/AutoreleasePool.h"
#include "handset_fixture.h"
#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/shell.h"

namespace {

class MessageBoxProgram : public ::testing::Test {
protected:
    void SetUp() override {
        platform::clearProgramMap();
        platform::mapProgram(L"\\Windows\\MsgBox.exe", KIVO_MSGBOX);
        journal = root + "/journal.txt";
        setenv("KIVO_MSGBOX_JOURNAL", journal.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("KIVO_MSGBOX_JOURNAL");
        unsetenv("KIVO_MSGBOX_ANSWER");
        unsetenv("KIVO_MSGBOX_SCRIPT");
        platform::clearProgramMap();
    }
    std::string journalText() {
        std::ifstream in(journal);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    testsupport::TempHandset handset{testsupport::RealClock{}};
    const std::string root = handset.root();
    std::string journal;
    AutoreleasePoolScope pool; // the button labels come from the string table, as on the UI thread
};

TEST_F(MessageBoxProgram, EachEventGivesItsAnswer) {
    struct Case {
        const char* answer;
        int result;
    } cases[] = {{"button1", 1}, {"button2", 2}, {"cancel", 2}, {"timeout", 2}};
    for (const Case& c : cases) {
        setenv("KIVO_MSGBOX_ANSWER", c.answer, 1);
        EXPECT_EQ(runHandsetMessageBox(L"Kivo 지도", L"닫을까요?"), c.result) << c.answer;
    }
    // Answers from a script are taken one a question, then the configured one again.
    std::string script = root + "/answers.txt";
    std::ofstream(script) << "button1\nbutton2\n";
    setenv("KIVO_MSGBOX_SCRIPT", script.c_str(), 1);
    setenv("KIVO_MSGBOX_ANSWER", "button1", 1);
    EXPECT_EQ(runHandsetMessageBox(L"t", L"q"), 1);
    EXPECT_EQ(runHandsetMessageBox(L"t", L"q"), 2);
    EXPECT_EQ(runHandsetMessageBox(L"t", L"q"), 1);
}

TEST_F(MessageBoxProgram, TheLineReachesTheProgramUnchanged) {
    setenv("KIVO_MSGBOX_ANSWER", "button1", 1);
    EXPECT_EQ(runHandsetMessageBox(L"Kivo 지도", L"a_b \"c\" d\\"), 1);
    EXPECT_EQ(journalText(), "1_KivoMaps_Kivo 지도_a_b \"c\" d\\_0_확인_취소\n");
    // An over-long question is cut to the 259 characters of the handset's line.
    std::wstring longText(400, L'x');
    EXPECT_EQ(formatHandsetMessageBoxCommandLine(L"t", longText.c_str()).size(), 259u);
}

TEST_F(MessageBoxProgram, MissingBrokenOrSilentProgram) {
    platform::clearProgramMap();
    EXPECT_EQ(runHandsetMessageBox(L"t", L"q"), 3); // nothing shown
    EXPECT_EQ(journalText(), "");
    platform::mapProgram(L"\\Windows\\MsgBox.exe", root + "/no-such-program");
    EXPECT_EQ(runHandsetMessageBox(L"t", L"q"), 2); // it cannot start
    platform::mapProgram(L"\\Windows\\MsgBox.exe", "/bin/true");
    EXPECT_EQ(runHandsetMessageBox(L"t", L"q"), 2); // it ends without answering: no hang
}

// The box in its window, driven by a display script: a tap on each button gives its event.
TEST_F(MessageBoxProgram, TheWindowAnswersWithTheButtonTapped) {
    struct Case {
        const char* tap;
        int event; // 0 Button1, 1 Button2
    } cases[] = {{"tap 100 490", 0}, {"tap 300 490", 1}};
    for (const Case& c : cases) {
        HANDLE events[4];
        const wchar_t* names[4] = {L"KivoMaps/Button1", L"KivoMaps/Button2", L"KivoMaps/Cancel",
                                   L"KivoMaps/Timeout"};
        for (int i = 0; i < 4; ++i) {
            events[i] = CreateEventW(nullptr, FALSE, FALSE, names[i]);
        }
        std::string script = root + "/taps.txt";
        std::ofstream(script) << "wait 100\n" << c.tap << "\nwait 100\n";
        std::vector<std::string> args = {KIVO_MSGBOX, "1_KivoMaps_Kivo 지도_닫을까요?_0_확인_취소",
                                         "--headless", "--script", script};
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        std::string rootEntry = "KIVO_HANDSET_ROOT=" + root;
        std::vector<char*> env = {rootEntry.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, KIVO_MSGBOX, nullptr, nullptr, argv.data(), env.data()), 0);
        EXPECT_EQ(WaitForMultipleObjects(4, events, FALSE, 20000), WAIT_OBJECT_0 + DWORD(c.event)) << c.tap;
        ::waitpid(pid, nullptr, 0);
        for (HANDLE h : events) {
            CloseHandle(h);
        }
    }
}

} // namespace
