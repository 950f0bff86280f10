#include "RequestLog.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace kivo::standin {
namespace {

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// Text lines carry one value each; a line end inside a value would split it.
std::string oneLine(std::string s) {
    std::replace_if(
        s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return s;
}

} // namespace

long RequestLog::begin(LoggedRequest request) {
    std::lock_guard lock(_mutex);
    request.seq = _nextSeq++;
    if (_entries.size() >= kMaxEntries) {
        _entries.erase(_entries.begin(), _entries.begin() + kMaxEntries / 10);
        _dropped += kMaxEntries / 10;
    }
    _entries.push_back(std::move(request));
    _peak = std::max(_peak, ++_inFlight);
    return _entries.back().seq;
}

void RequestLog::setFault(long seq, const std::string& fault) {
    std::lock_guard lock(_mutex);
    for (auto it = _entries.rbegin(); it != _entries.rend(); ++it) {
        if (it->seq == seq) {
            it->fault = fault;
            return;
        }
    }
}

void RequestLog::finish() {
    std::lock_guard lock(_mutex);
    --_inFlight;
}

void RequestLog::reset() {
    std::lock_guard lock(_mutex);
    _entries.clear();
    _dropped = 0;
    _peak = _inFlight;
}

std::vector<std::pair<std::string, int>> RequestLog::duplicatesLocked() const {
    std::map<std::string, int> counts;
    std::vector<std::string> order;
    for (const auto& e : _entries) {
        const std::string key = e.method + " " + e.target;
        if (++counts[key] == 2) {
            order.push_back(key);
        }
    }
    std::vector<std::pair<std::string, int>> out;
    for (const auto& k : order) {
        out.emplace_back(k, counts[k]);
    }
    return out;
}

std::string RequestLog::text() const {
    std::lock_guard lock(_mutex);
    std::string out = "peak " + std::to_string(_peak) + "\nin-flight " + std::to_string(_inFlight) +
                      "\ncount " + std::to_string(_entries.size()) + "\ndropped " + std::to_string(_dropped) +
                      "\n";
    for (const auto& e : _entries) {
        out += "request " + std::to_string(e.seq) + " " + e.method + " " + oneLine(e.target) + "\n";
        for (const auto& [name, value] : e.headers) {
            out += "header " + oneLine(name) + ": " + oneLine(value) + "\n";
        }
        if (!e.fault.empty()) {
            out += "fault " + e.fault + "\n";
        }
    }
    for (const auto& [key, count] : duplicatesLocked()) {
        out += "duplicate " + std::to_string(count) + " " + oneLine(key) + "\n";
    }
    return out;
}

std::string RequestLog::json() const {
    std::lock_guard lock(_mutex);
    std::string out = "{\"peak\":" + std::to_string(_peak) + ",\"inFlight\":" + std::to_string(_inFlight) +
                      ",\"count\":" + std::to_string(_entries.size()) +
                      ",\"dropped\":" + std::to_string(_dropped) + ",\"requests\":[";
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        const auto& e = _entries[i];
        out += i ? "," : "";
        out += "{\"seq\":" + std::to_string(e.seq) + ",\"method\":" + jsonString(e.method) +
               ",\"target\":" + jsonString(e.target) + ",\"fault\":" + jsonString(e.fault) + ",\"headers\":[";
        for (std::size_t h = 0; h < e.headers.size(); ++h) {
            out += (h ? ",[" : "[") + jsonString(e.headers[h].first) + "," + jsonString(e.headers[h].second) +
                   "]";
        }
        out += "]}";
    }
    out += "],\"duplicates\":[";
    const auto dups = duplicatesLocked();
    for (std::size_t i = 0; i < dups.size(); ++i) {
        out += (i ? ",{" : "{") + std::string("\"request\":") + jsonString(dups[i].first) +
               ",\"count\":" + std::to_string(dups[i].second) + "}";
    }
    return out + "]}\n";
}

} // namespace kivo::standin
