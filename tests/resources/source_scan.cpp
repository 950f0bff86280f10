/*
 * Scans C++ sources as plain text for the resource ids they load and lists the expressions it
 * cannot settle. The constructor reads the files and keeps two blanked copies of each, equal in
 * length to the source, so that a position in one is valid in the other. run then works through a
 * list of loaders: the id argument of each call is resolved to numbers, to parameters of the
 * function around it, or to an unsettled expression. A parameter turns that function into a loader
 * whose own callers are scanned next, until no new loader turns up. uses and unsettled select from
 * what run has collected, so run has to come first.
 */
#include "source_scan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>

namespace resscan {

namespace fs = std::filesystem;

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::String:
        return "string";
    case Kind::Bitmap:
        return "bitmap";
    case Kind::Png:
        return "PNG";
    case Kind::Dialog:
        return "dialog";
    case Kind::RcData:
        return "RCDATA";
    case Kind::DatabaseFiles:
        return "DATABASEFILES";
    }
    // Reached for a value outside the enumeration, so a report still gets some text.
    return "?";
}

// Orders loaders for the sets that run keeps. fewestArguments takes no part, so two loaders that
// differ in nothing else count as one and the first to be inserted stays.
bool Loader::operator<(const Loader& o) const {
    return std::tie(name, arguments, idArgument, kind, kindArgument, typeArgument) <
           std::tie(o.name, o.arguments, o.idArgument, o.kind, o.kindArgument, o.typeArgument);
}

// A function or lambda with a body, as an extent in the file's text. Extents nest: a lambda's lies
// inside that of the function that holds it.
struct Scan::Function {
    std::string name; // empty for a lambda that is not assigned to a name
    size_t begin = 0; // the header's start: a constructor's initialisers belong to it
    size_t end = 0;   // its closing brace
    // One entry for each parameter, empty when it has no name, so an index here is also the
    // position of the argument in a call.
    std::vector<std::string> params;
    // One past the last parameter without a default value: 1 for "(int a, int b = 2)".
    int required = 0;
};

// A source file prepared for searching. Both copies keep the line breaks and the length of the
// source, which lets record and scanSpecials find a place in one and read it in the other.
struct Scan::File {
    std::string path;
    std::string code; // comments, preprocessor lines and the insides of literals blanked
    std::string text; // comments blanked, literals kept
    // The offset at which each line starts, ascending, with 0 first.
    std::vector<size_t> lines;
    // Paths from includes in quotes. Those in angle brackets are left out, since they are not
    // looked up in the tree.
    std::vector<std::string> includes;
    // In the order of their closing braces, so an inner function comes before the one around it.
    std::vector<Function> functions;

    int lineOf(size_t position) const {
        return int(std::upper_bound(lines.begin(), lines.end(), position) - lines.begin());
    }
    // The innermost function whose extent holds the position, or null.
    const Function* functionAt(size_t position) const {
        // Of all extents that hold the position, the one that begins last is the innermost,
        // because extents nest and do not cross.
        const Function* best = nullptr;
        for (const Function& f : functions) {
            if (f.begin <= position && position <= f.end && (!best || f.begin >= best->begin)) {
                best = &f;
            }
        }
        return best;
    }
};

// What an expression may stand for. The three parts can be filled together: a choice between 5 and
// a parameter gives an id and a parameter. The values in params are positions in the parameter
// list of the function around the expression.
struct Scan::Result {
    std::set<int> ids;
    std::set<int> params;
    std::vector<std::string> unsettled;
    void add(const Result& o) {
        ids.insert(o.ids.begin(), o.ids.end());
        params.insert(o.params.begin(), o.params.end());
        unsettled.insert(unsettled.end(), o.unsettled.begin(), o.unsettled.end());
    }
};

namespace {

bool identChar(char c) {
    // The cast matters for bytes above 127, as in UTF-8 text: isalnum is undefined for a negative
    // char.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    size_t b = s.find_last_not_of(" \t\r\n");
    // Text of nothing but blanks has no first character to start from and gives an empty string.
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// One line of text, blanks collapsed: how an expression is named in reports.
std::string squeeze(const std::string& s) {
    std::string out;
    for (char c : trim(s)) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!out.empty() && out.back() != ' ') {
                out += ' ';
            }
        } else {
            out += c;
        }
    }
    return out;
}

// Comments, preprocessor lines and literals: code has them blanked (a literal keeps its quotes), text
// keeps the literals. Line breaks stay where they were.
void strip(const std::string& src, std::string& code, std::string& text, std::vector<std::string>& includes) {
    // Both copies start as the whole source and are overwritten in place with blanks, so no offset
    // ever shifts.
    code = src;
    text = src;
    size_t i = 0;
    // True while only blanks have been seen on the line, so an indented # still starts a directive
    // and one further along does not.
    bool lineStart = true;
    // Blanks the range in code, and in text too when inText is set. Line breaks are spared so that
    // line numbers stay right, and a range past the end of the source is cut short.
    auto blank = [&](size_t from, size_t to, bool inText) {
        for (size_t k = from; k < to && k < src.size(); ++k) {
            if (src[k] != '\n') {
                code[k] = ' ';
                if (inText) {
                    text[k] = ' ';
                }
            }
        }
    };
    while (i < src.size()) {
        char c = src[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
            continue;
        }
        if (lineStart && c == '#') {
            size_t end = i;
            // A directive goes on after a line break that follows a backslash, so a macro of
            // several lines is removed as a whole.
            while (end < src.size() && (src[end] != '\n' || (end > 0 && src[end - 1] == '\\'))) {
                ++end;
            }
            const std::string line = src.substr(i, end - i);
            size_t q = line.find('"');
            if (line.find("include") != std::string::npos && q != std::string::npos) {
                size_t r = line.find('"', q + 1);
                if (r != std::string::npos) {
                    includes.push_back(line.substr(q + 1, r - q - 1));
                }
            }
            // Macro bodies go as well, so a constant given by #define has no definition that
            // resolveName could find.
            blank(i, end, true);
            i = end;
            continue;
        }
        if (!std::isspace(static_cast<unsigned char>(c))) {
            lineStart = false;
        }
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            size_t end = src.find('\n', i);
            end = end == std::string::npos ? src.size() : end;
            blank(i, end, true);
            i = end;
        } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
            size_t end = src.find("*/", i + 2);
            end = end == std::string::npos ? src.size() : end + 2;
            blank(i, end, true);
            i = end;
        } else if (c == 'R' && i + 1 < src.size() && src[i + 1] == '"' &&
                   (i == 0 || !identChar(src[i - 1]) || src[i - 1] == 'L' || src[i - 1] == '8' ||
                    src[i - 1] == 'u' || src[i - 1] == 'U')) {
            // A raw literal ends at its own delimiter, not at the next quote: R"x(a"b)x" runs to
            // the closing )x". Taken for an ordinary string, it would end at the inner quote and
            // the rest would be read as code.
            size_t open = src.find('(', i + 2);
            if (open == std::string::npos) {
                break;
            }
            const std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
            size_t end = src.find(close, open);
            end = end == std::string::npos ? src.size() : end + close.size();
            blank(i + 2, end - 1, false);
            i = end;
        } else if (c == '"' || c == '\'') {
            size_t k = i + 1;
            while (k < src.size() && src[k] != c && src[k] != '\n') {
                // An escaped character is stepped over with its backslash, so an escaped quote
                // does not end the literal.
                k += src[k] == '\\' ? 2 : 1;
            }
            // The quotes stay in code, which is how record can tell that a type argument is a
            // literal.
            blank(i + 1, k, false);
            i = k + 1;
        } else {
            ++i;
        }
    }
}

