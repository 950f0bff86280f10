// Reading the fixtures' text fields: shared by the map and the service fixtures.
#pragma once

#include <charconv>
#include <string>
#include <vector>

namespace kivo::standin {

// The fields between the separators, empty ones included (one field for text without any).
inline std::vector<std::string> splitFields(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        fields.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) {
            return fields;
        }
        start = at + 1;
    }
}

// A number that is the whole text.
inline bool parseNumber(const std::string& text, double& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace kivo::standin
