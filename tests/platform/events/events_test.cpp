// Named events: a signal set in one program releases a wait in another, once, and a name nobody holds
// any more starts afresh.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "handset_fixture.h"
#include "platform/fs.h"
#include "platform/kernel.h"

namespace {

// Runs a second process against this fixture's handset root, so that both sides look up event
// names in the same place.
class NamedEvents : public testsupport::HandsetTest {
protected:
    int peer(const std::string& args) {
        // The root is quoted for the shell but args is not, so event names passed here must
        // contain no spaces or shell characters.
        std::string command = "KIVO_HANDSET_ROOT='" + handsetRoot() + "' " KIVO_EVENT_PEER " " + args;
        int status = std::system(command.c_str());
        // A peer that did not exit normally gives -1, which cannot be mistaken for one of its exit
        // codes.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(NamedEvents, AnotherProgramsSignalReleasesOneWaitHere) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, L"KivoMaps/Button1");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(WaitForSingleObject(event, 0), (DWORD)WAIT_TIMEOUT);
    // The peer runs on its own thread, so its signal can arrive while this thread is already
    // blocked in the wait below.
    std::thread other([&] { EXPECT_EQ(peer("set KivoMaps/Button1"), 0); });
    HANDLE handles[2] = {CreateEventW(nullptr, FALSE, FALSE, L"KivoMaps/Cancel"), event};
    // The signalled event sits at index 1 and the unset Cancel event at index 0, so the result
    // also shows which handle ended the wait.
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 10000), (DWORD)WAIT_OBJECT_0 + 1);
    other.join();
    EXPECT_EQ(WaitForSingleObject(event, 0), (DWORD)WAIT_TIMEOUT); // auto-reset: taken once
    CloseHandle(handles[0]);
    CloseHandle(event);
}

TEST_F(NamedEvents, ASignalSetHereIsSeenThereAndOtherNamesAreNot) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, L"KivoMaps/Timeout");
    HANDLE other = CreateEventW(nullptr, FALSE, FALSE, L"KivoMaps/Button2");
    ASSERT_TRUE(SetEvent(other));
    // Button2 is set at this point, yet the peer's wait on Timeout runs out and exits with 1: a
    // signal stays with its own name.
    EXPECT_EQ(peer("wait KivoMaps/Timeout 100"), 1);
    ASSERT_TRUE(SetEvent(event));
    EXPECT_EQ(peer("wait KivoMaps/Timeout 5000"), 0);
    EXPECT_EQ(WaitForSingleObject(event, 0), (DWORD)WAIT_TIMEOUT); // the peer took it
    EXPECT_EQ(WaitForSingleObject(other, 0), (DWORD)WAIT_OBJECT_0);
    CloseHandle(event);
    CloseHandle(other);
}

TEST_F(NamedEvents, AnEventNobodyHoldsStartsAfresh) {
    // Manual-reset and created signalled, so if this state outlived its last handle, the wait
    // further down would succeed instead of timing out.
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, L"left over");
    CloseHandle(event);
    event = CreateEventW(nullptr, FALSE, FALSE, L"left over");
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(WaitForSingleObject(event, 0), (DWORD)WAIT_TIMEOUT);
    HANDLE again = CreateEventW(nullptr, FALSE, FALSE, L"left over");
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    CloseHandle(again);
    CloseHandle(event);
}

} // namespace