// The position of the bracket that closes the one at open (code has no literals), or npos.
size_t matching(const std::string& code, size_t open) {
    // open must be the position of an opening bracket. Only brackets of that one kind are counted,
    // and other kinds in between are passed over.
    const char o = code[open];
    const char c = o == '(' ? ')' : o == '[' ? ']' : '}';
    int depth = 0;
    for (size_t k = open; k < code.size(); ++k) {
        if (code[k] == o) {
            ++depth;
        } else if (code[k] == c && --depth == 0) {
            return k;
        }
    }
    return std::string::npos;
}

// Top-level pieces of a list, split at commas outside brackets (and angle brackets when asked).
std::vector<std::string> splitTop(const std::string& s, bool angles = false) {
    std::vector<std::string> out;
    // Pieces come back untrimmed: "f(a, b), c" gives "f(a, b)" and " c". Angle brackets are
    // counted for parameter lists, where "std::map<int, int> m" is one piece. In arguments a < may
    // be a comparison and would upset the depth.
    int depth = 0;
    size_t from = 0;
    for (size_t k = 0; k < s.size(); ++k) {
        char c = s[k];
        if (c == '(' || c == '[' || c == '{' || (angles && c == '<')) {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}' || (angles && c == '>')) {
            --depth;
        } else if (c == ',' && depth == 0) {
            out.push_back(s.substr(from, k - from));
            from = k + 1;
        }
    }
    // A blank list has no pieces, so "()" counts as no arguments. After a comma the rest is kept
    // even when it is empty.
    if (!trim(s.substr(from)).empty() || !out.empty()) {
        out.push_back(s.substr(from));
    }
    return out;
}

// Words that stand before a parenthesis and a block without naming a function, as in "if (x) {".
const std::set<std::string> kKeywords = {
    "if",       "for",     "while",   "switch",        "catch",    "return", "sizeof",
    "decltype", "alignof", "alignas", "static_assert", "noexcept", "defined"};
// Words that may come right before a call. Another word there is taken for a return type, which
// makes the text a declaration.
const std::set<std::string> kCallWords = {"return",    "new", "else", "case", "throw",
                                          "co_return", "and", "or",   "not",  "do"};

// The identifier that ends just before position (skipping blanks), and where it starts.
std::string wordBefore(const std::string& code, size_t position, size_t& start) {
    // Without an identifier there, the result is empty and start is the position just after the
    // last character that is not blank. Callers use start to go on looking further left.
    size_t k = position;
    while (k > 0 && std::isspace(static_cast<unsigned char>(code[k - 1]))) {
        --k;
    }
    size_t e = k;
    while (k > 0 && identChar(code[k - 1])) {
        --k;
    }
    start = k;
    return code.substr(k, e - k);
}

// Reads a function out of the text before its body's brace; false when the block is no function.
bool parseFunction(const std::string& header, size_t headerStart, Scan::Function& f) {
    // A constructor's initialisers: the function is what comes before the top-level ':'.
    std::string h = header;
    // "Page::Page(int id) : Base(id), m_n(1)" is cut to "Page::Page(int id)". Left whole, its last
    // group of parentheses would be taken for the parameters and m_n for the name.
    int depth = 0;
    for (size_t k = 0; k < h.size(); ++k) {
        char c = h[k];
        if (c == '(' || c == '[' || c == '{' || c == '<') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}' || c == '>') {
            --depth;
        } else if (c == ':' && depth == 0) {
            // Both colons of a "::" are passed over, so a qualified name is not cut in two.
            if ((k + 1 < h.size() && h[k + 1] == ':') || (k > 0 && h[k - 1] == ':')) {
                continue;
            }
            if (trim(h.substr(0, k)).empty() || trim(h.substr(0, k)).back() != ')') {
                continue; // "public:", a label, a base list
            }
            h = h.substr(0, k);
            break;
        }
    }
    std::string t = trim(h);
    // Trailing qualifiers and a trailing return type.
    for (bool again = true; again;) {
        // Qualifiers and return types can be mixed in different orders, so the end is trimmed
        // again until a round changes nothing.
        again = false;
        for (const char* q : {"const", "override", "noexcept", "final", "mutable", "volatile"}) {
            const std::string w(q);
            // The character before the word is checked too, so a name that merely ends in "const"
            // or "final" is not cut.
            if (t.size() > w.size() && t.compare(t.size() - w.size(), w.size(), w) == 0 &&
                !identChar(t[t.size() - w.size() - 1])) {
                t = trim(t.substr(0, t.size() - w.size()));
                again = true;
            }
        }
        // The arrow counts as a trailing return type when a parenthesis closes before it and none
        // closes after it. An arrow inside the parameter list, as in a default value, stays.
        size_t arrow = t.rfind("->");
        if (arrow != std::string::npos && arrow > 0 && t.find(')', arrow) == std::string::npos &&
            t.rfind(')', arrow) != std::string::npos) {
            t = trim(t.substr(0, arrow));
            again = true;
        }
    }
    // Namespaces, types, enumerations, initialiser lists and "else" blocks end here, as their text
    // does not end in a parenthesis.
    if (t.empty() || t.back() != ')') {
        return false;
    }
    // The parenthesis that opens the last group.
    int d = 0;
    // The search runs backwards from the last parenthesis to its partner, so "f(int (*g)(int))"
    // yields the group that belongs to f.
    size_t open = std::string::npos;
    for (size_t k = t.size(); k-- > 0;) {
        if (t[k] == ')') {
            ++d;
        } else if (t[k] == '(' && --d == 0) {
            open = k;
            break;
        }
    }
    // A for loop also ends here: its header has been cut at its last semicolon, and what is left,
    // such as "++i)", has no opening parenthesis.
    if (open == std::string::npos || open == 0) {
        return false;
    }
    size_t nameStart = 0;
    std::string name = wordBefore(t, open, nameStart);
    size_t before = nameStart;
    while (before > 0 && std::isspace(static_cast<unsigned char>(t[before - 1]))) {
        --before;
    }
    if (name.empty()) {
        if (before == 0 || t[open - 1] != ']') {
            return false; // "operator()" and the like: not a loader
        }
        // A lambda: named by the variable it is assigned to, if any.
        size_t bracket = t.rfind('[', open);
        // "auto run = [&](int a)" is named run, and calls to run can then be followed. With
        // something between the = and the bracket, as when the lambda is an argument of a call,
        // the name stays empty.
        size_t eq = bracket == std::string::npos ? std::string::npos : t.rfind('=', bracket);
        if (eq != std::string::npos && trim(t.substr(eq + 1, bracket - eq - 1)).empty()) {
            size_t s0 = 0;
            name = wordBefore(t, eq, s0);
        }
    } else if (kKeywords.count(name)) {
        return false;
    }
    f.name = name;
    f.begin = headerStart;
    const std::string params = t.substr(open + 1, t.size() - open - 2);
    for (const std::string& p0 : splitTop(params, true)) {
        std::string p = trim(p0);
        // Looks for the = of a default value outside brackets, so that "int n = 5" is read as "int
        // n".
        size_t eq = std::string::npos;
        int pd = 0;
        for (size_t k = 0; k < p.size(); ++k) {
            char c = p[k];
            if (c == '(' || c == '[' || c == '{' || c == '<') {
                ++pd;
            } else if (c == ')' || c == ']' || c == '}' || c == '>') {
                --pd;
            } else if (c == '=' && pd == 0) {
                eq = k;
                break;
            }
        }
        const bool optional = eq != std::string::npos;
        if (optional) {
            p = trim(p.substr(0, eq));
        }
        if (p.empty() || p == "void") {
            continue;
        }
        // Drops the bounds of an array parameter: "const int ids[6]" is named ids.
        if (p.back() == ']') {
            p = trim(p.substr(0, p.rfind('[')));
        }
        size_t s0 = 0;
        std::string pname = wordBefore(p, p.size(), s0);
        f.params.push_back(s0 == 0 ? std::string() : pname); // a lone type has no name
        if (!optional) {
            // The parameter was appended just above, so the size is its position counted from 1.
            f.required = int(f.params.size());
        }
    }
    return true;
}

