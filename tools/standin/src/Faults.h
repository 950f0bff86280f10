// Fault switches: what a request's "fault" parameter or a control rule asks the stand-in to do wrong.
#pragma once

#include "Answer.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::standin {

// Upper bounds, so that no switch can keep a connection (or the shutdown) busy without end.
constexpr int kMaxDelayMs = 120000;
constexpr int kDefaultHangMs = 60000;

struct FaultSet {
    int latencyMs = 0;
    int hangMs = -1;              // >= 0: no answer; hold the connection that long, then cut it
    bool close = false;           // cut the connection at once, no answer
    int status = 0;               // answer this status with a short HTML body
    int emptyStatus = 0;          // answer this status with an empty body
    bool empty = false;           // 200 with an empty body
    int shortBytes = -1;          // keep only the first 1..7 bytes of the body
    int truncateBytes = -2;       // -1: half; >= 0: send that many bytes of the announced length, then cut
    bool noContentType = false;   // no Content-Type header at all
    std::string contentType;      // replace the Content-Type
    bool html = false;            // 200 text/html with an HTML page in place of the body
    std::uint64_t hugeLength = 0; // announce this Content-Length, send the body, then cut
    bool corrupt = false;         // keep the image's first bytes, scramble the rest
    int oversizePx = 0;           // draw images this many pixels wide and high
    std::size_t padTo = 0;        // append zero bytes after the body up to this size
    std::vector<std::string> xml; // the map service's document faults ("xml-..."), as given
    std::string text;             // the switches as given, for the request log

    bool any() const { return !text.empty(); }
    bool holdsConnection() const { return hangMs >= 0 || close; }
    // The answer must be written to the socket directly, past the HTTP library.
    bool needsRawWrite() const { return noContentType || truncateBytes != -2 || hugeLength != 0; }
};

// Parses "name[:arg],name[:arg],..." into `into` (adding to what is there); false with a message on error.
bool parseFaults(std::string_view switches, FaultSet& into, std::string& error);

// Applies the switches that change the answer itself (status, body, type); writing faults stay in the set.
void applyAnswerFaults(const FaultSet& faults, Answer& answer);

// Control rules: a fault for every request whose path matches a glob ('*' any run, '?' one character),
// for its next `count` requests (0: until cleared). The first matching rule with requests left applies.
class FaultRules {
public:
    void add(std::string pattern, std::string switches, int count);
    void clear();
    // The switches of the rule that applies to this path (its count used up by one), or "".
    std::string take(std::string_view path);
    std::string describe() const;

private:
    struct Rule {
        std::string pattern, switches;
        int remaining; // -1: without end
    };
    mutable std::mutex _mutex;
    std::vector<Rule> _rules;
};

bool globMatch(std::string_view pattern, std::string_view text);

} // namespace kivo::standin
