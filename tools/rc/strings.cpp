// UTF-8 decoding and the string-table files.
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "rc.h"

namespace rc {

// ---- UTF-8 --------------------------------------------------------------------------------------------
bool decodeUtf8(const std::string& s, std::u32string& out) {
    // After a false, out may hold the characters decoded before the bad byte, so callers use it
    // only on true.
    out.clear();
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t v;
        int extra;
        if (c < 0x80) {
            v = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            v = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            v = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            v = c & 0x07;
            extra = 3;
        } else {
            // A continuation byte (0x80 to 0xBF) or 0xF8 and above cannot start a character.
            return false;
        }
        // The last byte needed is s[i + extra]. A lone 0xC3 at the end has extra 1, and 0 + 1 >= 1
        // refuses it before the loop reads past the text.
        if (extra > 0 && i + size_t(extra) >= s.size()) {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) {
                return false;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            v = (v << 6) | (d & 0x3F);
        }
        // The smallest value that needs each number of extra bytes. C0 80 decodes to 0, below
        // 0x80, and is refused as an overlong form; surrogates and values past 0x10FFFF are
        // refused with it.
        static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (v < kMin[extra] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
            return false;
        }
        out.push_back(v);
        i += size_t(extra) + 1;
    }
    return true;
}

// ---- string tables ------------------------------------------------------------------------------------
// Lines of: ID "text". Escapes in the text: \" \\ \n \r \t \uXXXX.
void readStrings(const std::string& path, std::map<unsigned, std::u32string>& strings) {
    std::string text = readFile(path, "");
    // A byte order mark would otherwise become part of the first line's id and make parseNumber
    // fail.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text.erase(0, 3);
    }
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = path + ":" + std::to_string(number);
        size_t i = line.find_first_not_of(" \t\r");
        if (i == std::string::npos || line[i] == '#') {
            continue;
        }
        size_t idEnd = line.find_first_of(" \t", i);
        unsigned id = 0;
        // The id must be followed by a blank, so 5"text" is refused even though the quote would
        // mark its end.
        if (idEnd == std::string::npos || !parseNumber(line.substr(i, idEnd - i), id)) {
            fail(where, "expected: ID \"text\" (ID 0 to 65535)");
        }
        size_t q = line.find_first_not_of(" \t", idEnd);
        if (q == std::string::npos || line[q] != '"') {
            fail(where, "expected a quoted text");
        }
        // The text with its escapes resolved, still UTF-8. Looking at single bytes works because
        // the bytes of a multi-byte character are all 0x80 or above and never equal a quote or
        // backslash.
        std::string raw;
        size_t k = q + 1;
        bool closed = false;
        for (; k < line.size(); ++k) {
            char c = line[k];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c != '\\') {
                raw.push_back(c);
                continue;
            }
            // A backslash as the last character leaves closed false, so it is reported as
            // unterminated text below.
            if (++k >= line.size()) {
                break;
            }
            switch (line[k]) {
            case '"':
                raw.push_back('"');
                break;
            case '\\':
                raw.push_back('\\');
                break;
            case 'n':
                raw.push_back('\n');
                break;
            case 'r':
                raw.push_back('\r');
                break;
            case 't':
                raw.push_back('\t');
                break;
            case 'u': {
                // k stands on the 'u', so the digits are at k + 1 to k + 4 and the last of them
                // must lie within the line.
                if (k + 4 >= line.size()) {
                    fail(where, "\\u needs four hex digits");
                }
                unsigned v = 0;
                for (int d = 1; d <= 4; ++d) {
                    char h = line[k + d];
                    int x = (h >= '0' && h <= '9')   ? h - '0'
                            : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                            : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                                                     : -1;
                    if (x < 0) {
                        fail(where, "\\u needs four hex digits");
                    }
                    v = v * 16 + unsigned(x);
                }
                // A surrogate pair cannot be spelled with two escapes; a character above 0xFFFF is
                // written directly in UTF-8 instead.
                if (v >= 0xD800 && v <= 0xDFFF) {
                    fail(where, "\\u of a surrogate");
                }
                // Back to UTF-8 so that the whole text is decoded in one place.
                if (v < 0x80) {
                    raw.push_back(char(v));
                } else if (v < 0x800) {
                    // Two bytes: 0xE9 becomes C3 A9.
                    raw.push_back(char(0xC0 | (v >> 6)));
                    raw.push_back(char(0x80 | (v & 0x3F)));
                } else {
                    // Three bytes: 0x20AC becomes E2 82 AC. Four hex digits cannot give a value
                    // that needs a fourth byte.
                    raw.push_back(char(0xE0 | (v >> 12)));
                    raw.push_back(char(0x80 | ((v >> 6) & 0x3F)));
                    raw.push_back(char(0x80 | (v & 0x3F)));
                }
                // Moves to the last digit; the loop's own ++k then steps past it.
                k += 4;
                break;
            }
            default:
                fail(where, std::string("unknown escape \\") + line[k]);
            }
        }
        if (!closed) {
            fail(where, "unterminated text");
        }
        // k is still on the closing quote here. Only blanks may follow it, so a '#' comment after
        // the text is an error too.
        std::string rest = line.substr(k + 1);
        if (rest.find_first_not_of(" \t\r") != std::string::npos) {
            fail(where, "text after the closing quote");
        }
        std::u32string wide;
        if (!decodeUtf8(raw, wide)) {
            fail(where, "text is not valid UTF-8");
        }
        // The map is shared by every table read in the run, so the earlier text may come from
        // another file; emplace keeps it and the repeat fails.
        if (!strings.emplace(id, wide).second) {
            fail(where, "string " + std::to_string(id) + " given twice");
        }
    }
}

} // namespace rc
