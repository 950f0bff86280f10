// The resource compiler's parts: the entries of an index, string tables, and the generated source.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace rc {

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

[[noreturn]] inline void fail(const std::string& where, const std::string& message) {
    throw Failure{where.empty() ? message : where + ": " + message};
}

// An index and the folder its paths are relative to.
struct Index {
    std::string folder, file;
};

// What the command line asks for.
struct Options {
    std::vector<Index> indexes; // in the order given: one table of all their entries
    std::string output, module, depfile;
    std::vector<Entry> extra; // --file entries
};

// Input files, with the message's place for a failure.
std::string readFile(const std::string& path, const std::string& where);
bool parseNumber(const std::string& text, unsigned& value); // 0 to 65535

// Lines of an index or a text resource (main.cpp).
std::vector<std::string> tokens(const std::string& line, const std::string& where);
std::string upper(std::string s);
// Calls each(tokens, where) for every line of the text that has tokens; where is "path:line".
void forEachTokenLine(const std::string& text, const std::string& path,
                      const std::function<void(const std::vector<std::string>&, const std::string&)>& each);

// The compiled text formats (blobs.cpp): ".words", ".version" and ".dialog".
bool endsWith(const std::string& s, const std::string& tail);
std::string wordsBlob(const std::string& text, const Entry& e);
std::string versionBlob(const std::string& text, const Entry& e);
std::string dialogBlob(const std::string& text, const Entry& e);

// UTF-8 and the string tables (strings.cpp).
bool decodeUtf8(const std::string& s, std::u32string& out);
void readStrings(const std::string& path, std::map<unsigned, std::u32string>& strings);

// The generated source and the depfile (output.cpp). Every file read goes into inputs.
std::string generateSource(const Options& options, const std::vector<Entry>& entries,
                           const std::map<unsigned, std::u32string>& strings,
                           std::vector<std::string>& inputs);
void writeOutputs(const Options& options, const std::string& text, const std::vector<std::string>& inputs);

} // namespace rc
