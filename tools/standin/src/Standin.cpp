/*
 * Answers HTTP requests on a loopback port by path prefix and damages the answers as the fault
 * switches ask. Worker threads enter at dispatch, which serves control requests at once and takes
 * the others through logging, fault parsing, latency, the handler and the write. Faults the
 * library cannot express go straight to the connection's socket, after which the library's own
 * answer is made to fail. The stop flag, the release counter and one condition variable tie the
 * waiting requests to run and control. Routes are read without a lock, so add them and bind the
 * port before calling run.
 */
#include "Standin.h"

#include "ConnectionServer.h"
#include "Hosts.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace kivo::standin {
namespace {

using Clock = std::chrono::steady_clock;

// Enough workers that a handful of hanging requests cannot starve the rest.
constexpr int kWorkers = 64;
// Past this, a stop that is still waiting for a connection ends the process anyway.
constexpr auto kShutdownLimit = std::chrono::seconds(8);

// Matches whole segments: "/a" takes "/a" and "/a/b" but not "/ab".
bool startsWithSegment(std::string_view path, std::string_view prefix) {
    return path.starts_with(prefix) && (path.size() == prefix.size() || path[prefix.size()] == '/');
}

// The HTTP library files the peer's and our address among the headers; they were not sent.
bool isPseudoHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// Used for the status line of raw answers; a status not listed still gets a phrase, so the line
// keeps its three parts.
const char* reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

int portOf(const sockaddr_storage& a) {
    // The listener is bound to an IPv4 address, so other families are not looked into; -1 then
    // fails the comparison with the request's ports.
    if (a.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    }
    return -1;
}

// The accepted socket of the request this thread is answering; -1 when the ports say it is another's.
int connectionSocket(const httplib::Request& req) {
    const int fd = ConnectionServer::currentSocket();
    sockaddr_storage local{}, peer{};
    socklen_t localLen = sizeof local, peerLen = sizeof peer;
    if (fd < 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0 ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0) {
        return -1;
    }
    // The descriptor still belongs to the library: callers may shut the connection down but must
    // not close it.
    return portOf(local) == req.local_port && portOf(peer) == req.remote_port ? fd : -1;
}

bool sendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // One send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error return; otherwise SIGPIPE could end the process.
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void fill(httplib::Response& res, const Answer& a) {
    res.status = a.status;
    for (const auto& [name, value] : a.headers) {
        res.set_header(name, value);
    }
    if (!a.contentType.empty()) {
        res.set_content(a.body, a.contentType.c_str());
    } else {
        // Setting the body directly adds no Content-Type header, so an answer without a type goes
        // out without one.
        res.body = a.body;
    }
}

// After a fault has taken the connection over, the library's own answer must fail to be written, so
// that it closes the connection: a non-empty body to a shut socket does.
void abandon(httplib::Response& res) {
    res.status = 500;
    res.set_content("connection taken over by a fault\n", "text/plain");
}

} // namespace

std::vector<std::pair<std::string, std::string>> sentHeaders(const httplib::Request& req) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [name, value] : req.headers) {
        if (!isPseudoHeader(name)) {
            out.emplace_back(name, value);
        }
    }
    return out;
}

Standin::Standin() : _server(std::make_unique<ConnectionServer>()) {
    // The library takes ownership of the pool returned here.
    _server->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    // One pattern catches every path, and the choice of host is left to route. The library sends
    // HEAD requests to Get handlers too, which is why writeRaw checks the method.
    _server->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res); });
}

// Defined here because destroying the server needs its full type, which the header only declares.
Standin::~Standin() = default;

void Standin::addRoute(std::string prefix, Handler handler) {
    _routes.push_back({std::move(prefix), std::move(handler)});
}

int Standin::bind(int port) {
    if (port == 0) {
        _port = _server->bind_to_any_port("127.0.0.1");
    } else {
        // The library answers only yes or no for a fixed port, so the number is filled in here;
        // for port 0 it returns the port the system chose.
        _port = _server->bind_to_port("127.0.0.1", port) ? port : -1;
    }
    return _port;
}

void Standin::run() {
    // Listening blocks, so it gets its own thread. If it ends by itself, requestStop wakes the
    // wait below, which would otherwise never finish.
    std::thread listener([this] {
        _server->listen_after_bind();
        requestStop();
    });
    {
        std::unique_lock lock(_stopMutex);
        _stopSignal.wait(lock, [this] { return _stopping.load(); });
    }
    // Started only once a stop is wanted, to bound the join below. It is detached and not called
    // off when the join succeeds, so the process is expected to end soon after run returns.
    std::thread([] {
        std::this_thread::sleep_for(kShutdownLimit);
        std::fprintf(stderr, "kivo-standin: shutdown took too long, leaving now\n");
        std::_Exit(3);
    }).detach();
    // Makes listen_after_bind return; joining first would wait forever.
    _server->stop();
    listener.join();
}