// Finds the functions in one pass over the blanked code. The text since the last brace or
// semicolon is the header of the block that opens. In "int f(int a) { if (a) { g(); } }" the first
// block parses as f, the second is refused for its keyword, and f is recorded at the last brace.
void findFunctions(Scan::File& file) {
    struct Frame {
        bool function;
        Scan::Function f;
    };
    // Blocks that are not functions are pushed too. Otherwise their closing braces would be taken
    // for the end of the function around them.
    std::vector<Frame> stack;
    size_t boundary = 0;
    const std::string& code = file.code;
    for (size_t k = 0; k < code.size(); ++k) {
        char c = code[k];
        if (c == '{') {
            Frame frame{false, {}};
            frame.function = parseFunction(code.substr(boundary, k - boundary), boundary, frame.f);
            stack.push_back(frame);
            boundary = k + 1;
        } else if (c == '}') {
            // A closing brace without a partner is ignored instead of popping an empty stack.
            if (!stack.empty()) {
                if (stack.back().function) {
                    stack.back().f.end = k;
                    file.functions.push_back(stack.back().f);
                }
                stack.pop_back();
            }
            boundary = k + 1;
        } else if (c == ';') {
            boundary = k + 1;
        }
    }
}

// "UINT id" or "const wchar_t* text": the parameters of a declaration, not the arguments of a call.
bool declaresParameters(const std::vector<std::string>& args) {
    // In "UINT id" the last word is id, and the word before it is a type, so this is a
    // declaration. A lone word, a number or a nested call has no such pair. One declared parameter
    // is enough for the answer.
    for (const std::string& a0 : args) {
        const std::string a = trim(a0);
        size_t s0 = 0;
        const std::string last = wordBefore(a, a.size(), s0);
        if (last.empty() || s0 == 0) {
            continue;
        }
        size_t q = s0;
        while (q > 0 && std::isspace(static_cast<unsigned char>(a[q - 1]))) {
            --q;
        }
        if (q > 0 && (identChar(a[q - 1]) || a[q - 1] == '*' || a[q - 1] == '&')) {
            size_t s1 = 0;
            // Steps over the * or & when one separates type and name, so "const wchar_t* text"
            // yields wchar_t.
            const std::string type = wordBefore(a, q - (identChar(a[q - 1]) ? 0 : 1), s1);
            // "new Page" and "sizeof x" also put two words side by side but are arguments.
            if (!type.empty() && !kCallWords.count(type) && type != "sizeof") {
                return true;
            }
        }
    }
    return false;
}

// Reads an integer literal in decimal, hexadecimal or octal, with or without a suffix: "0x10u"
// gives 16. On failure value is left as it was, which resolveField relies on for array lengths.
bool parseInteger(const std::string& s, int& value) {
    std::string t = s;
    while (!t.empty() && (t.back() == 'u' || t.back() == 'U' || t.back() == 'l' || t.back() == 'L')) {
        t.pop_back();
    }
    // stol would accept leading blanks and a sign. Those are refused here, so a difference such as
    // "-1" is not read as one literal.
    if (t.empty() || !std::isdigit(static_cast<unsigned char>(t[0]))) {
        return false;
    }
    try {
        size_t used = 0;
        long v = std::stol(t, &used, 0);
        // stol stops at the first character it cannot use, so "12 + 3" would come out as 12
        // without this check.
        if (used != t.size()) {
            return false;
        }
        value = int(v);
        return true;
    } catch (...) {
        // A number too large for stol throws and counts as no integer.
        return false;
    }
}

// Accepts an identifier with or without qualifiers, such as "Kind::Png". A single colon, a dot or
// an arrow makes it an expression.
bool isName(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) {
        return false;
    }
    for (size_t k = 0; k < s.size(); ++k) {
        if (!identChar(s[k]) && !(s[k] == ':' && k + 1 < s.size() && s[k + 1] == ':') &&
            !(s[k] == ':' && k > 0 && s[k - 1] == ':')) {
            return false;
        }
    }
    return true;
}

// Definitions are searched by their bare name, so "ns::kIcon" is looked up as kIcon.
std::string lastComponent(const std::string& s) {
    size_t k = s.rfind("::");
    return k == std::string::npos ? s : s.substr(k + 2);
}

} // namespace

Scan::Scan(const std::string& root, const std::vector<std::string>& folders) : _root(root) {
    for (const std::string& folder : folders) {
        const fs::path base = fs::path(root) / folder;
        if (!fs::exists(base)) {
            continue;
        }
        std::vector<fs::path> paths;
        for (const auto& entry : fs::recursive_directory_iterator(base)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) {
                paths.push_back(entry.path());
            }
        }
        // The order in which a directory is read is not specified. Sorting keeps the order of the
        // results the same from one run to the next.
        std::sort(paths.begin(), paths.end());
        for (const fs::path& p : paths) {
            auto file = std::make_unique<File>();
            // Paths are relative to the root and use forward slashes on each platform. The
            // prefixes given to uses and unsettled are compared with this form.
            file->path = fs::relative(p, root).generic_string();
            // Read in binary mode, so the offsets are those of the bytes on disk.
            std::ifstream in(p, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            const std::string src = s.str();
            strip(src, file->code, file->text, file->includes);
            file->lines.push_back(0);
            for (size_t k = 0; k < src.size(); ++k) {
                if (src[k] == '\n') {
                    file->lines.push_back(k + 1);
                }
            }
            findFunctions(*file);
            // The plain pointer stays valid after the move below: ownership passes to _files while
            // the File itself stays where it is.
            _byPath[file->path] = file.get();
            _files.push_back(std::move(file));
        }
    }
}

// Defined here because destroying the owned files needs the full File type, which is completed in
// this source.
Scan::~Scan() = default;

size_t Scan::fileCount() const {
    return _files.size();
}

// An included header by its include path, searched below every folder of the tree that holds it.
const Scan::File* Scan::include(const std::string& path) const {
    // The path has to match at a folder boundary: "menu/Model.h" finds "app/menu/Model.h", but
    // "Model.h" does not find "app/MenuModel.h". The first match wins, and a header outside the
    // tree gives null.
    for (const auto& entry : _byPath) {
        const std::string& p = entry.first;
        if (p.size() >= path.size() && p.compare(p.size() - path.size(), path.size(), path) == 0 &&
            (p.size() == path.size() || p[p.size() - path.size() - 1] == '/')) {
            return entry.second;
        }
    }
    return nullptr;
}

