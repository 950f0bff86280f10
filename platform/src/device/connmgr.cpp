// The Connection Manager stand-in: one destination for every web URL, and per connection a prober that
// tells whether the service host answers a TCP connection; the synchronous connection waits for it.
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/device.h"
#include "platform/kernel.h"
#include "platform/text.h"

namespace {

// Maps web URLs to a single destination and tracks, per connection, whether the target host
// accepts TCP. Establishing a connection normally starts a thread that probes the target, stores
// the result as a status and signals the handle when that status changes. The synchronous call
// builds on the asynchronous one and waits on the handle until the status is final or time runs
// out. The shared Manager holds the target, the scripted flag and the list of connections under
// its own mutex. Map a URL or set a probe target first: without a host, probes fail.
const ConnectionGuid kInternet = {
    0x436ef144, 0xb4fb, 0x4863, {0xa0, 0x41, 0x8f, 0x90, 0x5a, 0x62, 0xc5, 0x72}};

// The prober thread holds a shared reference of its own, so the object stays alive until that
// thread has been told to stop, whatever happens to the handle.
class Connection : public platform::WaitableObject {
public:
    bool signaled = false; // under the wait lock
    std::atomic<DWORD> status{CONNMGR_STATUS_UNKNOWN};
    std::mutex mu;
    std::condition_variable stopCondition;
    bool stopping = false; // under mu
    std::thread prober;

    bool isSignaled(DWORD, uint64_t) const override { return signaled; }
    // Taking the signal clears it, as with an auto-reset event: one change of status satisfies one
    // wait.
    DWORD acquire(DWORD, uint64_t) override {
        signaled = false;
        return WAIT_OBJECT_0;
    }
    // Signals only on a change, so a probe that repeats its last result wakes nobody. The status
    // is stored before the signal, so a woken waiter reads the new value.
    void set(DWORD value) {
        if (status.exchange(value) != value) {
            platform::changeWaitState([this] { signaled = true; });
        }
    }
};

struct Manager {
    std::mutex mu;
    std::string urlHost, urlPort = "80"; // from the last URL mapped
    std::string probeHost, probePort;    // a setting, when made
    bool scripted = false;
    // Weak, so that being listed here does not keep a connection alive.
    std::vector<std::weak_ptr<Connection>> open;
};

Manager& manager() {
    // Never freed, so a prober still running at program exit does not lock a destroyed mutex.
    static Manager* m = new Manager;
    return *m;
}

bool reachable(const std::string& host, const std::string& port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) {
        return false;
    }
    bool ok = false;
    for (addrinfo* a = found; a && !ok; a = a->ai_next) {
        // Non-blocking, so that connect returns at once and the poll below sets the time limit.
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            continue;
        }
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            ok = true;
        } else if (errno == EINPROGRESS) {
            // The socket turns writable when the attempt succeeds and also when it fails, so
            // SO_ERROR must tell which. The limit is 3 seconds per address: a host with two silent
            // addresses takes about 6.
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof(error);
            ok = ::poll(&p, 1, 3000) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
                 error == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return ok;
}

void probe(std::shared_ptr<Connection> c) {
    platform::nameThread("connmgr-probe");
    for (;;) {
        std::string host, port;
        {
            std::lock_guard<std::mutex> g(manager().mu);
            // Read again each round, so a newly mapped URL or probe target also applies to
            // connections already open, from their next probe on.
            host = manager().probeHost.empty() ? manager().urlHost : manager().probeHost;
            port = manager().probeHost.empty() ? manager().urlPort : manager().probePort;
        }
        c->set(reachable(host, port) ? CONNMGR_STATUS_CONNECTED : CONNMGR_STATUS_CONNECTIONFAILED);
        std::unique_lock<std::mutex> g(c->mu);
        // Sleeps five seconds between probes, or less when ConnMgrReleaseConnection sets the flag;
        // a stop requested during the probe ends the wait at once.
        if (c->stopCondition.wait_for(g, std::chrono::seconds(5), [&] { return c->stopping; })) {
            return;
        }
    }
}

} // namespace

HRESULT ConnMgrMapURL(LPCWSTR url, ConnectionGuid* destination, DWORD* index) {
    if (!url || !destination) {
        return E_INVALIDARG;
    }
    std::string u = platform::toUtf8(url);
    std::string scheme = u.substr(0, u.find("://"));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), ::tolower);
    // With no "://" the scheme is the whole string, so a bare "http" would pass the comparison;
    // the separate search turns it away.
    if (u.find("://") == std::string::npos || (scheme != "http" && scheme != "https")) {
        return E_INVALIDARG;
    }
    std::string rest = u.substr(u.find("://") + 3);
    std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    authority = authority.substr(authority.find('@') == std::string::npos ? 0 : authority.find('@') + 1);
    std::string host = authority, port = scheme == "https" ? "443" : "80";
    size_t colon = authority.rfind(':');
    // A colon with a ']' after it belongs to an IPv6 address: "[::1]" keeps the default port,
    // while "[::1]:8080" gives 8080.
    if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    // getaddrinfo takes an IPv6 address without its brackets.
    if (!host.empty() && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    if (host.empty()) {
        return E_INVALIDARG;
    }
    {
        // Host and port change together under the lock, so a probe cannot pair one URL's host with
        // another's port.
        std::lock_guard<std::mutex> g(manager().mu);
        manager().urlHost = host;
        manager().urlPort = port;
    }
    *destination = kInternet;
    if (index) {
        *index = 0;
    }
    return S_OK;
}

