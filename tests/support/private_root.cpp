// Every test program runs on a handset root of its own, made when its tests start and removed when they
// end. The platform's named objects live below the root (the HTTP pool's wake-up event among them), so two
// test programs running side by side on one root take each other's signals; and no test may touch the
// user's own root. A test that needs a fresh root per test case still uses testsupport::HandsetTest.
// Nor may a test reach beyond loopback: unless the test names its stand-in, every host of the host rule
// ($KIVO_STANDIN) is a closed port on 127.0.0.1, so a built-in host name is never looked up.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/fs.h"

namespace {

class PrivateHandsetRoot : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kivo-program-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make a handset root from " << pattern;
        _root = pattern;
        platform::setHandsetRoot(_root);
        setenv("KIVO_STANDIN", "127.0.0.1:9", 0);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(_root, ignored);
    }

private:
    std::string _root;
};

[[maybe_unused]] ::testing::Environment* const kPrivateRoot =
    ::testing::AddGlobalTestEnvironment(new PrivateHandsetRoot);

// A failure outside any test (a suite's set-up or tear-down, the environment's) ends the program at once,
// failed. Left to GoogleTest, a suite whose set-up failed lists its tests as skipped, and CTest counts a
// test whose output says so as skipped, whatever else it says: the failure would pass unseen.
class FailureOutsideATest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { _inTest = true; }
    void OnTestEnd(const ::testing::TestInfo&) override { _inTest = false; }
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (result.failed() && !_inTest) {
            std::fprintf(stderr, "[  FAILED  ] outside a test: the program ends here\n");
            std::fflush(nullptr);
            std::_Exit(1);
        }
    }
    bool _inTest = false; // the listener is called on the main thread only
};

// After GoogleTest's own printer, which reports the failure first.
[[maybe_unused]] const bool kFailureOutsideATest =
    (::testing::UnitTest::GetInstance()->listeners().Append(new FailureOutsideATest), true);

} // namespace