// The file, its header or source of the same name, and the headers they include (three levels deep).
std::vector<const Scan::File*> Scan::neighbours(const File& file) const {
    // The file itself comes first. The list bounds where resolveName and resolveField look, so an
    // unrelated file with a constant of the same name does not add its values.
    std::vector<const File*> out{&file};
    const std::string stem = file.path.substr(0, file.path.rfind('.'));
    for (const char* ext : {".h", ".cpp"}) {
        auto it = _byPath.find(stem + ext);
        if (it != _byPath.end() && it->second != &file) {
            out.push_back(it->second);
        }
    }
    // Each round reads the includes of just the files that the round before added. The first round
    // covers the file and its partner of the same name.
    for (size_t level = 0, from = 0; level < 3; ++level) {
        const size_t to = out.size();
        for (size_t k = from; k < to; ++k) {
            for (const std::string& inc : out[k]->includes) {
                const File* f = include(inc);
                // A file already in the list is not added again, which also stops headers that
                // include one another.
                if (f && std::find(out.begin(), out.end(), f) == out.end()) {
                    out.push_back(f);
                }
            }
        }
        from = to;
    }
    return out;
}

// Settles an expression by peeling it: wrappers first, then a choice, a number, a sum, a field, a
// name and an array element, each tried when those before it do not fit. position tells whose
// parameters and local values the names in the expression refer to.
Scan::Result Scan::resolve(const std::string& expression, const File& file, size_t position,
                           int depth) const {
    Result r;
    std::string e = trim(expression);
    // Ends definitions that lead back to themselves, such as "id = id + 1". The expression is
    // reported as unsettled, so the cut does not hide it.
    if (depth > 8) {
        r.unsettled.push_back(squeeze(e));
        return r;
    }
    for (bool again = true; again && !e.empty();) {
        again = false;
        // The first parenthesis has to close at the very end. "(a) + (b)" also starts and ends
        // with one but must stay whole.
        if (e.front() == '(' && matching(e, 0) == e.size() - 1) {
            e = trim(e.substr(1, e.size() - 2));
            again = true;
            continue;
        }
        // Casts and the resource-name macros.
        for (const char* wrap : {"MAKEINTRESOURCEW", "MAKEINTRESOURCE", "UINT", "WORD", "DWORD", "int",
                                 "LONG", "uint32_t", "int32_t", "uint16_t"}) {
            const std::string w(wrap);
            // The loop peels "MAKEINTRESOURCEW(UINT(5))" in two rounds. As the parenthesis must
            // directly follow the word, "int32_t(x)" is not mistaken for "int", and as it must
            // close at the end, "int(a) + 1" is left for the sum below.
            if (e.compare(0, w.size(), w) == 0) {
                size_t open = e.find_first_not_of(' ', w.size());
                if (open != std::string::npos && e[open] == '(' && matching(e, open) == e.size() - 1) {
                    e = trim(e.substr(open + 1, e.size() - open - 2));
                    again = true;
                    break;
                }
            }
        }
        if (again) {
            continue;
        }
        if (e.compare(0, 11, "static_cast") == 0) {
            size_t open = e.find('(');
            if (open != std::string::npos && matching(e, open) == e.size() - 1) {
                e = trim(e.substr(open + 1, e.size() - open - 2));
                again = true;
                continue;
            }
        }
        if (e.front() == '(') {
            size_t close = matching(e, 0);
            const std::string inside = close == std::string::npos ? "" : trim(e.substr(1, close - 1));
            if (!inside.empty() && isName(inside) && close + 1 < e.size()) {
                e = trim(e.substr(close + 1)); // a C cast
                again = true;
                continue;
            }
        }
        if (e.compare(0, 6, "this->") == 0) {
            e = trim(e.substr(6));
            again = true;
        }
    }
    // A choice: the ids of both branches.
    int d = 0;
    for (size_t k = 0; k < e.size(); ++k) {
        char c = e[k];
        if (c == '(' || c == '[' || c == '{') {
            ++d;
        } else if (c == ')' || c == ']' || c == '}') {
            --d;
        } else if (c == '?' && d == 0) {
            // The condition is dropped, as either branch may be taken at run time.
            int d2 = 0, nested = 0;
            for (size_t m = k + 1; m < e.size(); ++m) {
                char c2 = e[m];
                if (c2 == '(' || c2 == '[' || c2 == '{') {
                    ++d2;
                } else if (c2 == ')' || c2 == ']' || c2 == '}') {
                    --d2;
                } else if (c2 == '?' && d2 == 0) {
                    ++nested;
                } else if (c2 == ':' && d2 == 0 && (m + 1 >= e.size() || e[m + 1] != ':') &&
                           e[m - 1] != ':') {
                    // The colon of an inner choice is passed over. In "a ? b ? 1 : 2 : 3" the
                    // first colon belongs to the inner question mark, the second splits the
                    // expression, and the ids are 1, 2 and 3.
                    if (nested-- > 0) {
                        continue;
                    }
                    r.add(resolve(e.substr(k + 1, m - k - 1), file, position, depth + 1));
                    r.add(resolve(e.substr(m + 1), file, position, depth + 1));
                    return r;
                }
            }
        }
    }
    int value = 0;
    if (parseInteger(e, value)) {
        r.ids.insert(value);
        return r;
    }
    // A sum or difference of settled ids ("kFirstFrame + 1").
    d = 0;
    // Runs from the right, so the split keeps the usual grouping from the left: "10 - 2 + 1"
    // becomes (10 - 2) + 1 = 9, where a split at the minus would give 7. The first character is
    // left out, since a sign there has no left side.
    for (size_t k = e.size(); k-- > 1;) {
        char c = e[k];
        if (c == ')' || c == ']' || c == '}') {
            ++d;
        } else if (c == '(' || c == '[' || c == '{') {
            --d;
        } else if ((c == '+' || c == '-') && d == 0 && e[k - 1] != c && e[k - 1] != '-' && e[k + 1] != '>') {
            Result a = resolve(e.substr(0, k), file, position, depth + 1);
            Result b = resolve(e.substr(k + 1), file, position, depth + 1);
            // Both sides must be fully settled. Otherwise the results are dropped and the steps
            // below see the whole expression, which puts "kFirst + n" into the report and not just
            // n.
            if (a.params.empty() && b.params.empty() && a.unsettled.empty() && b.unsettled.empty() &&
                !a.ids.empty() && !b.ids.empty()) {
                // Each side may have several ids, so every pair counts: 1 or 2 plus 10 gives 11
                // and 12.
                for (int x : a.ids) {
                    for (int y : b.ids) {
                        r.ids.insert(c == '+' ? x + y : x - y);
                    }
                }
                return r;
            }
            break;
        }
    }
    // A field of a row of a table: the field's column of every table of that row type, and every value
    // assigned to the field.
    {
        // Ends up at the last dot or arrow outside brackets, so "page->rows[i].icon" is looked up
        // by icon.
        size_t dot = std::string::npos;
        int dd = 0;
        for (size_t k = 0; k < e.size(); ++k) {
            char c = e[k];
            dd += (c == '(' || c == '[' || c == '{') ? 1 : (c == ')' || c == ']' || c == '}') ? -1 : 0;
            if (dd == 0 && (c == '.' || (c == '>' && k > 0 && e[k - 1] == '-'))) {
                dot = k;
            }
        }
        if (dot != std::string::npos) {
            std::string field = trim(e.substr(dot + 1));
            if (!field.empty() && field.back() == ']') {
                // The index is dropped, so "row.images[2]" stands for all elements of images.
                field = trim(field.substr(0, field.find('[')));
            }
            if (isName(field)) {
                Result f = resolveField(field, file, depth);
                // When no table or assignment mentions the field, the expression falls through and
                // is reported in full, with its object.
                if (!f.ids.empty() || !f.unsettled.empty()) {
                    return f;
                }
            }
        }
    }
    if (isName(e)) {
        return resolveName(lastComponent(e), false, file, position, depth);
    }
    // An element of an array: every element it may be.
    if (e.back() == ']') {
        // Only a single index after a plain name is handled. The index itself is not evaluated, so
        // each value the array is given counts.
        size_t open = e.find('[');
        const std::string array = trim(e.substr(0, open));
        if (open != std::string::npos && matching(e, open) == e.size() - 1 && isName(array)) {
            return resolveName(lastComponent(array), true, file, position, depth);
        }
    }
    r.unsettled.push_back(squeeze(e));
    return r;
}

