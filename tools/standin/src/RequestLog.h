// The request log the tests read: every request in arrival order with its headers, the faults it got,
// the number of requests being served at once (and its peak), and the targets asked for more than once.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kivo::standin {

struct LoggedRequest {
    long seq = 0;
    std::string method, target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string fault;
};

class RequestLog {
public:
    // Appends a request and counts it as being served until `finish`; answers its sequence number.
    long begin(LoggedRequest request);
    void setFault(long seq, const std::string& fault);
    void finish();
    // Empties the log; the peak starts again from the requests being served now.
    void reset();

    std::string text() const;
    std::string json() const;

    // Holds a request counted from construction to destruction.
    class Scope {
    public:
        Scope(RequestLog& log, LoggedRequest request) : _log(log), _seq(log.begin(std::move(request))) {}
        ~Scope() { _log.finish(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        long seq() const { return _seq; }

    private:
        RequestLog& _log;
        long _seq;
    };

private:
    // A long interactive run must not grow without end: the oldest entries go first.
    static constexpr std::size_t kMaxEntries = 50000;

    std::vector<std::pair<std::string, int>> duplicatesLocked() const;

    mutable std::mutex _mutex;
    std::vector<LoggedRequest> _entries;
    long _nextSeq = 1;
    long _dropped = 0;
    int _inFlight = 0;
    int _peak = 0;
};

} // namespace kivo::standin
