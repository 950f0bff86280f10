// kivo-rc: compiles a program's resource folder into a C++ source that registers its table at start.
//
//   kivo-rc --folder DIR --index FILE --output OUT.cpp [--module NAME] [--depfile FILE]
//           [--file TYPE ID PATH]...
//
// The index lists "TYPE ID FILE" lines and "STRINGTABLE FILE" lines (resources/README.md); --file adds
// an entry whose file another build step makes. Paths in the index are relative to the folder.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string type; // upper case name, or empty for a numeric type
    unsigned typeId = 0;
    std::string name; // upper case name, or empty for a numeric id
    unsigned id = 0;
    std::string path;
    std::string where; // for messages
};

struct Failure {
    std::string message;
};

[[noreturn]] void fail(const std::string& where, const std::string& message) {
    throw Failure{where.empty() ? message : where + ": " + message};
}

std::string readFile(const std::string& path, const std::string& where) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail(where, "cannot read " + path);
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string joinPath(const std::string& folder, const std::string& path) {
    if (path.empty() || path[0] == '/' || folder.empty()) {
        return path;
    }
    return folder.back() == '/' ? folder + path : folder + "/" + path;
}

// Whitespace-separated tokens; a token in double quotes may hold blanks. '#' starts a comment.
std::vector<std::string> tokens(const std::string& line, const std::string& where) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                fail(where, "unterminated quote");
            }
            out.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = line.find_first_of(" \t\r", i);
            if (end == std::string::npos) {
                end = line.size();
            }
            out.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return out;
}

bool parseNumber(const std::string& text, unsigned& value) {
    if (text.empty() || text.size() > 5) {
        return false;
    }
    unsigned v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + unsigned(c - '0');
    }
    if (v > 0xFFFF) {
        return false;
    }
    value = v;
    return true;
}

std::string upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = char(c - 'a' + 'A');
        }
    }
    return s;
}

// The standard types by their rc names; any other name is a type of its own ("PNG", "DATABASEFILES").
const std::map<std::string, unsigned> kStandardTypes = {
    {"CURSOR", 1},        {"BITMAP", 2},      {"ICON", 3},        {"MENU", 4},    {"DIALOG", 5},
    {"FONTDIR", 7},       {"FONT", 8},        {"ACCELERATOR", 9}, {"RCDATA", 10}, {"MESSAGETABLE", 11},
    {"GROUP_CURSOR", 12}, {"GROUP_ICON", 14}, {"VERSION", 16},
};

Entry makeEntry(const std::string& type, const std::string& id, const std::string& path,
                const std::string& where) {
    Entry e;
    e.where = where;
    e.path = path;
    unsigned n = 0;
    auto standard = kStandardTypes.find(upper(type));
    if (standard != kStandardTypes.end()) {
        e.typeId = standard->second;
    } else if (parseNumber(type, n)) {
        if (n == 6) {
            fail(where, "strings go into a STRINGTABLE file");
        }
        e.typeId = n;
    } else {
        e.type = upper(type);
    }
    if (parseNumber(id, n)) {
        e.id = n;
    } else if (!id.empty() && id.find_first_not_of("0123456789") != std::string::npos) {
        e.name = upper(id);
    } else {
        fail(where, "bad resource id '" + id + "' (0 to 65535, or a name)");
    }
    return e;
}

// ---- UTF-8 --------------------------------------------------------------------------------------------
bool decodeUtf8(const std::string& s, std::u32string& out) {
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
            return false;
        }
        if (extra > 0 && i + size_t(extra) >= s.size()) {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) {
                return false;
            }
            v = (v << 6) | (d & 0x3F);
        }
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
        if (idEnd == std::string::npos || !parseNumber(line.substr(i, idEnd - i), id)) {
            fail(where, "expected: ID \"text\" (ID 0 to 65535)");
        }
        size_t q = line.find_first_not_of(" \t", idEnd);
        if (q == std::string::npos || line[q] != '"') {
            fail(where, "expected a quoted text");
        }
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
                if (v >= 0xD800 && v <= 0xDFFF) {
                    fail(where, "\\u of a surrogate");
                }
                // Back to UTF-8 so that the whole text is decoded in one place.
                if (v < 0x80) {
                    raw.push_back(char(v));
                } else if (v < 0x800) {
                    raw.push_back(char(0xC0 | (v >> 6)));
                    raw.push_back(char(0x80 | (v & 0x3F)));
                } else {
                    raw.push_back(char(0xE0 | (v >> 12)));
                    raw.push_back(char(0x80 | ((v >> 6) & 0x3F)));
                    raw.push_back(char(0x80 | (v & 0x3F)));
                }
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
        std::string rest = line.substr(k + 1);
        if (rest.find_first_not_of(" \t\r") != std::string::npos) {
            fail(where, "text after the closing quote");
        }
        std::u32string wide;
        if (!decodeUtf8(raw, wide)) {
            fail(where, "text is not valid UTF-8");
        }
        if (!strings.emplace(id, wide).second) {
            fail(where, "string " + std::to_string(id) + " given twice");
        }
    }
}

