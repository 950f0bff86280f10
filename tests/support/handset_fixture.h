// The set-up every test area shares: a temporary handset root of its own and the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace testsupport {

// The clock a TempHandset leaves alone: for tests of programs run as processes and of real time.
struct RealClock {};

// While it lives, a fresh folder below the system's temporary folder is the handset root and the virtual
// clock runs, starting at startMs (or the real clock stays, given RealClock). Its end brings the real clock
// back and removes the folder, unless told to keep it. A folder that cannot be made throws (a fixture
// constructor's failure, reported by GoogleTest).
class TempHandset {
public:
    explicit TempHandset(uint64_t startMs = 1000);
    explicit TempHandset(RealClock);
    ~TempHandset();
    TempHandset(const TempHandset&) = delete;
    TempHandset& operator=(const TempHandset&) = delete;

    const std::string& root() const { return _root; }
    // The folder outlives the handset: what a failed test left there (screenshots) can be looked at.
    void keep() { _keep = true; }

private:
    std::string _root;
    bool _keep = false;
};

// A fixture with one TempHandset per test; a derived fixture passes its own clock start. The handset is
// made before the derived fixture's SetUp and gone after its TearDown.
class HandsetTest : public ::testing::Test {
protected:
    explicit HandsetTest(uint64_t clockStartMs = 1000) : _handset(clockStartMs) {}

    const std::string& handsetRoot() const { return _handset.root(); }

private:
    TempHandset _handset;
};

} // namespace testsupport
