// Test helper: starts kivo-standin on an ephemeral port, talks to it with a tiny HTTP client, reads its
// request log and stops it. Link the CMake target kivo_standin_testing to get it (and the program built).
//
//   kivo::standin::harness::StandinProcess standin;
//   ASSERT_TRUE(standin.start());
//   std::string host = standin.host("/tiles/map");          // "127.0.0.1:PORT/tiles/map"
//   auto reply = standin.get("/tiles/map/L2/7947/3601.png?fault=latency:100");
//   standin.setFault("/tiles/*", "status:500", 2);           // the next two tile requests fail
//   auto log = standin.log();                                // requests in order, headers, peak
//   int code = standin.stop();                               // exit status, 0 after a clean stop
//
// The program is the one built with the tests; $KIVO_STANDIN_PROGRAM names another ($KIVO_STANDIN is the
// host rule's "HOST:PORT" of a running stand-in).
#pragma once

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace kivo::standin::harness {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

inline std::string lowerCase(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

// The first value of a header, names compared without regard to case; "" when absent.
inline const std::string* findHeader(const HeaderList& headers, std::string_view name) {
    for (const auto& [n, v] : headers) {
        if (lowerCase(n) == lowerCase(std::string(name))) {
            return &v;
        }
    }
    return nullptr;
}

struct HttpReply {
    bool connected = false; // the connection was made and the request sent
    int status = 0;         // 0: no status line arrived
    HeaderList headers;
    std::string body;
    long long contentLength = -1; // as announced; -1 when absent
    bool complete = false;        // the whole announced body (or, without a length, up to the close) arrived
    bool timedOut = false;

    bool hasHeader(std::string_view name) const { return findHeader(headers, name) != nullptr; }
    std::string header(std::string_view name) const {
        const std::string* v = findHeader(headers, name);
        return v ? *v : std::string();
    }
};

// One GET over a fresh connection ("Connection: close"), read until the server closes or `timeoutMs`.
inline HttpReply httpGet(int port, const std::string& target, const HeaderList& headers = {},
                         int timeoutMs = 10000) {
    HttpReply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return reply;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
    for (const auto& [n, v] : headers) {
        request += n + ": " + v + "\r\n";
    }
    request += "Connection: close\r\n\r\n";
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        ::close(fd);
        return reply;
    }
    reply.connected = true;

    std::string raw;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) {
            reply.timedOut = true;
            break;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) {
            continue;
        }
        char buf[16384];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            break;
        }
        raw.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);

    const auto headEnd = raw.find("\r\n\r\n");
    if (headEnd == std::string::npos || !raw.starts_with("HTTP/1.")) {
        return reply;
    }
    std::istringstream head(raw.substr(0, headEnd));
    std::string line;
    std::getline(head, line);
    reply.status = std::atoi(line.c_str() + line.find(' ') + 1);
    while (std::getline(head, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        reply.headers.emplace_back(line.substr(0, colon), value);
    }
    reply.body = raw.substr(headEnd + 4);
    if (const std::string* length = findHeader(reply.headers, "Content-Length")) {
        reply.contentLength = std::atoll(length->c_str());
    }
    reply.complete =
        reply.contentLength < 0 || static_cast<long long>(reply.body.size()) == reply.contentLength;
    return reply;
}

struct LoggedRequest {
    long seq = 0;
    std::string method, target, fault;
    HeaderList headers;

    bool hasHeader(std::string_view name) const { return findHeader(headers, name) != nullptr; }
    std::string header(std::string_view name) const {
        const std::string* v = findHeader(headers, name);
        return v ? *v : std::string();
    }
};

struct RequestLog {
    bool ok = false; // the log was read
    int peak = 0;    // most requests served at once since the last reset
    int inFlight = 0;
    std::vector<LoggedRequest> requests;                 // arrival order
    std::vector<std::pair<int, std::string>> duplicates; // (count, "METHOD target") asked more than once

    std::vector<std::string> targets() const {
        std::vector<std::string> out;
        for (const auto& r : requests) {
            out.push_back(r.target);
        }
        return out;
    }
};

// Parses the plain-line form of /control/log.
inline RequestLog parseRequestLog(const std::string& text) {
    RequestLog log;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto space = line.find(' ');
        const std::string key = line.substr(0, space),
                          rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "peak") {
            log.peak = std::atoi(rest.c_str());
        } else if (key == "in-flight") {
            log.inFlight = std::atoi(rest.c_str());
        } else if (key == "request") {
            std::istringstream fields(rest);
            LoggedRequest r;
            fields >> r.seq >> r.method >> r.target;
            log.requests.push_back(r);
        } else if (key == "header" && !log.requests.empty()) {
            const auto colon = rest.find(": ");
            log.requests.back().headers.emplace_back(
                rest.substr(0, colon), colon == std::string::npos ? "" : rest.substr(colon + 2));
        } else if (key == "fault" && !log.requests.empty()) {
            log.requests.back().fault = rest;
        } else if (key == "duplicate") {
            const auto sp = rest.find(' ');
            log.duplicates.emplace_back(std::atoi(rest.c_str()), rest.substr(sp + 1));
        }
    }
    log.ok = true;
    return log;
}

