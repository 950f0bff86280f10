// The resource compiler's compiled formats: ".words" (RCDATA of 16-bit numbers), ".version" (the version
// record) and ".dialog" (dialog templates in text), turned into the binary layouts the platform reads.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "rc.h"

namespace rc {

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void putU16(std::string& out, unsigned v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void putU32(std::string& out, unsigned long v) {
    putU16(out, unsigned(v & 0xFFFF));
    putU16(out, unsigned((v >> 16) & 0xFFFF));
}

// A ".words" file: 16-bit numbers (decimal, 0x hex or negative), separated by blanks, commas or line ends,
// '#' to the end of a line a comment; stored little-endian, as the handset's rc writes an RCDATA block.
std::string wordsBlob(const std::string& text, const Entry& e) {
    std::string out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        for (char& c : line) {
            if (c == ',') {
                c = ' ';
            }
        }
        std::istringstream words(line);
        std::string w;
        while (words >> w) {
            char* end = nullptr;
            long v = std::strtol(w.c_str(), &end, 0);
            if (*end || v < -32768 || v > 65535) {
                fail(e.where, e.path + ": not a 16-bit number: " + w);
            }
            putU16(out, unsigned(v) & 0xFFFF);
        }
    }
    return out;
}

void putUtf16(std::string& out, const std::u32string& text) {
    for (char32_t c : text) {
        if (c >= 0x10000) {
            putU16(out, unsigned(0xD800 + ((c - 0x10000) >> 10)));
            putU16(out, unsigned(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            putU16(out, unsigned(c));
        }
    }
}

bool parseVersion4(const std::string& text, unsigned long& ms, unsigned long& ls) {
    unsigned p[4] = {0, 0, 0, 0};
    int n = 0;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, '.')) {
        if (n == 4 || !parseNumber(part, p[n]) || p[n] > 0xFFFF) {
            return false;
        }
        ++n;
    }
    ms = (unsigned long)p[0] << 16 | p[1];
    ls = (unsigned long)p[2] << 16 | p[3];
    return n == 4;
}

// A ".version" file: "FILEVERSION 1.0.0.12", "PRODUCTVERSION 1.0.0.12" and "STRING 041204b0 Name
// \"text\"" lines, compiled into the version record of platform/version.h.
std::string versionBlob(const std::string& text, const Entry& e) {
    unsigned long fileMs = 0, fileLs = 0, productMs = 0, productLs = 0;
    std::vector<std::pair<std::u32string, std::u32string>> strings;
    forEachTokenLine(text, e.path, [&](const std::vector<std::string>& t, const std::string& where) {
        std::string key = upper(t[0]);
        if (key == "FILEVERSION" && t.size() == 2 && parseVersion4(t[1], fileMs, fileLs)) {
            return;
        }
        if (key == "PRODUCTVERSION" && t.size() == 2 && parseVersion4(t[1], productMs, productLs)) {
            return;
        }
        std::u32string k, v;
        if (key == "STRING" && t.size() == 4 && decodeUtf8(t[1] + "\\" + t[2], k) && decodeUtf8(t[3], v)) {
            strings.emplace_back(k, v);
            return;
        }
        fail(where, "expected FILEVERSION a.b.c.d, PRODUCTVERSION a.b.c.d or STRING BLOCK NAME \"TEXT\"");
    });
    std::string body;
    for (unsigned long v : {0xFEEF04BDul, 0x00010000ul, fileMs, fileLs, productMs, productLs, 0x3Ful, 0ul,
                            0x4ul, 0x1ul, 0ul, 0ul, 0ul}) {
        putU32(body, v); // signature, structure version, versions, flags mask and flags, OS, type (an app)
    }
    putU32(body, (unsigned long)strings.size());
    for (const auto& [k, v] : strings) {
        std::string ku, vu;
        putUtf16(ku, k);
        putUtf16(vu, v);
        putU16(body, unsigned(ku.size() / 2));
        putU16(body, unsigned(vu.size() / 2));
        body += ku + vu;
    }
    std::string out = std::string("KIVOVERSIONREC1") + char(0);
    putU32(out, (unsigned long)(16 + 4 + body.size()));
    return out + body;
}

bool parseLong(const std::string& text, long& value) {
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 0);
    return !text.empty() && *end == 0;
}

