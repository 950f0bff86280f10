// The fixture's files are made in memory: recognisable text, padded to a size that shows progress, with
// the version record at the end.
#include "UpdateFixture.h"

#include <openssl/evp.h>

#include <cstdio>

namespace kivo::standin {
namespace {

std::string fileContent(const std::string& name, const std::string& version, std::size_t size) {
    std::string body;
    const std::string line = "kivo-standin update fixture: " + name + " " + version + "\n";
    while (body.size() < size) {
        body += line;
    }
    return body + versionRecord(version);
}

} // namespace

std::string versionRecord(const std::string& version) {
    unsigned parts[4] = {0, 0, 0, 0};
    std::sscanf(version.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
    std::string record = "KivoFileVersion:";
    for (unsigned p : parts) {
        record.push_back(static_cast<char>(p & 0xFF));
        record.push_back(static_cast<char>((p >> 8) & 0xFF));
    }
    return record;
}

std::string md5Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < size; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 15]);
    }
    return out;
}

UpdateFixture::UpdateFixture(const std::string& version, const std::string& critical) : _version(version) {
    // The map program (type 6) names the updater's work folders, so it comes first; the updater (type 7)
    // last, so that the files before it are counted. Download names differ from the installed names: a
    // new updater must never be downloaded over the running one.
    _files.push_back({"6", "Kivo Maps.exe", "KivoMaps_" + version + ".exe", "CSIDL_APP", "", version,
                      critical, fileContent("Kivo Maps.exe", version, 96 * 1024), ""});
    _files.push_back({"0", "map_styles.dat", "map_styles_" + version + ".dat", "CSIDL_APPDATA",
                      "Kivo\\Kivo Maps\\map\\data", version, critical,
                      fileContent("map_styles.dat", version, 8 * 1024), ""});
    _files.push_back({"7", "Kivo Maps Updater.exe", "KivoMapsUpdater_" + version + ".exe", "CSIDL_APP", "",
                      version, critical, fileContent("Kivo Maps Updater.exe", version, 48 * 1024), ""});
    for (UpdateFile& f : _files) {
        f.md5 = md5Hex(f.content);
    }
}

bool UpdateFixture::useProgram(const std::string& localFileName, const std::string& bytes) {
    for (UpdateFile& f : _files) {
        if (f.localFileName != localFileName) {
            continue;
        }
        const std::string record = versionRecord(_version);
        const size_t at = bytes.find(record.substr(0, 16));
        f.content = bytes;
        if (at == std::string::npos || at + record.size() > bytes.size()) {
            f.content += record;
        } else {
            f.content.replace(at, record.size(), record);
        }
        f.md5 = md5Hex(f.content);
        return true;
    }
    return false;
}

const UpdateFile* UpdateFixture::find(const std::string& urlName) const {
    for (const UpdateFile& f : _files) {
        if (f.urlName == urlName) {
            return &f;
        }
    }
    return nullptr;
}

} // namespace kivo::standin
