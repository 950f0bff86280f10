// The Connection Manager's destinations and its synchronous connection: connected when the host answers,
// failed when it refuses (and nothing is left open), and a scripted status that reaches the waiting caller.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/device.h"
#include "platform/kernel.h"
#include "platform/text.h"
#include "real_time.h"

namespace {

// A listening loopback socket on a port of the system's choice.
struct Listener {
    // Port 0 in the bind lets the system pick a free port, and getsockname then writes the chosen
    // one back into the same address. When a step fails, port keeps its 0, which is what a test
    // checks before using it.
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (::bind(fd, (sockaddr*)&a, sizeof a) == 0 && ::listen(fd, 4) == 0 &&
            ::getsockname(fd, (sockaddr*)&a, &length) == 0) {
            port = ntohs(a.sin_port);
        }
    }
    ~Listener() { close(); }
    void close() {
        // A test may close the listener early and the destructor closes it again, so the -1 turns
        // the second call into a no-op instead of closing a descriptor number that may have been
        // reused.
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    int fd = -1;
    int port = 0;
};

// Builds the request the connection tests share: the URL is mapped to a destination GUID, and
// dwParams marks that GUID field as filled in.
CONNMGR_CONNECTIONINFO requestFor(const std::wstring& url) {
    CONNMGR_CONNECTIONINFO info{};
    info.cbSize = sizeof info;
    info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
    info.dwPriority = CONNMGR_PRIORITY_HIPRIBKGND;
    EXPECT_EQ(ConnMgrMapURL(url.c_str(), &info.guidDestNet, nullptr), S_OK);
    return info;
}

TEST(ConnectionManager, TheInternetIsTheOneDestination) {
    CONNMGR_DESTINATION_INFO first{};
    ASSERT_EQ(ConnMgrEnumDestinations(0, &first), S_OK);
    EXPECT_STREQ(first.szDescription, L"The Internet");
    ConnectionGuid mapped{};
    ASSERT_EQ(ConnMgrMapURL(L"http://example.test/", &mapped, nullptr), S_OK);
    EXPECT_EQ(mapped.data1, first.guid.data1);
    CONNMGR_DESTINATION_INFO next{};
    // There is one destination at index 0, so index 1 is already past the end and ends the
    // enumeration.
    EXPECT_EQ(ConnMgrEnumDestinations(1, &next), E_FAIL);
    EXPECT_EQ(ConnMgrEnumDestinations(0, nullptr), E_INVALIDARG);
}

// The synchronous connection's own limit, generous for a loaded machine.
const DWORD kLimitMs = DWORD(testsupport::scaled(testsupport::kRealLimit).count());

TEST(ConnectionManager, TheSynchronousConnectionWaitsForTheHostsAnswer) {
    Listener host;
    ASSERT_GT(host.port, 0);
    const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(host.port) + L"/";
    CONNMGR_CONNECTIONINFO info = requestFor(url);
    HANDLE connection = nullptr;
    DWORD status = 0;
    ASSERT_EQ(ConnMgrEstablishConnectionSync(&info, &connection, kLimitMs, &status), S_OK);
    EXPECT_EQ(status, (DWORD)CONNMGR_STATUS_CONNECTED);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(ConnMgrReleaseConnection(connection, 0), S_OK);

    // The host gone: the attempt fails, gives no handle and leaves nothing open.
    host.close();
    // The URL still names the port that was just closed, so loopback refuses the connection at
    // once and the limit is not what ends the attempt.
    info = requestFor(url);
    // The variable still holds the released handle. Without this reset the null check below could
    // not show that the failed call gave none.
    connection = nullptr;
    EXPECT_EQ(ConnMgrEstablishConnectionSync(&info, &connection, kLimitMs, &status), E_FAIL);
    EXPECT_EQ(status, (DWORD)CONNMGR_STATUS_CONNECTIONFAILED);
    EXPECT_EQ(connection, nullptr);
    EXPECT_EQ(platform::openConnectionCount(), 0);
}

TEST(ConnectionManager, AStatusThatComesLaterReachesTheWaitingCaller) {
    platform::setConnectionScripted(true);
    CONNMGR_CONNECTIONINFO info = requestFor(L"http://127.0.0.1:9/");
    // The synchronous call blocks this thread, so the statuses must come from another one. It
    // first waits until a connection is open, because a status pushed earlier would have no caller
    // to reach.
    std::thread network([] {
        testsupport::waitUntil([] { return platform::openConnectionCount() > 0; });
        platform::pushConnectionStatus(CONNMGR_STATUS_WAITINGCONNECTION);
        platform::pushConnectionStatus(CONNMGR_STATUS_CONNECTED);
    });
    HANDLE connection = nullptr;
    DWORD status = 0;
    EXPECT_EQ(ConnMgrEstablishConnectionSync(&info, &connection, kLimitMs, &status), S_OK);
    network.join();
    EXPECT_EQ(status, (DWORD)CONNMGR_STATUS_CONNECTED);
    ConnMgrReleaseConnection(connection, 0);
    // The scripted mode is set outside any fixture and would carry over into later tests.
    platform::setConnectionScripted(false);
}

} // namespace