void Standin::requestStop() {
    {
        // The flag is atomic, yet it is set under the mutex: otherwise a waiter could test it,
        // miss the notification and then go to sleep.
        std::lock_guard lock(_stopMutex);
        _stopping = true;
    }
    _stopSignal.notify_all();
}

bool Standin::sleepFor(int ms) {
    std::unique_lock lock(_stopMutex);
    // The wait answers true when the server is stopping, so the negation means the full time has
    // passed.
    return !_stopSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return _stopping.load(); });
}

void Standin::delayAnswer(int ms) {
    std::unique_lock lock(_stopMutex);
    // Remembering the count means a release ends only the delays already waiting; a later request
    // sees the new count and waits its own full time.
    const uint64_t releases = _releases;
    _stopSignal.wait_for(lock, std::chrono::milliseconds(ms),
                         [&] { return _stopping.load() || _releases != releases; });
}

void Standin::dispatch(const httplib::Request& req, httplib::Response& res) {
    // Handled before the log and the faults, so control requests leave no entry and cannot be
    // delayed or broken by a rule.
    if (startsWithSegment(req.path, hosts::kControl)) {
        fill(res, control(req));
        return;
    }

    RequestLog::Scope scope(_log, {0, req.method, req.target, sentHeaders(req), {}});

    FaultSet faults;
    std::string error;
    // The stored rule and every "fault" parameter of the query are gathered into one set, and the
    // first one that does not parse ends the loop. The request is already logged by then, so a 400
    // shows up there as well.
    bool ok = parseFaults(_rules.take(req.path), faults, error);
    for (std::size_t i = 0; ok && i < req.get_param_value_count("fault"); ++i) {
        ok = parseFaults(req.get_param_value("fault", i), faults, error);
    }
    if (!ok) {
        fill(res, Answer::text(400, error + "\n"));
        return;
    }
    if (faults.any()) {
        _log.setFault(scope.seq(), faults.text);
    }
    if (_verbose) {
        std::fprintf(stderr, "%ld %s %s%s%s\n", scope.seq(), req.method.c_str(), req.target.c_str(),
                     faults.any() ? " fault " : "", faults.text.c_str());
    }

    // Comes before the hold, so both can be combined: the request waits first and hangs
    // afterwards.
    if (faults.latencyMs > 0) {
        delayAnswer(faults.latencyMs);
    }
    if (faults.holdsConnection()) {
        holdConnection(req, faults);
        abandon(res);
        return;
    }

    Answer answer = route(req, faults);
    // Must come before the raw write, which takes its lengths from the changed body.
    applyAnswerFaults(faults, answer);
    if (faults.needsRawWrite()) {
        if (writeRaw(req, answer, faults)) {
            abandon(res);
            return;
        }
        // Without the socket the fault cannot be played, and a 500 says so; sending the normal
        // answer would hide that.
        answer = Answer::text(500, "the connection of this request was not found\n");
    }
    fill(res, answer);
}

Answer Standin::route(const httplib::Request& req, const FaultSet& faults) {
    const Route* best = nullptr;
    for (const auto& r : _routes) {
        // The strict comparison keeps the route added first when two prefixes are equal. With "/a"
        // and "/a/b", a request for "/a/b/c" goes to the second, whose handler gets "/c".
        if (startsWithSegment(req.path, r.prefix) && (!best || r.prefix.size() > best->prefix.size())) {
            best = &r;
        }
    }
    if (!best) {
        return Answer::text(404, "no host at this path\n");
    }
    return best->handler(req, std::string_view(req.path).substr(best->prefix.size()), faults);
}