// ---- output -------------------------------------------------------------------------------------------
void writeBytes(std::ostream& out, const std::string& bytes) {
    // Octal escapes are at most three digits, so no following character can extend them.
    static const char* kDigits = "01234567";
    size_t column = 0;
    out << "    \"";
    for (unsigned char c : bytes) {
        if (column >= 100) {
            out << "\"\n    \"";
            column = 0;
        }
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            out << char(c);
            ++column;
        } else {
            out << '\\' << kDigits[(c >> 6) & 7] << kDigits[(c >> 3) & 7] << kDigits[c & 7];
            column += 4;
        }
    }
    out << "\"";
}

void writeWide(std::ostream& out, const std::u32string& text) {
    out << "L\"";
    for (char32_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            out << char(c);
        } else if (c < 0x80) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", unsigned(c));
            out << buf;
        } else {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\U%08X", unsigned(c));
            out << buf;
        }
    }
    out << "\"";
}

std::u32string ascii(const std::string& s) {
    return std::u32string(s.begin(), s.end());
}

std::string escapeDep(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\') {
            out.push_back('\\');
        } else if (c == '$') {
            out.push_back('$');
        }
        out.push_back(c);
    }
    return out;
}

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
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = e.path + ":" + std::to_string(number);
        std::vector<std::string> t = tokens(line, where);
        if (t.empty()) {
            continue;
        }
        std::string key = upper(t[0]);
        if (key == "FILEVERSION" && t.size() == 2 && parseVersion4(t[1], fileMs, fileLs)) {
            continue;
        }
        if (key == "PRODUCTVERSION" && t.size() == 2 && parseVersion4(t[1], productMs, productLs)) {
            continue;
        }
        std::u32string k, v;
        if (key == "STRING" && t.size() == 4 && decodeUtf8(t[1] + "\\" + t[2], k) && decodeUtf8(t[3], v)) {
            strings.emplace_back(k, v);
            continue;
        }
        fail(where, "expected FILEVERSION a.b.c.d, PRODUCTVERSION a.b.c.d or STRING BLOCK NAME \"TEXT\"");
    }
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

// A packed DIB is the BMP file without its 14-byte file header.
std::string packedDib(const std::string& file, const Entry& e) {
    if (file.size() < 14 + 12 || file[0] != 'B' || file[1] != 'M') {
        fail(e.where, e.path + " is not a BMP file");
    }
    return file.substr(14);
}