// Finds the values a name may hold. A parameter of the function around it is tried first, since it
// hides a constant of that name outside. element changes nothing in the search, it only adds "[]"
// to the name in a report.
Scan::Result Scan::resolveName(const std::string& name, bool element, const File& file, size_t position,
                               int depth) const {
    Result r;
    const Function* at = file.functionAt(position);
    if (at) {
        for (size_t k = 0; k < at->params.size(); ++k) {
            if (at->params[k] == name) {
                r.params.insert(int(k));
                return r;
            }
        }
    }
    // Definitions and assignments: those inside the function around, when it has any, else those of the
    // file and the headers it reaches.
    struct Definition {
        // The place of a value is kept with it, because the names inside the value have to be
        // looked up from there and not from where the search began.
        const File* file;
        size_t position;
        std::string value;
        bool list;
    };
    // Collects what is assigned to the name or initialises it between from and to. Mentions that
    // give it no value, such as reads and calls, are passed over.
    auto definitions = [&](const File& f, size_t from, size_t to) {
        std::vector<Definition> out;
        const std::string& code = f.code;
        for (size_t k = code.find(name, from); k != std::string::npos && k < to; k = code.find(name, k + 1)) {
            if ((k > 0 && identChar(code[k - 1])) ||
                (k + name.size() < code.size() && identChar(code[k + name.size()]))) {
                continue;
            }
            size_t m = k + name.size();
            while (m < code.size() && code[m] == ' ') {
                ++m;
            }
            // Skips the bounds or the index, so "kIds[] = {1, 2}" and "m_ids[3] = 7" both count as
            // giving values to the array.
            if (m < code.size() && code[m] == '[') {
                size_t close = matching(code, m);
                if (close == std::string::npos) {
                    continue;
                }
                m = close + 1;
                while (m < code.size() && std::isspace(static_cast<unsigned char>(code[m]))) {
                    ++m;
                }
            }
            if (m >= code.size()) {
                continue;
            }
            // A second = would make it a comparison.
            if (code[m] == '=' && (m + 1 >= code.size() || code[m + 1] != '=')) {
                ++m;
                while (m < code.size() && std::isspace(static_cast<unsigned char>(code[m]))) {
                    ++m;
                }
            } else if (code[m] != '{') {
                continue;
            } else {
                size_t s0 = 0;
                const std::string before = wordBefore(code, k, s0);
                // In "struct Row {" the brace opens a body. In "int id{5}" it opens a value.
                if (before == "struct" || before == "class" || before == "enum" || before == "namespace" ||
                    before == "union") {
                    continue;
                }
            }
            if (m < code.size() && code[m] == '{') {
                size_t close = matching(code, m);
                if (close == std::string::npos) {
                    continue;
                }
                out.push_back({&f, m, code.substr(m + 1, close - m - 1), true});
                continue;
            }
            // The value runs to the end of its declarator.
            int dd = 0;
            // In "int a = 1, b = 2;" the value of a ends at the comma. A closing bracket without a
            // partner ends it as well, as for the default value in "void f(int id = 5)".
            size_t end = m;
            for (; end < code.size(); ++end) {
                char c = code[end];
                if (c == '(' || c == '[' || c == '{') {
                    ++dd;
                } else if (c == ')' || c == ']' || c == '}') {
                    if (--dd < 0) {
                        break;
                    }
                } else if ((c == ';' || c == ',') && dd == 0) {
                    break;
                }
            }
            out.push_back({&f, m, code.substr(m, end - m), false});
        }
        return out;
    };
    std::vector<Definition> found;
    // A local value hides the wider search. Without one, assignments in each neighbouring file
    // count, so a member set in several places yields all of those values.
    if (at) {
        found = definitions(file, at->begin, at->end);
    }
    if (found.empty()) {
        for (const File* f : neighbours(file)) {
            std::vector<Definition> more = definitions(*f, 0, std::string::npos);
            found.insert(found.end(), more.begin(), more.end());
        }
    }
    // A name without a value anywhere in reach is reported, not ignored: it may be a macro or come
    // from outside the tree.
    if (found.empty()) {
        r.unsettled.push_back(name + (element ? "[]" : ""));
        return r;
    }
    std::function<void(const std::string&, const Definition&)> take = [&](const std::string& value,
                                                                          const Definition& d) {
        const std::string v = trim(value);
        if (!v.empty() && v.front() == '{') {
            size_t close = matching(v, 0);
            take(v.substr(1, close == std::string::npos ? v.size() - 1 : close - 1), d);
            return;
        }
        if (v.empty()) {
            return;
        }
        // "a = b = 5": the value is the last one of the chain.
        std::string last = v;
        for (int dd = 0, k = 0; k < int(v.size()); ++k) {
            const char c = v[size_t(k)];
            dd += (c == '(' || c == '[' || c == '{') ? 1 : (c == ')' || c == ']' || c == '}') ? -1 : 0;
            if (c == '=' && dd == 0 && (k + 1 >= int(v.size()) || v[size_t(k) + 1] != '=') &&
                (k == 0 || std::string("=!<>").find(v[size_t(k) - 1]) == std::string::npos)) {
                last = v.substr(size_t(k) + 1);
            }
        }
        Result one = resolve(last, *d.file, d.position, depth + 1);
        // A parameter counts only for the function the loader is called in.
        if (!one.params.empty() && (d.file != &file || d.file->functionAt(d.position) != at)) {
            // A parameter is known by its position alone. If a constructor does "m_id = id" and
            // draw loads m_id, position 0 would wrongly point at the first parameter of draw, so
            // the member is reported instead.
            one.params.clear();
            one.unsettled.push_back(name);
        }
        r.add(one);
    };
    for (const Definition& d : found) {
        if (d.list) {
            for (const std::string& item : splitTop(d.value)) {
                take(item, d);
            }
        } else {
            take(d.value, d);
        }
    }
    if (r.ids.empty() && r.params.empty() && r.unsettled.empty()) {
        r.unsettled.push_back(name + (element ? "[]" : "")); // only empty lists: filled elsewhere
    }
    return r;
}

