// kivo-rc: compiles a program's resource folder into a C++ source that registers its table at start.
//
//   kivo-rc [--folder DIR --index FILE]... --output OUT.cpp [--module NAME] [--depfile FILE]
//           [--file TYPE ID PATH]...
//
// An index lists "TYPE ID FILE" lines and "STRINGTABLE FILE" lines (resources/README.md); --file adds
// an entry whose file another build step makes. Paths in an index are relative to the folder given
// before it. Several indexes make one table, so a type and id pair (or a string id) given by two of
// them fails as it does within one.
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

#include "rc.h"

namespace rc {

// An unopenable file ends the run through fail(); an empty where leaves just the message, which
// names the path itself.
std::string readFile(const std::string& path, const std::string& where) {
    // Binary mode keeps the bytes unchanged, so resource data is not altered and a CR from a CRLF
    // file stays in the text. The line parsers therefore count '\r' as a blank.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail(where, "cannot read " + path);
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string joinPath(const std::string& folder, const std::string& path) {
    // An absolute path, or any path when no folder was given, is used as written. Otherwise "res"
    // and "res/" both turn "a.png" into "res/a.png".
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
            // This is reached only where a token would start, so "a #b" ends after "a", while
            // "a#b" is one token.
            break;
        } else if (c == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                fail(where, "unterminated quote");
            }
            // The quotes are dropped and no escapes are known inside them. An empty pair still
            // counts as a token, so the callers' size checks see it.
            out.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            // An unquoted token runs to the next blank; a quote or '#' inside it is an ordinary
            // character.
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
    // Five digits hold at most 99999, so the sum below cannot overflow. Leading zeros count too:
    // "00010" is 10, but "000010" is refused.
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
    // Written only on success; after a false the caller's value is unchanged.
    value = v;
    return true;
}

// Changes ASCII letters only and ignores the locale, so UTF-8 bytes in a name pass through and the
// result is the same on every machine.
std::string upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = char(c - 'a' + 'A');
        }
    }
    return s;
}

void forEachTokenLine(const std::string& text, const std::string& path,
                      const std::function<void(const std::vector<std::string>&, const std::string&)>& each) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted as well, so the number in a message matches the one
        // an editor shows.
        ++number;
        const std::string where = path + ":" + std::to_string(number);
        std::vector<std::string> t = tokens(line, where);
        if (!t.empty()) {
            each(t, where);
        }
    }
}

// The standard types by their rc names; any other name is a type of its own ("PNG", "DATABASEFILES").
const std::map<std::string, unsigned> kStandardTypes = {
    {"CURSOR", 1},        {"BITMAP", 2},      {"ICON", 3},        {"MENU", 4},    {"DIALOG", 5},
    {"FONTDIR", 7},       {"FONT", 8},        {"ACCELERATOR", 9}, {"RCDATA", 10}, {"MESSAGETABLE", 11},
    {"GROUP_CURSOR", 12}, {"GROUP_ICON", 14}, {"VERSION", 16},
};

// Sets either typeId or type, and either id or name; an empty string marks the numeric form.
// checkUnique relies on this to tell the two apart.
Entry makeEntry(const std::string& type, const std::string& id, const std::string& path,
                const std::string& where) {
    Entry e;
    e.where = where;
    e.path = path;
    unsigned n = 0;
    // Standard names are tried first and without regard to case, so "icon" and "3" both end as
    // typeId 3 and can clash as duplicates.
    auto standard = kStandardTypes.find(upper(type));
    if (standard != kStandardTypes.end()) {
        e.typeId = standard->second;
    } else if (parseNumber(type, n)) {
        // Type 6 is refused because string resources are gathered by id through readStrings, not
        // added as single files.
        if (n == 6) {
            fail(where, "strings go into a STRINGTABLE file");
        }
        e.typeId = n;
    } else {
        e.type = upper(type);
    }
    if (parseNumber(id, n)) {
        // n is reused here, which is fine because parseNumber overwrites it on success and typeId
        // was already taken from it.
        e.id = n;
    } else if (!id.empty() && id.find_first_not_of("0123456789") != std::string::npos) {
        // A name needs at least one character that is not a digit. "70000" is therefore reported
        // as a bad id instead of quietly becoming a name.
        e.name = upper(id);
    } else {
        fail(where, "bad resource id '" + id + "' (0 to 65535, or a name)");
    }
    return e;
}

