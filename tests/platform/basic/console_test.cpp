#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/console.h"
#include "platform/kernel.h"

namespace {

DWORD writeLines(LPVOID parameter) {
    const int thread = int(reinterpret_cast<intptr_t>(parameter));
    for (int i = 0; i < 200; ++i) {
        std::string line = "INFO :thread " + std::to_string(thread) + " line " + std::to_string(i) + " " +
                           std::string(60, char('a' + thread)) + "\n";
        if (i % 2) {
            platform::consoleWrite(line);
        } else {
            platform::consoleWrite(std::wstring(line.begin(), line.end()));
        }
    }
    return 0;
}

TEST(Console, CaptureKeepsLinesOfSeveralThreadsWhole) {
    platform::beginConsoleCapture();
    HANDLE threads[8];
    for (int t = 0; t < 8; ++t) {
        threads[t] = CreateThread(nullptr, 0, writeLines, reinterpret_cast<LPVOID>(intptr_t(t)), 0, nullptr);
        ASSERT_NE(threads[t], nullptr);
    }
    WaitForMultipleObjects(8, threads, TRUE, INFINITE);
    for (HANDLE t : threads) {
        CloseHandle(t);
    }
    std::string captured = platform::endConsoleCapture();
    std::istringstream lines(captured);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        int thread = -1, index = -1;
        char tail[128] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "INFO :thread %d line %d %127s", &thread, &index, tail), 3)
            << line;
        EXPECT_EQ(std::string(tail), std::string(60, char('a' + thread))) << line;
        ++count;
    }
    EXPECT_EQ(count, 1600);
    EXPECT_EQ(platform::consoleCaptured(), "");
}

TEST(Console, WideTextBecomesUtf8) {
    platform::beginConsoleCapture();
    platform::consoleWrite(std::wstring(L"ERROR:한글") + wchar_t(0xD800) + L"\n");
    EXPECT_EQ(platform::consoleCaptured(), "ERROR:\xED\x95\x9C\xEA\xB8\x80\xEF\xBF\xBD\n");
    EXPECT_EQ(platform::endConsoleCapture(), "ERROR:\xED\x95\x9C\xEA\xB8\x80\xEF\xBF\xBD\n");
}

} // namespace