// Finds the values of a field from two sources: its column in tables and appended rows, and direct
// assignments. The type of the object is not known here, so each struct in reach that has a field
// of this name is considered.
Scan::Result Scan::resolveField(const std::string& field, const File& file, int depth) const {
    Result r;
    std::vector<std::string> unsettled;
    for (const File* f : neighbours(file)) {
        const std::string& code = f->code;
        // Row types with the field: its offset among the flattened values of a row.
        for (size_t k = code.find("struct "); k != std::string::npos; k = code.find("struct ", k + 1)) {
            if (k > 0 && identChar(code[k - 1])) {
                continue;
            }
            size_t s0 = 0;
            size_t open = code.find_first_of("{;", k);
            // A semicolon before the brace means a forward declaration or a use of the type, which
            // has no fields to read.
            if (open == std::string::npos || code[open] != '{') {
                continue;
            }
            const std::string type = wordBefore(code, open, s0);
            const size_t close = matching(code, open);
            if (type.empty() || close == std::string::npos) {
                continue;
            }
            std::vector<std::pair<std::string, int>> fields; // name, array length (1 for a plain field)
            std::string body = code.substr(open + 1, close - open - 1);
            for (size_t from = 0, semi; (semi = body.find(';', from)) != std::string::npos; from = semi + 1) {
                std::string decl = trim(body.substr(from, semi - from));
                // A declaration with a parenthesis is taken for a member function and holds no
                // column.
                if (decl.empty() || decl.find('(') != std::string::npos) {
                    continue;
                }
                size_t eq = decl.find('=');
                if (eq != std::string::npos) {
                    decl = trim(decl.substr(0, eq));
                }
                // "int a, b" declares two columns. Their order here has to be that of the values
                // in a row.
                for (const std::string& d0 : splitTop(decl)) {
                    std::string d = trim(d0);
                    int n = 1;
                    if (!d.empty() && d.back() == ']') {
                        // A length given by a named constant is not evaluated and leaves n at 1.
                        parseInteger(trim(d.substr(d.rfind('[') + 1, d.size() - d.rfind('[') - 2)), n);
                        d = trim(d.substr(0, d.rfind('[')));
                    }
                    size_t s1 = 0;
                    fields.push_back({wordBefore(d, d.size(), s1), n});
                }
            }
            if (std::none_of(fields.begin(), fields.end(),
                             [&](const auto& f2) { return f2.first == field; })) {
                continue;
            }
            // The row's values field by field: an array field takes a list of its own or as many values
            // as it holds. Rows whose values do not fit the type are not its rows.
            auto takeRow = [&](const std::string& row, const File& g, size_t at) {
                // The row comes with its braces, which are cut off before the split.
                const std::vector<std::string> values = splitTop(row.substr(1, row.size() - 2));
                size_t expanded = 0;
                for (const auto& f2 : fields) {
                    expanded += size_t(f2.second);
                }
                // For "int id; UINT images[3];" there are 2 fields and 4 expanded values, so both
                // "{5, {7, 8, 9}}" and "{5, 7, 8, 9}" fit. A row of 3 values is refused.
                if (values.size() != fields.size() && values.size() != expanded) {
                    return;
                }
                size_t v = 0;
                for (const auto& f2 : fields) {
                    std::vector<std::string> mine;
                    if (v < values.size() && f2.second > 1 && trim(values[v]).front() == '{') {
                        const std::string list = trim(values[v++]);
                        mine = splitTop(list.substr(1, list.size() - 2));
                    } else {
                        for (int i = 0; i < f2.second && v < values.size(); ++i) {
                            mine.push_back(values[v++]);
                        }
                    }
                    // The values of other fields are consumed before they are skipped, so v stays
                    // in step with the columns.
                    if (f2.first != field) {
                        continue;
                    }
                    for (const std::string& value : mine) {
                        Result one = resolve(value, g, at, depth + 1);
                        one.params.clear();
                        r.add(one);
                    }
                }
            };
            // A table may stand in another file than its type, for instance in a source whose
            // header declares the struct, so all neighbours are searched again.
            for (const File* g : neighbours(file)) {
                const std::string& c2 = g->code;
                // Tables of the type: "Type NAME[] = {{...}, ...}".
                for (size_t m = c2.find(type); m != std::string::npos; m = c2.find(type, m + 1)) {
                    if ((m > 0 && identChar(c2[m - 1])) || identChar(c2[m + type.size()])) {
                        continue;
                    }
                    size_t n1 = c2.find_first_of(";{(", m);
                    // A [ between the type and the brace marks an array. The body of the struct
                    // itself and single objects are passed over here.
                    if (n1 == std::string::npos || c2[n1] != '{' ||
                        c2.substr(m + type.size(), n1 - m - type.size()).find('[') == std::string::npos) {
                        continue;
                    }
                    const size_t end = matching(c2, n1);
                    if (end == std::string::npos) {
                        continue;
                    }
                    for (const std::string& row0 : splitTop(c2.substr(n1 + 1, end - n1 - 1))) {
                        const std::string row = trim(row0);
                        if (!row.empty() && row.front() == '{') {
                            takeRow(row, *g, n1);
                        }
                    }
                }
                // Rows added to a list: "rows.push_back({...})".
                for (size_t m = c2.find("push_back"); m != std::string::npos;
                     m = c2.find("push_back", m + 1)) {
                    size_t open = c2.find_first_not_of(' ', m + 9);
                    if (open == std::string::npos || c2[open] != '(') {
                        continue;
                    }
                    const size_t close = matching(c2, open);
                    const std::string row =
                        close == std::string::npos ? "" : trim(c2.substr(open + 1, close - open - 1));
                    // The argument has to be one braced list. What the container holds is not
                    // checked, so the number of values decides in takeRow whether it is a row of
                    // this type.
                    if (!row.empty() && row.front() == '{' && matching(row, 0) == row.size() - 1) {
                        takeRow(row, *g, open);
                    }
                }
            }
        }
        // Values given to the field: "x.field = v", "x->field[1] = v".
        for (size_t k = code.find(field); k != std::string::npos; k = code.find(field, k + 1)) {
            if ((k > 0 && identChar(code[k - 1])) || identChar(code[k + field.size()])) {
                continue;
            }
            size_t q = k;
            while (q > 0 && code[q - 1] == ' ') {
                --q;
            }
            // A bare name would be the declaration of the field or an unrelated variable, so a dot
            // or an arrow is required.
            if (q == 0 || !(code[q - 1] == '.' || (code[q - 1] == '>' && q >= 2 && code[q - 2] == '-'))) {
                continue;
            }
            size_t m = k + field.size();
            while (m < code.size() && code[m] == ' ') {
                ++m;
            }
            if (m < code.size() && code[m] == '[') {
                m = matching(code, m) + 1;
                while (m < code.size() && code[m] == ' ') {
                    ++m;
                }
            }
            if (m >= code.size() || code[m] != '=' || code[m + 1] == '=') {
                continue;
            }
            size_t end = code.find(';', m);
            std::string value = trim(code.substr(m + 1, end - m - 1));
            // In "a.icon = b.icon = 5" the value assigned is the last one of the chain.
            size_t last = value.rfind(" = ");
            if (last != std::string::npos) {
                value = value.substr(last + 3);
            }
            Result one = resolve(value, *f, m, depth + 1);
            // The parameter belongs to the function that makes the assignment, not to the one that
            // calls the loader, so it is named in the report and not passed on as a position.
            if (!one.params.empty()) {
                one.params.clear();
                one.unsettled.push_back(field + " = " + squeeze(value));
            }
            r.add(one);
        }
    }
    return r;
}