bool parseUnsigned32(const std::string& text, unsigned long& value) {
    char* end = nullptr;
    value = std::strtoul(text.c_str(), &end, 0);
    return !text.empty() && *end == 0 && value <= 0xFFFFFFFFul;
}

void putText16(std::string& out, const std::string& utf8, const std::string& where) {
    std::u32string wide;
    if (!decodeUtf8(utf8, wide)) {
        fail(where, "not UTF-8");
    }
    putUtf16(out, wide);
    putU16(out, 0);
}

// A ".dialog" file: the handset's dialog template in text, compiled into the binary layout that
// platform/dialog.h reads (DLGTEMPLATE, menu, class, title, font, then the DWORD-aligned controls).
//     DIALOG STYLE EXSTYLE X Y CX CY ["title"]
//     FONT POINTS "face"                      (sets DS_SETFONT)
//     CONTROL CLASS "text" ID STYLE X Y CX CY [EXSTYLE]
// CLASS is BUTTON, EDIT, STATIC, LISTBOX, SCROLLBAR, COMBOBOX or a quoted class name.
std::string dialogBlob(const std::string& text, const Entry& e) {
    static const std::map<std::string, unsigned> kClasses = {{"BUTTON", 0x80},    {"EDIT", 0x81},
                                                             {"STATIC", 0x82},    {"LISTBOX", 0x83},
                                                             {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85}};
    unsigned long style = 0, exStyle = 0;
    long box[4] = {0, 0, 0, 0};
    std::string title, face;
    long points = 0;
    bool haveDialog = false, haveFont = false;
    std::vector<std::string> controls;
    unsigned count = 0;
    forEachTokenLine(text, e.path, [&](const std::vector<std::string>& t, const std::string& where) {
        std::string key = upper(t[0]);
        if (key == "DIALOG" && (t.size() == 7 || t.size() == 8) && !haveDialog) {
            bool ok = parseUnsigned32(t[1], style) && parseUnsigned32(t[2], exStyle);
            for (int i = 0; i < 4; ++i) {
                ok = ok && parseLong(t[3 + i], box[i]);
            }
            if (!ok) {
                fail(where, "bad DIALOG numbers");
            }
            title = t.size() == 8 ? t[7] : "";
            haveDialog = true;
        } else if (key == "FONT" && t.size() == 3 && parseLong(t[1], points)) {
            face = t[2];
            haveFont = true;
        } else if (key == "CONTROL" && (t.size() == 9 || t.size() == 10)) {
            unsigned long cStyle = 0, cEx = 0;
            long id = 0, r[4];
            bool ok = parseLong(t[3], id) && parseUnsigned32(t[4], cStyle) &&
                      (t.size() == 9 || parseUnsigned32(t[9], cEx));
            for (int i = 0; i < 4; ++i) {
                ok = ok && parseLong(t[5 + i], r[i]);
            }
            if (!ok) {
                fail(where, "bad CONTROL numbers");
            }
            std::string item;
            putU32(item, cStyle);
            putU32(item, cEx);
            for (long v : r) {
                putU16(item, unsigned(v) & 0xFFFF);
            }
            putU16(item, unsigned(id) & 0xFFFF);
            auto cls = kClasses.find(upper(t[1]));
            if (cls != kClasses.end()) {
                putU16(item, 0xFFFF);
                putU16(item, cls->second);
            } else {
                putText16(item, t[1], where);
            }
            putText16(item, t[2], where);
            putU16(item, 0); // no creation data
            controls.push_back(item);
            ++count;
        } else {
            fail(where, "expected DIALOG, FONT or CONTROL");
        }
    });
    if (!haveDialog) {
        fail(e.where, e.path + " has no DIALOG line");
    }
    if (haveFont) {
        style |= 0x40; // DS_SETFONT
    }
    std::string out;
    putU32(out, style);
    putU32(out, exStyle);
    putU16(out, count);
    for (long v : box) {
        putU16(out, unsigned(v) & 0xFFFF);
    }
    putU16(out, 0); // no menu
    putU16(out, 0); // the dialog class
    putText16(out, title, e.where);
    if (haveFont) {
        putU16(out, unsigned(points));
        putText16(out, face, e.where);
    }
    for (const std::string& item : controls) {
        while (out.size() % 4) {
            out += char(0);
        }
        out += item;
    }
    return out;
}

} // namespace rc