HRESULT ConnMgrEnumDestinations(int index, CONNMGR_DESTINATION_INFO* destination) {
    if (!destination) {
        return E_INVALIDARG;
    }
    if (index != 0) {
        return E_FAIL;
    }
    *destination = CONNMGR_DESTINATION_INFO{};
    destination->guid = kInternet;
    std::wcsncpy(destination->szDescription, L"The Internet", CONNMGR_MAX_DESC - 1);
    return S_OK;
}

// Returns without waiting for a probe; the status stays unknown until the first result arrives.
HRESULT ConnMgrEstablishConnection(const CONNMGR_CONNECTIONINFO* info, HANDLE* connection) {
    if (!info || !connection || info->cbSize != sizeof(CONNMGR_CONNECTIONINFO)) {
        return E_INVALIDARG;
    }
    auto c = std::make_shared<Connection>();
    bool scripted;
    {
        std::lock_guard<std::mutex> g(manager().mu);
        scripted = manager().scripted;
        auto& open = manager().open;
        // Dropping the expired entries here keeps the list from growing with every connection ever
        // made.
        open.erase(std::remove_if(open.begin(), open.end(), [](auto& w) { return w.expired(); }), open.end());
        open.push_back(c);
    }
    // A scripted connection has no thread; its status comes from pushConnectionStatus.
    if (!scripted) {
        c->prober = std::thread(probe, c);
    }
    *connection = platform::registerHandle(c);
    return S_OK;
}

HRESULT ConnMgrConnectionStatus(HANDLE connection, DWORD* status) {
    auto c = platform::handleAs<Connection>(connection);
    if (!c || !status) {
        return E_INVALIDARG;
    }
    *status = c->status.load();
    return S_OK;
}

HRESULT ConnMgrEstablishConnectionSync(const CONNMGR_CONNECTIONINFO* info, HANDLE* connection,
                                       DWORD timeoutMs, DWORD* status) {
    if (!connection) {
        return E_INVALIDARG;
    }
    *connection = nullptr;
    HANDLE attempt = nullptr;
    HRESULT result = ConnMgrEstablishConnection(info, &attempt);
    if (FAILED(result)) {
        return result;
    }
    const DWORD start = GetTickCount();
    DWORD now = CONNMGR_STATUS_UNKNOWN;
    for (;;) {
        // The status is read before each wait, so a result that is already there ends the loop
        // without sleeping.
        ConnMgrConnectionStatus(attempt, &now);
        // Connected, or one of the disconnected states (0x20 and up to the waiting ones).
        if (now == CONNMGR_STATUS_CONNECTED ||
            (now >= CONNMGR_STATUS_DISCONNECTED && now < CONNMGR_STATUS_WAITINGCONNECTION)) {
            break;
        }
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        const DWORD waited = GetTickCount() - start;
        // The first test keeps timeoutMs - waited from going below zero and wrapping to a huge
        // wait.
        if (waited >= timeoutMs || WaitForSingleObject(attempt, timeoutMs - waited) == WAIT_TIMEOUT) {
            ConnMgrConnectionStatus(attempt, &now);
            break;
        }
    }
    if (status) {
        *status = now;
    }
    // On failure the caller gets a null handle and has nothing to release; the status, if asked
    // for, tells the reason.
    if (now != CONNMGR_STATUS_CONNECTED) {
        ConnMgrReleaseConnection(attempt, 0);
        return E_FAIL;
    }
    *connection = attempt;
    return S_OK;
}

HRESULT ConnMgrReleaseConnection(HANDLE connection, LONG) {
    auto c = platform::handleAs<Connection>(connection);
    if (!c) {
        return E_INVALIDARG;
    }
    {
        std::lock_guard<std::mutex> g(c->mu);
        c->stopping = true;
    }
    // The flag is set before the wake-up, and the join comes before the handle is closed. The join
    // waits out a probe in progress.
    c->stopCondition.notify_all();
    if (c->prober.joinable()) {
        c->prober.join();
    }
    CloseHandle(connection);
    return S_OK;
}

namespace platform {

// A non-empty host takes precedence over the mapped URL; an empty one goes back to it.
void setConnectionProbeTarget(const std::string& host, int port) {
    std::lock_guard<std::mutex> g(manager().mu);
    manager().probeHost = host;
    manager().probePort = std::to_string(port);
}

// Read when a connection is established, so connections already open keep their prober or their
// lack of one.
void setConnectionScripted(bool scripted) {
    std::lock_guard<std::mutex> g(manager().mu);
    manager().scripted = scripted;
}

// Collects strong references under the manager's lock and signals after releasing it. Unlike
// Connection::set, it signals even when the status is the same as before.
void pushConnectionStatus(DWORD status) {
    std::vector<std::shared_ptr<Connection>> open;
    {
        std::lock_guard<std::mutex> g(manager().mu);
        for (auto& w : manager().open) {
            if (auto c = w.lock()) {
                open.push_back(c);
            }
        }
    }
    for (auto& c : open) {
        c->status = status;
        platform::changeWaitState([&] { c->signaled = true; });
    }
}

int openConnectionCount() {
    std::lock_guard<std::mutex> g(manager().mu);
    int n = 0;
    for (auto& w : manager().open) {
        n += w.expired() ? 0 : 1;
    }
    return n;
}

} // namespace platform