// Turns one call into results: a use for each settled id and kind, a report for what stays open,
// and a new loader in found when the answer lies with the callers. args has to reach as far as the
// loader's id, kind and type arguments.
void Scan::record(const File& file, size_t position, const Loader& loader,
                  const std::vector<std::string>& args, std::vector<Loader>& found) {
    const Function* at = file.functionAt(position);
    // The same call can be met again through a loader that differs only in its argument count. The
    // key holds the place, the id's position and the kind, so such a repeat is dropped.
    const std::string site = file.path + ":" + std::to_string(position) + ":" + loader.name + ":" +
                             std::to_string(loader.idArgument) + ":" + std::to_string(int(loader.kind));
    if (!_seenSites.insert(site).second) {
        return;
    }
    const std::string where = file.path + ":" + std::to_string(file.lineOf(position));
    auto unsettledHere = [&](const std::string& expression) {
        _unsettled.push_back(
            {file.path, file.lineOf(position), at ? at->name : std::string(), expression, loader.name});
    };
    // The kinds the id is loaded as, or the parameter that decides them.
    std::vector<Kind> kinds;
    // -1 means that the kind is known here. Otherwise this is the position of the parameter that
    // carries it.
    int kindParam = -1, typeParam = -1;
    if (loader.kindArgument >= 0) {
        Result k = resolve(args[size_t(loader.kindArgument)], file, position, 0);
        // A choice between 0 and 1 yields both kinds, and each id is then recorded once for each.
        for (int v : k.ids) {
            kinds.push_back(v == 0 ? Kind::Bitmap : Kind::Png);
        }
        if (!k.params.empty()) {
            kindParam = *k.params.begin();
        }
        for (const std::string& u : k.unsettled) {
            unsettledHere("kind " + u);
        }
    } else if (loader.typeArgument >= 0) {
        const std::string t = trim(args[size_t(loader.typeArgument)]);
        if (t.find('"') != std::string::npos) {
            // The literal's text, from the same place in the text that keeps literals.
            const size_t q = file.code.find(t, position);
            // code holds the literal with its inside blanked, so the argument is located there and
            // its wording is read from text at the same offset.
            const std::string literal = q == std::string::npos ? "" : file.text.substr(q, t.size());
            if (literal.find("\"PNG\"") != std::string::npos) {
                kinds.push_back(Kind::Png);
            } else if (literal.find("\"DATABASEFILES\"") != std::string::npos) {
                kinds.push_back(Kind::DatabaseFiles);
            } else {
                unsettledHere("type " + squeeze(literal));
            }
        } else if (t == "RT_BITMAP") {
            kinds.push_back(Kind::Bitmap);
        } else if (t == "RT_DIALOG") {
            kinds.push_back(Kind::Dialog);
        } else if (t == "RT_RCDATA") {
            kinds.push_back(Kind::RcData);
        } else {
            Result k = resolve(t, file, position, 0);
            if (!k.params.empty()) {
                typeParam = *k.params.begin();
            } else {
                unsettledHere("type " + squeeze(t));
            }
        }
    } else {
        kinds.push_back(loader.kind);
    }
    Result id = resolve(args[size_t(loader.idArgument)], file, position, 0);
    for (int v : id.ids) {
        if (v == 0) {
            continue; // no image, no text
        }
        // When the kind is a parameter the list is empty, and nothing is recorded at this call.
        for (Kind k : kinds) {
            _uses.push_back({{k, v, where}, file.path});
        }
    }
    for (const std::string& u : id.unsettled) {
        unsettledHere(u);
    }
    if (!id.params.empty() || kindParam >= 0 || typeParam >= 0) {
        // Callers are found by name, so the trail ends in a lambda without one or outside a
        // function.
        if (!at || at->name.empty()) {
            unsettledHere(squeeze(args[size_t(loader.idArgument)]));
            return;
        }
        for (int p : id.params) {
            // From "void say(UINT id) { loadString(id); }" comes a loader named say with one
            // argument, the id at position 0 and the kind String. Its calls are scanned in a later
            // round of run.
            Loader next;
            next.name = at->name;
            next.arguments = int(at->params.size());
            next.fewestArguments = 0; // defaults are given where it is declared, which is not read
            next.idArgument = p;
            if (kindParam >= 0) {
                next.kindArgument = kindParam;
            } else if (typeParam >= 0) {
                next.typeArgument = typeParam;
            } else if (kinds.size() == 1) {
                next.kind = kinds[0];
            } else {
                // With several kinds, or none, a single loader cannot say what its callers load,
                // so the call is reported.
                unsettledHere(squeeze(args[size_t(loader.idArgument)]));
                continue;
            }
            found.push_back(next);
        }
        // The id is fixed here but its kind is the caller's: each caller settles the kind.
        if (id.params.empty() && !id.ids.empty()) {
            unsettledHere("ids of a kind given by the caller: " + squeeze(args[size_t(loader.idArgument)]));
        }
    }
}