int run(int argc, char** argv) {
    std::string folder, index, output, module, depfile;
    std::vector<Entry> extra;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](int count) {
            if (i + count >= argc) {
                fail("", a + " needs " + std::to_string(count) + " value(s)");
            }
        };
        if (a == "--folder") {
            value(1);
            folder = argv[++i];
        } else if (a == "--index") {
            value(1);
            index = argv[++i];
        } else if (a == "--output") {
            value(1);
            output = argv[++i];
        } else if (a == "--module") {
            value(1);
            module = argv[++i];
        } else if (a == "--depfile") {
            value(1);
            depfile = argv[++i];
        } else if (a == "--file") {
            value(3);
            extra.push_back(makeEntry(argv[i + 1], argv[i + 2], argv[i + 3], "--file"));
            i += 3;
        } else {
            fail("", "unknown argument " + a);
        }
    }
    if (output.empty()) {
        fail("", "--output is required");
    }

    std::vector<Entry> entries;
    std::map<unsigned, std::u32string> strings;
    std::vector<std::string> inputs;
    if (!index.empty()) {
        const std::string indexPath = joinPath(folder, index);
        inputs.push_back(indexPath);
        std::istringstream in(readFile(indexPath, ""));
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            const std::string where = indexPath + ":" + std::to_string(number);
            std::vector<std::string> t = tokens(line, where);
            if (t.empty()) {
                continue;
            }
            if (upper(t[0]) == "STRINGTABLE") {
                if (t.size() != 2) {
                    fail(where, "expected: STRINGTABLE FILE");
                }
                const std::string path = joinPath(folder, t[1]);
                inputs.push_back(path);
                readStrings(path, strings);
                continue;
            }
            if (t.size() != 3) {
                fail(where, "expected: TYPE ID FILE");
            }
            Entry e = makeEntry(t[0], t[1], joinPath(folder, t[2]), where);
            entries.push_back(e);
        }
    }
    entries.insert(entries.end(), extra.begin(), extra.end());

    std::set<std::string> seen;
    for (const Entry& e : entries) {
        std::string key = (e.type.empty() ? "#" + std::to_string(e.typeId) : e.type) + " " +
                          (e.name.empty() ? "#" + std::to_string(e.id) : e.name);
        if (!seen.insert(key).second) {
            fail(e.where, "resource " + key + " given twice");
        }
    }

    std::ostringstream out;
    out << "// Generated by kivo-rc from " << (index.empty() ? std::string("the command line") : index)
        << "; do not edit.\n";
    out << "#include \"platform/resources.h\"\n\nnamespace {\n\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        std::string bytes = readFile(e.path, e.where);
        if (e.typeId == 2 && e.type.empty()) {
            bytes = packedDib(bytes, e);
        } else if (endsWith(e.path, ".words")) {
            bytes = wordsBlob(bytes, e);
        } else if (endsWith(e.path, ".version")) {
            bytes = versionBlob(bytes, e);
        }
        inputs.push_back(e.path);
        out << "// " << e.path << "\nalignas(8) const unsigned char kData" << i << "[" << bytes.size() + 1
            << "] =\n";
        writeBytes(out, bytes);
        out << ";\nconstexpr size_t kSize" << i << " = " << bytes.size() << ";\n\n";
    }
    if (!entries.empty()) {
        out << "const platform::ResourceItem kItems[] = {\n";
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            out << "    {";
            if (e.type.empty()) {
                out << "nullptr, " << e.typeId;
            } else {
                writeWide(out, ascii(e.type));
                out << ", 0";
            }
            out << ", ";
            if (e.name.empty()) {
                out << "nullptr, " << e.id;
            } else {
                writeWide(out, ascii(e.name));
                out << ", 0";
            }
            out << ", kData" << i << ", kSize" << i << "},\n";
        }
        out << "};\n\n";
    }
    if (!strings.empty()) {
        out << "const platform::ResourceString kStrings[] = {\n";
        for (const auto& [id, text] : strings) {
            out << "    {" << id << ", ";
            writeWide(out, text);
            out << ", " << text.size() << "},\n";
        }
        out << "};\n\n";
    }
    out << "const platform::ResourceTable kTable = {";
    if (module.empty()) {
        out << "nullptr";
    } else {
        std::u32string wideModule;
        if (!decodeUtf8(module, wideModule)) {
            fail("", "--module is not valid UTF-8");
        }
        writeWide(out, wideModule);
    }
    out << ", " << (entries.empty() ? "nullptr" : "kItems") << ", " << entries.size() << ", "
        << (strings.empty() ? "nullptr" : "kStrings") << ", " << strings.size() << "};\n\n";
    out << "const platform::ResourceTableRegistrar kRegistrar(&kTable);\n\n} // namespace\n";

    // Write only when changed, so that an unchanged table does not rebuild the program.
    const std::string text = out.str();
    std::ifstream old(output, std::ios::binary);
    std::ostringstream oldText;
    if (old) {
        oldText << old.rdbuf();
    }
    if (!old || oldText.str() != text) {
        std::ofstream o(output, std::ios::binary | std::ios::trunc);
        o << text;
        if (!o) {
            fail("", "cannot write " + output);
        }
    }
    if (!depfile.empty()) {
        std::ofstream d(depfile, std::ios::trunc);
        d << escapeDep(output) << ":";
        for (const std::string& p : inputs) {
            d << " \\\n  " << escapeDep(p);
        }
        d << "\n";
        if (!d) {
            fail("", "cannot write " + depfile);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const Failure& f) {
        std::cerr << "kivo-rc: " << f.message << "\n";
        return 1;
    }
}
