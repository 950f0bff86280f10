// The update server's versioned fixture: the files a release offers (a newer map program, a newer
// updater, a data file), each with its version record, size and MD5 digest, and the update description
// that lists them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kivo::standin {

struct UpdateFile {
    std::string type;          // the item's type attribute: "6" map program, "7" updater, "0" data file
    std::string localFileName; // the installed file's name
    std::string urlName;       // the file's name on the server (the download's name)
    std::string specialPath, targetPath;
    std::string newVersion, criticalVersion;
    std::string content; // the bytes served, version record included
    std::string md5;     // lower-case hex of content
};

// The record the updater reads a file's version from: "KivoFileVersion:" and four little-endian 16-bit
// parts w, x, y, z.
std::string versionRecord(const std::string& version);
std::string md5Hex(const std::string& bytes);

class UpdateFixture {
public:
    // The release: every file at `version` ("W.X.Y.Z"), required above `critical`.
    UpdateFixture(const std::string& version = "1.0.6.0", const std::string& critical = "1.0.0.0");
    const std::vector<UpdateFile>& files() const { return _files; }
    const UpdateFile* find(const std::string& urlName) const;
    const std::string& version() const { return _version; }
    // Serves a real program for the file installed as localFileName: its bytes with their first version
    // record set to the release's version (appended when it has none). false for an unknown name.
    bool useProgram(const std::string& localFileName, const std::string& bytes);

private:
    std::string _version;
    std::vector<UpdateFile> _files;
};

} // namespace kivo::standin