// Finds the calls of one loader in all files and hands them to record. The match is by name and
// number of arguments, without regard to types, and the tests below sort out declarations and
// definitions.
void Scan::scanLoader(const Loader& loader, std::vector<Loader>& found) {
    for (const auto& owned : _files) {
        const File& file = *owned;
        const std::string& code = file.code;
        for (size_t k = code.find(loader.name); k != std::string::npos; k = code.find(loader.name, k + 1)) {
            const size_t end = k + loader.name.size();
            // Requires a whole word, so loadString is not found inside reloadStrings.
            if ((k > 0 && identChar(code[k - 1])) || (end < code.size() && identChar(code[end]))) {
                continue;
            }
            size_t open = end;
            while (open < code.size() && code[open] == ' ') {
                ++open;
            }
            if (open >= code.size() || code[open] != '(') {
                continue;
            }
            // A declaration or definition has a type before the (qualified) name; a constructor's
            // definition is qualified by its own name.
            size_t p = k;
            bool constructor = false;
            // Steps back over the qualifiers, so that for "a::b::load(" the text before a is
            // examined.
            while (p >= 2 && code[p - 1] == ':' && code[p - 2] == ':') {
                size_t s0 = 0;
                constructor = wordBefore(code, p - 2, s0) == loader.name || constructor;
                p = s0;
            }
            if (constructor) {
                continue;
            }
            size_t s0 = 0;
            const std::string before = wordBefore(code, p, s0);
            size_t q = p;
            while (q > 0 && std::isspace(static_cast<unsigned char>(code[q - 1]))) {
                --q;
            }
            const char prev = q > 0 ? code[q - 1] : ';';
            // "int load(" is a declaration, while "return load(" and "else load(" are calls.
            if (!before.empty() && !kCallWords.count(before)) {
                continue;
            }
            const bool member = prev == '.' || (prev == '>' && q >= 2 && code[q - 2] == '-');
            if (before.empty() && !member && (prev == '*' || prev == '&' || prev == '~' || prev == '>')) {
                // After a * or & the word before it decides: "char* load(" has a type there and is
                // a declaration, while "= *load(" and "ok && load(" have none and are calls. A
                // closing angle bracket ends a return type such as "std::vector<int>", unless it
                // is part of an arrow.
                size_t s1 = 0;
                const std::string type = wordBefore(code, q - 1, s1);
                if (prev == '~' || prev == '>' || (!type.empty() && !kCallWords.count(type))) {
                    continue;
                }
            }
            const size_t close = matching(code, open);
            if (close == std::string::npos) {
                continue;
            }
            std::vector<std::string> args = splitTop(code.substr(open + 1, close - open - 1));
            // Without a lower bound the number of arguments must match exactly. Loaders derived in
            // record have a lower bound of 0, so a call that leaves out default arguments still
            // matches.
            const int fewest = loader.fewestArguments >= 0 ? loader.fewestArguments : loader.arguments;
            if ((loader.arguments >= 0 &&
                 (int(args.size()) > loader.arguments || int(args.size()) < fewest)) ||
                int(args.size()) <= loader.idArgument || declaresParameters(args)) {
                continue;
            }
            // The declared loaders are trusted: what they do inside is not followed.
            const Function* at = file.functionAt(k);
            bool trusted = false;
            // This covers declared loaders with a kind or type argument, matched by name and
            // parameter count. The bodies of the other declared loaders are still searched.
            for (const Loader& l : _declared) {
                if (at && l.name == at->name && l.arguments == int(at->params.size()) &&
                    l.name != loader.name && (l.kindArgument >= 0 || l.typeArgument >= 0)) {
                    trusted = true;
                }
            }
            if (trusted) {
                continue;
            }
            record(file, k, loader, args, found);
        }
    }
}

// "res:%d" names of PNG images, "res:<id>" names, and the dialog templates of the class library (IDD).
void Scan::scanSpecials() {
    // Receives the functions that record turns into loaders. They are moved to _fromSpecials after
    // each call, so none is handed over twice.
    std::vector<Loader> ignored;
    Loader named;
    // No function has this name. It marks the call in reports and in the key that record builds.
    named.name = "res:%d";
    named.kind = Kind::Png;
    for (const auto& owned : _files) {
        const File& file = *owned;
        // Searched in text, because code has the insides of literals blanked.
        for (size_t k = file.text.find("res:"); k != std::string::npos; k = file.text.find("res:", k + 1)) {
            if (k == 0 || file.text[k - 1] != '"') {
                continue;
            }
            size_t close = file.text.find('"', k);
            const std::string literal = file.text.substr(k, close - k);
            int value = 0;
            if (literal == "res:%d") {
                // The next argument of the call.
                size_t m = close + 1;
                while (m < file.code.size() && std::isspace(static_cast<unsigned char>(file.code[m]))) {
                    ++m;
                }
                // From here on code is read at the same offset, where commas and brackets inside
                // literals cannot end the argument early.
                if (m < file.code.size() && file.code[m] == ',') {
                    // The argument runs to the next comma or the call's closing parenthesis.
                    const std::string rest = file.code.substr(m + 1);
                    int d = 0;
                    size_t end = 0;
                    for (; end < rest.size(); ++end) {
                        if (rest[end] == '(' || rest[end] == '[' || rest[end] == '{') {
                            ++d;
                        } else if (rest[end] == ')' || rest[end] == ']' || rest[end] == '}') {
                            // The closing parenthesis of the call itself takes the depth below
                            // zero. Those of nested calls only bring it back to zero.
                            if (--d < 0) {
                                break;
                            }
                        } else if (rest[end] == ',' && d == 0) {
                            break;
                        }
                    }
                    // The list holds just the id, so a parameter in it makes the function around
                    // it a PNG loader like any other.
                    record(file, k, named, {rest.substr(0, end)}, ignored);
                    for (const Loader& l : ignored) {
                        _fromSpecials.push_back(l);
                    }
                    ignored.clear();
                }
            } else if (literal.size() > 4 && parseInteger(literal.substr(4), value)) {
                _uses.push_back(
                    {{Kind::Png, value, file.path + ":" + std::to_string(file.lineOf(k))}, file.path});
            }
        }
        for (size_t k = file.code.find("IDD"); k != std::string::npos; k = file.code.find("IDD", k + 1)) {
            if ((k > 0 && identChar(file.code[k - 1])) || identChar(file.code[k + 3])) {
                continue;
            }
            size_t m = file.code.find_first_not_of(' ', k + 3);
            int value = 0;
            if (m != std::string::npos && file.code[m] == '=') {
                // The value ends at a comma, a semicolon or a closing brace, which covers both
                // "enum { IDD = 5 };" and a constant. Only a number written out is taken.
                size_t e = file.code.find_first_of(",;}", m);
                if (parseInteger(trim(file.code.substr(m + 1, e - m - 1)), value)) {
                    _uses.push_back(
                        {{Kind::Dialog, value, file.path + ":" + std::to_string(file.lineOf(k))}, file.path});
                }
            }
        }
    }
}

// Follows ids from the given loaders out to the callers. Each loader is scanned over all files
// once, and the functions it reveals join the list, so the order of the work does not affect what
// is found.
void Scan::run(const std::vector<Loader>& loaders) {
    std::vector<Loader> work(loaders.begin(), loaders.end());
    _loaders.insert(loaders.begin(), loaders.end());
    _declared.insert(loaders.begin(), loaders.end());
    // Has to come before the loop, since the loaders it leaves in _fromSpecials are part of the
    // starting list.
    scanSpecials();
    work.insert(work.end(), _fromSpecials.begin(), _fromSpecials.end());
    while (!work.empty()) {
        Loader l = work.back();
        work.pop_back();
        _loaders.insert(l);
        std::vector<Loader> found;
        scanLoader(l, found);
        for (const Loader& f : found) {
            // A loader already seen is not queued again. This ends the loop for functions that
            // call themselves or one another.
            if (!_loaders.count(f)) {
                _loaders.insert(f);
                work.push_back(f);
            }
        }
    }
}

namespace {
// A plain comparison of beginnings, so a folder needs its slash: "app" would also take in
// "apple/x.cpp". An empty list selects nothing.
bool under(const std::string& path, const std::vector<std::string>& prefixes) {
    for (const std::string& p : prefixes) {
        if (path.compare(0, p.size(), p) == 0) {
            return true;
        }
    }
    return false;
}
} // namespace

std::vector<Use> Scan::uses(const std::vector<std::string>& prefixes) const {
    std::vector<Use> out;
    // The path is stored beside each use because the use itself only carries the place as text.
    // One id appears once for each place that loads it.
    for (const auto& u : _uses) {
        if (under(u.second, prefixes)) {
            out.push_back(u.first);
        }
    }
    return out;
}

std::vector<Unsettled> Scan::unsettled(const std::vector<std::string>& prefixes) const {
    std::vector<Unsettled> out;
    // Reports keep the order in which run met them, and one call can give several.
    for (const Unsettled& u : _unsettled) {
        if (under(u.file, prefixes)) {
            out.push_back(u);
        }
    }
    return out;
}

} // namespace resscan