Answer Standin::control(const httplib::Request& req) {
    const std::string_view what = std::string_view(req.path).substr(std::string_view(hosts::kControl).size());
    if (what == "/log") {
        if (req.get_param_value("format") == "json") {
            return {200, "application/json", _log.json(), {}};
        }
        return Answer::text(200, _log.text());
    }
    if (what == "/reset") {
        _log.reset();
        _rules.clear();
        return Answer::text(200, "ok\n");
    }
    if (what == "/fault") {
        const std::string pattern = req.get_param_value("path"), switches = req.get_param_value("fault");
        FaultSet check;
        std::string error;
        if (pattern.empty() || switches.empty()) {
            return Answer::text(400, "needs path and fault\n");
        }
        // Parsed only to refuse a bad switch now instead of on a later request; the result is
        // dropped, and dispatch parses the stored text again.
        if (!parseFaults(switches, check, error)) {
            return Answer::text(400, error + "\n");
        }
        int count = 1;
        if (req.has_param("count")) {
            const std::string c = req.get_param_value("count");
            char* end = nullptr;
            const long v = std::strtol(c.c_str(), &end, 10);
            // The whole text must be a number, so "12x" is refused. The upper bound keeps the
            // value within int and also catches what strtol clamps on overflow.
            if (c.empty() || *end != '\0' || v < 0 || v > 1000000) {
                return Answer::text(400, "count must be 0 (until cleared) or a positive number\n");
            }
            count = static_cast<int>(v);
        }
        _rules.add(pattern, switches, count);
        return Answer::text(200, "ok\n");
    }
    if (what == "/release") {
        {
            std::lock_guard lock(_stopMutex);
            // Changed under the mutex that delayAnswer waits with, so no waiter misses it.
            ++_releases;
        }
        _stopSignal.notify_all();
        return Answer::text(200, "ok\n");
    }
    if (what == "/faults") {
        return Answer::text(200, _rules.describe());
    }
    if (what == "/clear-faults") {
        _rules.clear();
        return Answer::text(200, "ok\n");
    }
    if (what == "/quit") {
        // Only asks for the stop; run carries it out on its own thread, so this handler can still
        // return its answer.
        requestStop();
        return Answer::text(200, "bye\n");
    }
    return Answer::text(404, "no such control endpoint\n");
}

void Standin::holdConnection(const httplib::Request& req, const FaultSet& faults) {
    const int fd = connectionSocket(req);
    if (fd < 0) {
        std::fprintf(stderr, "kivo-standin: connection of %s not found\n", req.target.c_str());
        return;
    }
    // A negative time means no hang: the connection is shut down at once.
    if (faults.hangMs >= 0) {
        // Until the client gives up (its end closes), the bound passes or the server stops.
        const auto until = Clock::now() + std::chrono::milliseconds(faults.hangMs);
        while (!stopping() && Clock::now() < until) {
            // Waits in slices of 50 ms so that a stop or the end of the time is noticed soon even
            // when the client stays silent.
            pollfd p{fd, POLLIN | POLLRDHUP, 0};
            if (::poll(&p, 1, 50) > 0) {
                if (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) {
                    break;
                }
                char c;
                // Peeking leaves the bytes in place; a result of 0 means the client has closed its
                // end.
                if (::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
                    break;
                }
                sleepFor(50); // the client sent more; it is not read while hanging
            }
        }
    }
    ::shutdown(fd, SHUT_RDWR);
}

bool Standin::writeRaw(const httplib::Request& req, const Answer& a, const FaultSet& faults) {
    const int fd = connectionSocket(req);
    if (fd < 0) {
        return false;
    }
    std::uint64_t announced = faults.hugeLength ? faults.hugeLength : a.body.size();
    std::size_t sent = a.body.size();
    if (faults.truncateBytes != -2) {
        // The announced length must exceed what is sent, or the client would see a complete
        // answer. For a body of 100, half sends 50 of 100 and a cut at 500 sends 99; an empty body
        // announces 1 and sends 0.
        announced = std::max<std::uint64_t>(announced, std::max<std::size_t>(a.body.size(), 1));
        sent = faults.truncateBytes == -1 ? a.body.size() / 2
                                          : std::min<std::size_t>(faults.truncateBytes, a.body.size());
        sent = std::min<std::uint64_t>(sent, announced - 1);
    }
    std::string head = "HTTP/1.1 " + std::to_string(a.status) + " " + reasonPhrase(a.status) + "\r\n";
    if (!a.contentType.empty()) {
        head += "Content-Type: " + a.contentType + "\r\n";
    }
    for (const auto& [name, value] : a.headers) {
        head += name + ": " + value + "\r\n";
    }
    head += "Content-Length: " + std::to_string(announced) + "\r\nConnection: close\r\n\r\n";
    if (req.method != "HEAD") {
        head.append(a.body, 0, sent);
    }
    // The result is not needed, as the client may already have gone. True from this method means
    // the connection was used up, so dispatch must abandon the library's answer.
    sendAll(fd, head);
    ::shutdown(fd, SHUT_RDWR);
    return true;
}

} // namespace kivo::standin