inline std::string percentEncode(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

class StandinProcess {
public:
    StandinProcess() = default;
    StandinProcess(const StandinProcess&) = delete;
    StandinProcess& operator=(const StandinProcess&) = delete;
    ~StandinProcess() { stop(); }

    static std::string programPath() {
        if (const char* p = std::getenv("KIVO_STANDIN_PROGRAM")) {
            return p;
        }
#ifdef KIVO_STANDIN_PATH
        return KIVO_STANDIN_PATH;
#else
        return "kivo-standin";
#endif
    }

    // Starts the program on a free port (extra arguments after "--port 0"); false when it did not come up
    // within `timeoutMs` (generous: a loaded machine and the sanitizer builds start it slowly, and the wait
    // ends as soon as it is up).
    bool start(const std::vector<std::string>& extraArgs = {}, int timeoutMs = 60000) {
        if (_pid > 0) {
            return true;
        }
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) {
            return false;
        }
        std::vector<std::string> args{programPath(), "--port", "0"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        // The child ends with the test process, however that ends: a test killed by its time-out or a
        // crash must not leave a server behind that holds the runner's output open.
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Only async-signal-safe calls until the exec.
            if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) {
                ::_exit(127);
            }
            ::dup2(out[1], STDOUT_FILENO);
            ::execve(argv[0], argv.data(), environ);
            ::_exit(127);
        }
        ::close(out[1]);
        if (pid < 0) {
            ::close(out[0]);
            return false;
        }
        _pid = pid;

        // The first line names the port: "listening on 127.0.0.1:PORT".
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            char c;
            if (::read(out[0], &c, 1) != 1) {
                break;
            }
            line += c;
        }
        ::close(out[0]);
        const auto colon = line.rfind(':');
        if (!line.starts_with("listening on 127.0.0.1:") || colon == std::string::npos) {
            stop();
            return false;
        }
        _port = std::atoi(line.c_str() + colon + 1);
        return _port > 0;
    }

    // SIGTERM, then waits up to `timeoutMs` (SIGKILL after). Answers the exit status, -1 when killed or
    // not running.
    int stop(int timeoutMs = 10000) {
        return signalAndWait(SIGTERM, timeoutMs);
    }

    // Waits for the program to end by itself (after /control/quit); same answer as stop.
    int wait(int timeoutMs = 10000) {
        return signalAndWait(0, timeoutMs);
    }

    bool running() const {
        return _pid > 0;
    }
    int port() const {
        return _port;
    }
    // A host setting for one of the stand-in's hosts: "127.0.0.1:PORT" + prefix.
    std::string host(std::string_view prefix = "") const {
        return "127.0.0.1:" + std::to_string(_port) + std::string(prefix);
    }
    std::string url(std::string_view target) const {
        return "http://" + host() + std::string(target);
    }
    // Points every host of the programs at this stand-in by the host rule ($KIVO_STANDIN), for this process
    // and the programs it starts from now on.
    void useForAllHosts() const {
        setenv("KIVO_STANDIN", host().c_str(), 1);
    }

    HttpReply get(const std::string& target, const HeaderList& headers = {}, int timeoutMs = 10000) const {
        return httpGet(_port, target, headers, timeoutMs);
    }

    RequestLog log() const {
        const HttpReply r = get("/control/log");
        return r.status == 200 ? parseRequestLog(r.body) : RequestLog{};
    }
    bool reset() const {
        return get("/control/reset").status == 200;
    }
    // The next `count` requests whose path matches `pathGlob` get `faultSwitches` (count 0: until cleared).
    bool setFault(std::string_view pathGlob, std::string_view faultSwitches, int count = 1) const {
        return get("/control/fault?path=" + percentEncode(pathGlob) +
                   "&fault=" + percentEncode(faultSwitches) + "&count=" + std::to_string(count))
                   .status == 200;
    }
    bool clearFaults() const {
        return get("/control/clear-faults").status == 200;
    }
    // Ends every latency in progress: the answers held by it go out now. A test holds answers with a
    // latency longer than it could ever take and lets them go when it has looked.
    bool release() const {
        return get("/control/release").status == 200;
    }

private:
    int signalAndWait(int sig, int timeoutMs) {
        if (_pid <= 0) {
            return -1;
        }
        if (sig) {
            ::kill(_pid, sig);
        }
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        pid_t done = 0;
        while ((done = ::waitpid(_pid, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (done == 0) {
            // Still running after the wait: killed, and reaped whatever interrupts the wait.
            ::kill(_pid, SIGKILL);
            while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
            }
            status = -1;
        } else if (done < 0) {
            status = -1;
        } else {
            status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        _pid = -1;
        _port = -1;
        return status;
    }

    pid_t _pid = -1;
    int _port = -1;
};

} // namespace kivo::standin::harness
