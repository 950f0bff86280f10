// A scan of the programs' sources for the resources they load: every call of a loading function (the
// platform's and the program's own that hand an id on), with the ids its argument can take. An argument
// is followed through integer literals, constants, arrays, choices (a ? b : c), assignments of the same
// file and the headers it includes, and the parameters of the function around it: a function that passes
// its parameter to a loader becomes a loader itself, and its callers are scanned in turn. An argument
// that none of that settles is reported as unsettled, with its place, for the test to account for.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace resscan {

enum class Kind { String, Bitmap, Png, Dialog, RcData, DatabaseFiles };
const char* kindName(Kind kind);

// A loading function: its name, its number of arguments (-1: any), the argument that is an id and
// either a fixed kind or the argument that decides it (an image kind 0 bitmap, 1 PNG; a resource type).
struct Loader {
    std::string name;
    int arguments = -1;
    int idArgument = 0;
    Kind kind = Kind::String;
    int kindArgument = -1;    // ImageUtil's kind: 0 bitmap, 1 PNG
    int typeArgument = -1;    // FindResourceW's type: "PNG", "DATABASEFILES", RT_...
    int fewestArguments = -1; // with defaults: calls may give fewer (-1: as many as arguments)
    bool operator<(const Loader& o) const;
};

struct Use {
    Kind kind;
    int id;
    std::string where; // "file:line"
};

struct Unsettled {
    std::string file; // relative to the source root
    int line = 0;
    std::string function; // the function around the call, or empty
    std::string expression;
    std::string loader;
};

class Scan {
public:
    // root: the source tree; folders: the ones to read (relative), all of them in one scan.
    Scan(const std::string& root, const std::vector<std::string>& folders);
    ~Scan();
    // Runs the scan from the given loaders; the program's own loaders are found on the way.
    void run(const std::vector<Loader>& loaders);
    // The ids used by the files below one of the prefixes, and what could not be settled there.
    std::vector<Use> uses(const std::vector<std::string>& prefixes) const;
    std::vector<Unsettled> unsettled(const std::vector<std::string>& prefixes) const;
    const std::set<Loader>& loaders() const { return _loaders; }
    size_t fileCount() const;

    struct File;
    struct Function;

private:
    struct Result;
    void scanLoader(const Loader& loader, std::vector<Loader>& found);
    void scanSpecials();
    Result resolve(const std::string& expression, const File& file, size_t position, int depth) const;
    Result resolveName(const std::string& name, bool element, const File& file, size_t position,
                       int depth) const;
    Result resolveField(const std::string& field, const File& file, int depth) const;
    void record(const File& file, size_t position, const Loader& loader, const std::vector<std::string>& args,
                std::vector<Loader>& found);
    const File* include(const std::string& path) const;
    std::vector<const File*> neighbours(const File& file) const;

    std::string _root;
    std::vector<std::unique_ptr<File>> _files;
    std::map<std::string, const File*> _byPath;
    std::set<Loader> _loaders;
    std::set<Loader> _declared; // what they do inside is not followed: they take a kind or type argument
    std::vector<std::pair<Use, std::string>> _uses; // with the file
    std::vector<Unsettled> _unsettled;
    std::set<std::string> _seenSites;
    std::vector<Loader> _fromSpecials; // functions that pass their parameter into a "res:%d" name
};

} // namespace resscan
