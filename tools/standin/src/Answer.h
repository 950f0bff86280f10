// One answer of the stand-in before faults are applied to it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kivo::standin {

struct Answer {
    int status = 200;
    std::string contentType; // empty: no Content-Type header
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    static Answer text(int status, std::string body) {
        return {status, "text/plain; charset=utf-8", std::move(body), {}};
    }
};

} // namespace kivo::standin