Options parseArguments(int argc, char** argv) {
    Options options;
    // Stays in force for each later --index until another --folder replaces it; an --index before
    // any --folder gets an empty one.
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](int count) {
            // Checked before argv is read: with argc 3 and "--folder" at i = 2, 2 + 1 >= 3 fails.
            if (i + count >= argc) {
                fail("", a + " needs " + std::to_string(count) + " value(s)");
            }
        };
        if (a == "--folder") {
            value(1);
            folder = argv[++i];
        } else if (a == "--index") {
            value(1);
            options.indexes.push_back({folder, argv[++i]});
        } else if (a == "--output") {
            value(1);
            options.output = argv[++i];
        } else if (a == "--module") {
            value(1);
            options.module = argv[++i];
        } else if (a == "--depfile") {
            value(1);
            options.depfile = argv[++i];
        } else if (a == "--file") {
            value(3);
            // The path is taken as given, without the current folder, since such a file comes from
            // another build step.
            options.extra.push_back(makeEntry(argv[i + 1], argv[i + 2], argv[i + 3], "--file"));
            i += 3;
        } else {
            fail("", "unknown argument " + a);
        }
    }
    if (options.output.empty()) {
        fail("", "--output is required");
    }
    return options;
}

// The index's entries and string tables; every file read goes into inputs (for the depfile).
void readIndex(const Index& index, std::vector<Entry>& entries, std::map<unsigned, std::u32string>& strings,
               std::vector<std::string>& inputs) {
    const std::string indexPath = joinPath(index.folder, index.file);
    // Recorded in inputs so that the depfile can name the index itself, not only the files it
    // lists.
    inputs.push_back(indexPath);
    forEachTokenLine(readFile(indexPath, ""), indexPath,
                     [&](const std::vector<std::string>& t, const std::string& where) {
                         // Must come before the three-token check, as a string table line has two
                         // tokens and no id.
                         if (upper(t[0]) == "STRINGTABLE") {
                             if (t.size() != 2) {
                                 fail(where, "expected: STRINGTABLE FILE");
                             }
                             const std::string path = joinPath(index.folder, t[1]);
                             inputs.push_back(path);
                             // All tables of all indexes fill the same map, which is how an id
                             // repeated across files is found.
                             readStrings(path, strings);
                             // Leaves only the callback; the next line of the index follows.
                             return;
                         }
                         if (t.size() != 3) {
                             fail(where, "expected: TYPE ID FILE");
                         }
                         Entry e = makeEntry(t[0], t[1], joinPath(index.folder, t[2]), where);
                         entries.push_back(e);
                     });
}

void checkUnique(const std::vector<Entry>& entries) {
    std::map<std::string, std::string> seen; // key -> where it was first given
    for (const Entry& e : entries) {
        // '#' marks a numeric part, which keeps number and name forms apart. "ICON 101 a.ico" and
        // "3 101 b.ico" both give "#3 #101" and so clash.
        std::string key = (e.type.empty() ? "#" + std::to_string(e.typeId) : e.type) + " " +
                          (e.name.empty() ? "#" + std::to_string(e.id) : e.name);
        // A failed emplace leaves the stored value alone, so seen[key] below still gives the first
        // place.
        if (!seen.emplace(key, e.where).second) {
            fail(e.where, "resource " + key + " given twice (first at " + seen[key] + ")");
        }
    }
}

} // namespace rc

namespace {

using namespace rc;

int run(int argc, char** argv) {
    const Options options = parseArguments(argc, argv);
    std::vector<Entry> entries;
    std::map<unsigned, std::u32string> strings;
    std::vector<std::string> inputs;
    for (const Index& index : options.indexes) {
        readIndex(index, entries, strings, inputs);
    }
    // Added before the check so that --file entries are compared with those of the indexes; in a
    // clash between the two, the message points at the --file one.
    entries.insert(entries.end(), options.extra.begin(), options.extra.end());
    checkUnique(entries);
    // inputs is passed by reference and may grow here, so writeOutputs has to come after this call
    // to get the full list.
    const std::string text = generateSource(options, entries, strings, inputs);
    writeOutputs(options, text, inputs);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const Failure& f) {
        // Every fail() in the steps below run() lands here; the exit status 1 makes the calling
        // build step stop.
        std::cerr << "kivo-rc: " << f.message << "\n";
        return 1;
    }
}
