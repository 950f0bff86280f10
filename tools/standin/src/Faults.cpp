#include "Faults.h"
#include "ServiceXml.h"

#include <algorithm>
#include <charconv>

namespace kivo::standin {
namespace {

bool parseInt(std::string_view text, long long min, long long max, long long& out) {
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) {
        return false;
    }
    out = v;
    return true;
}

bool isHeaderSafe(std::string_view v) {
    for (unsigned char c : v) {
        if (c < 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

struct Switch {
    std::string_view name;
    bool argRequired;
    bool argAllowed;
    long long min, max, fallback;
    void (*set)(FaultSet&, long long);
};

int asInt(long long v) {
    return static_cast<int>(v);
}

// The switches that take a number or nothing; the text-valued one (content-type) is handled apart.
constexpr Switch kSwitches[] = {
    {"latency", true, true, 0, kMaxDelayMs, 0, [](FaultSet& f, long long v) { f.latencyMs = asInt(v); }},
    {"hang", false, true, 0, kMaxDelayMs, kDefaultHangMs,
     [](FaultSet& f, long long v) { f.hangMs = asInt(v); }},
    {"status", true, true, 100, 599, 0, [](FaultSet& f, long long v) { f.status = asInt(v); }},
    {"status-empty", true, true, 100, 599, 0, [](FaultSet& f, long long v) { f.emptyStatus = asInt(v); }},
    {"short", true, true, 1, 7, 0, [](FaultSet& f, long long v) { f.shortBytes = asInt(v); }},
    {"truncate", false, true, 0, 1LL << 30, -1, [](FaultSet& f, long long v) { f.truncateBytes = asInt(v); }},
    {"huge-length", false, true, 1, 1LL << 62, 3000000000LL,
     [](FaultSet& f, long long v) { f.hugeLength = static_cast<std::uint64_t>(v); }},
    {"oversized", false, true, 1, 4096, 2048, [](FaultSet& f, long long v) { f.oversizePx = asInt(v); }},
    {"pad", true, true, 1, 64LL << 20, 0,
     [](FaultSet& f, long long v) { f.padTo = static_cast<std::size_t>(v); }},
    {"close", false, false, 0, 0, 0, [](FaultSet& f, long long) { f.close = true; }},
    {"empty", false, false, 0, 0, 0, [](FaultSet& f, long long) { f.empty = true; }},
    {"no-content-type", false, false, 0, 0, 0, [](FaultSet& f, long long) { f.noContentType = true; }},
    {"html", false, false, 0, 0, 0, [](FaultSet& f, long long) { f.html = true; }},
    {"corrupt", false, false, 0, 0, 0, [](FaultSet& f, long long) { f.corrupt = true; }},
};

std::string htmlPage(const std::string& title) {
    return "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1></body></html>\n";
}

} // namespace

bool parseFaults(std::string_view switches, FaultSet& into, std::string& error) {
    while (!switches.empty()) {
        const auto comma = switches.find(',');
        const std::string_view item = switches.substr(0, comma);
        switches = comma == std::string_view::npos ? std::string_view() : switches.substr(comma + 1);
        if (item.empty()) {
            continue;
        }
        const auto colon = item.find(':');
        const std::string_view name = item.substr(0, colon);
        const bool hasArg = colon != std::string_view::npos;
        const std::string_view arg = hasArg ? item.substr(colon + 1) : std::string_view();

        if (name == "content-type") {
            if (!hasArg || arg.empty() || !isHeaderSafe(arg)) {
                error = "content-type needs a value without control characters";
                return false;
            }
            into.contentType = std::string(arg);
        } else if (isXmlFault(name)) {
            into.xml.emplace_back(item); // read by the map service's answer builders
        } else {
            const Switch* sw = nullptr;
            for (const auto& s : kSwitches) {
                if (s.name == name) {
                    sw = &s;
                }
            }
            if (!sw) {
                error = "unknown fault \"" + std::string(name) + "\"";
                return false;
            }
            long long v = sw->fallback;
            if ((sw->argRequired && !hasArg) || (!sw->argAllowed && hasArg) ||
                (hasArg && !parseInt(arg, sw->min, sw->max, v))) {
                error = "bad argument for fault \"" + std::string(name) + "\"";
                return false;
            }
            sw->set(into, v);
        }
        if (!into.text.empty()) {
            into.text += ',';
        }
        into.text += item;
    }
    return true;
}

void applyAnswerFaults(const FaultSet& f, Answer& a) {
    if (f.html) {
        a.contentType = "text/html";
        a.body = htmlPage("Kivo stand-in");
    }
    if (f.status) {
        a.status = f.status;
        a.contentType = "text/html";
        a.body = htmlPage(std::to_string(f.status));
    }
    if (f.emptyStatus) {
        a.status = f.emptyStatus;
        a.contentType = "text/html";
        a.body.clear();
    }
    if (f.empty) {
        a.body.clear();
    }
    if (f.corrupt && a.body.size() > 8) {
        // The signature stays, so the bytes still look like the image type; nothing after it decodes.
        std::fill(a.body.begin() + 8, a.body.end(), '\0');
    }
    if (f.shortBytes > 0 && a.body.size() > static_cast<std::size_t>(f.shortBytes)) {
        a.body.resize(f.shortBytes);
    }
    if (f.padTo > a.body.size()) {
        a.body.resize(f.padTo, '\0');
    }
    if (!f.contentType.empty()) {
        a.contentType = f.contentType;
    }
    if (f.noContentType) {
        a.contentType.clear();
    }
}

bool globMatch(std::string_view p, std::string_view t) {
    std::size_t pi = 0, ti = 0, star = std::string_view::npos, mark = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ti;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            ti = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') {
        ++pi;
    }
    return pi == p.size();
}

void FaultRules::add(std::string pattern, std::string switches, int count) {
    std::lock_guard lock(_mutex);
    _rules.push_back({std::move(pattern), std::move(switches), count > 0 ? count : -1});
}

void FaultRules::clear() {
    std::lock_guard lock(_mutex);
    _rules.clear();
}

std::string FaultRules::take(std::string_view path) {
    std::lock_guard lock(_mutex);
    for (auto it = _rules.begin(); it != _rules.end(); ++it) {
        if (!globMatch(it->pattern, path)) {
            continue;
        }
        std::string switches = it->switches;
        if (it->remaining > 0 && --it->remaining == 0) {
            _rules.erase(it);
        }
        return switches;
    }
    return {};
}

std::string FaultRules::describe() const {
    std::lock_guard lock(_mutex);
    std::string out;
    for (const auto& r : _rules) {
        out += "rule " + r.pattern + " " + r.switches + " " +
               (r.remaining < 0 ? std::string("always") : std::to_string(r.remaining)) + "\n";
    }
    return out;
}

} // namespace kivo::standin
