#include "CoreTestSupport.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/console.h"

#include "foundation/core/Log.h"

namespace {

class LogTest : public CoreTest {};

TEST_F(LogTest, WideAndNarrowLinesKeepCallOrder) {
    std::string out = captureConsole([] {
        logInfo(L"one %d", 1);
        logInfoA("two %s", "narrow");
        logWarn(L"three %s", L"넓은");
        logDebug(L"never %d", 4);
        logErrorA("four %d", 4);
        logError(L"five");
        notImplemented(L"drawText");
    });
    EXPECT_EQ(out, "INFO :one 1\n"
                   "INFO :two narrow\n"
                   "WARN :three 넓은\n"
                   "ERROR:four 4\n"
                   "ERROR:five\n"
                   "ERROR:NOT IMPLEMENTED : drawText\n");
}

// A run's terminal keeps the errors; the file ($KIVO_LOG in a run) keeps every line in order.
TEST_F(LogTest, WithALogFileEveryLineGoesThereAndOnlyErrorsToTheConsole) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("kivo-log-" + std::to_string(getpid()) + ".txt")).string();
    std::filesystem::remove(path);
    platform::setConsoleLogFile(path);
    std::string out = captureConsole([] {
        logInfo(L"one %d", 1);
        logWarn(L"two");
        logErrorA("three %s", "narrow");
        logInfoA("four");
        logError(L"다섯");
    });
    platform::setConsoleLogFile("");
    std::ifstream in(path);
    const std::string file{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(path);
    EXPECT_EQ(out, "ERROR:three narrow\nERROR:다섯\n");
    EXPECT_EQ(file, "INFO :one 1\nWARN :two\nERROR:three narrow\nINFO :four\nERROR:다섯\n");
    // Without it, every line is the console's again.
    EXPECT_EQ(captureConsole([] { logInfo(L"six"); }), "INFO :six\n");
}

TEST_F(LogTest, DebugPrintsNothing) {
    EXPECT_EQ(captureConsole([] { logDebug(L"memory load = %f", 0.5); }), "");
}

TEST_F(LogTest, LinesFromThreadsAreWholeAndNoneIsLost) {
    constexpr int kLines = 200;
    std::string out = captureConsole([] {
        std::thread wide([] {
            for (int i = 0; i < kLines; ++i) {
                logInfo(L"wide %d", i);
            }
        });
        std::thread narrow([] {
            for (int i = 0; i < kLines; ++i) {
                logErrorA("narrow %d", i);
            }
        });
        wide.join();
        narrow.join();
    });
    int nextWide = 0;
    int nextNarrow = 0;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        std::string line = out.substr(start, end - start);
        if (line == "INFO :wide " + std::to_string(nextWide)) {
            ++nextWide;
        } else if (line == "ERROR:narrow " + std::to_string(nextNarrow)) {
            ++nextNarrow;
        } else {
            ADD_FAILURE() << "unexpected line: " << line;
        }
        start = end + 1;
    }
    EXPECT_EQ(nextWide, kLines);
    EXPECT_EQ(nextNarrow, kLines);
}

TEST_F(LogTest, LongMessagesAreCutAndReported) {
    std::wstring longWide(5000, L'w');
    std::string longNarrow(5000, 'n');
    std::string out = captureConsole([&] {
        logWarn(L"%s", longWide.c_str());
        logInfoA("%s", longNarrow.c_str());
    });
    const std::string cutLine = "ERROR:formatted text cut at 2047 characters\n";
    EXPECT_EQ(out, "WARN :" + std::string(2047, 'w') + "\n" + cutLine + "INFO :" + std::string(2047, 'n') +
                       "\n" + cutLine);
}

} // namespace
