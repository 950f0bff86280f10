// The handset root, the mapping of handset paths below it, special folders and the module's path.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "internal.h"
#include "platform/kernel.h"
#include "platform/text.h"

namespace platform {
namespace {

struct Root {
    std::mutex lock;
    std::string folder; // empty until first use or set
    bool made = false;
};

Root& root() {
    static Root* r = new Root;
    return *r;
}

std::string defaultRoot() {
    if (const char* env = std::getenv("KIVO_HANDSET_ROOT"); env && *env) {
        return env;
    }
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::string(xdg) + "/kivo-handset";
    }
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/kivo-handset";
}

std::string normalFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::path p = std::filesystem::absolute(folder, error);
    if (error) {
        p = folder;
    }
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') {
        s.pop_back();
    }
    return s;
}

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// The components of a handset path, "." and ".." resolved, never above the root.
std::vector<std::wstring> components(const std::wstring& path) {
    std::vector<std::wstring> parts;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && isSeparator(path[i])) {
            ++i;
        }
        size_t start = i;
        while (i < path.size() && !isSeparator(path[i])) {
            ++i;
        }
        std::wstring part = path.substr(start, i - start);
        if (part.empty() || part == L".") {
            continue;
        }
        if (part == L"..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
            continue;
        }
        parts.push_back(part);
    }
    return parts;
}

} // namespace

std::string handsetRoot() {
    Root& r = root();
    std::lock_guard<std::mutex> guard(r.lock);
    if (r.folder.empty()) {
        r.folder = normalFolder(defaultRoot());
    }
    if (!r.made) {
        std::error_code error;
        std::filesystem::create_directories(r.folder, error);
        r.made = !error;
    }
    return r.folder;
}

void setHandsetRoot(const std::string& nativeFolder) {
    Root& r = root();
    std::lock_guard<std::mutex> guard(r.lock);
    r.folder = nativeFolder.empty() ? std::string() : normalFolder(nativeFolder);
    r.made = false;
}

std::string nativePath(const std::wstring& handsetPath) {
    // A path ends at its first NUL, as every handset call reads it; what follows never reaches the host.
    const std::wstring path = handsetPath.substr(0, handsetPath.find(L'\0'));
    std::string out = handsetRoot();
    for (const std::wstring& part : components(path)) {
        if (out.empty() || out.back() != '/') {
            out.push_back('/');
        }
        out += toUtf8(part);
    }
    return out;
}

std::string nativePath(const wchar_t* handsetPath) {
    return nativePath(std::wstring(handsetPath ? handsetPath : L""));
}

namespace {
// Named events live with the handset they belong to (a test's root has its own).
const bool kNamedObjectFolderSet = (setNamedObjectFolder([] { return nativePath(L"\\Windows\\Temp\\kivo-events"); }),
                                    true);
} // namespace

std::wstring handsetPath(const std::string& native) {
    const std::string path = normalFolder(native);
    std::string base = handsetRoot();
    std::error_code error;
    std::string canonicalBase = std::filesystem::weakly_canonical(base, error).string();
    for (const std::string& r : {base, canonicalBase}) {
        if (r.empty()) {
            continue;
        }
        if (path == r) {
            return L"\\";
        }
        std::string prefix = r == "/" ? r : r + "/";
        if (path.compare(0, prefix.size(), prefix) == 0) {
            std::wstring rest = fromUtf8(path.substr(prefix.size()));
            for (wchar_t& c : rest) {
                if (c == L'/') {
                    c = L'\\';
                }
            }
            return L"\\" + rest;
        }
    }
    return std::wstring();
}

bool joinOutsidePath(const std::wstring& folder, const std::wstring& name, std::wstring& out) {
    bool refused = name.empty() || isSeparator(name[0]) || name.find(L':') != std::wstring::npos ||
                   name.find(L'\0') != std::wstring::npos;
    size_t i = 0;
    while (!refused && i < name.size()) {
        size_t start = i;
        while (i < name.size() && !isSeparator(name[i])) {
            ++i;
        }
        refused = name.compare(start, i - start, L"..") == 0;
        ++i;
    }
    if (refused) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    out = folder;
    if (!out.empty() && !isSeparator(out.back())) {
        out.push_back(L'\\');
    }
    out += name;
    return true;
}

bool storageCardPresent() {
    DWORD attributes = GetFileAttributesW(L"\\Storage Card");
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace fs {

DWORD pathError(int error, const std::string& native) {
    if (error == ENOENT) {
        std::string parent = native.substr(0, native.find_last_of('/'));
        struct stat st;
        if (parent.empty() || (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
            return ERROR_FILE_NOT_FOUND;
        }
        return ERROR_PATH_NOT_FOUND;
    }
    return errorFromErrno(error);
}

BOOL failPath(int error, const std::string& native) {
    SetLastError(pathError(error, native));
    return FALSE;
}

bool mapArgument(LPCWSTR path, std::string& native) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    native = nativePath(path);
    return true;
}

DWORD attributesOf(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) {
        return FILE_ATTRIBUTE_DIRECTORY | ((st.st_mode & S_IWUSR) ? 0 : FILE_ATTRIBUTE_READONLY);
    }
    return (st.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_ARCHIVE : FILE_ATTRIBUTE_READONLY;
}

FILETIME fileTimeOf(long seconds, long nanoseconds) {
    return toFILETIME(fileTimeFromUnix(seconds, uint32_t(nanoseconds)));
}

} // namespace fs
} // namespace platform

// ---- special folders
// ---------------------------------------------------------------------------------------- The handset always
// has these folders, so the path is answered whether or not it exists yet; create makes it (with its parents)
// when it is missing.
BOOL SHGetSpecialFolderPath(HWND, LPWSTR path, int folder, BOOL create) {
    const wchar_t* handset = nullptr;
    switch (folder) {
    case CSIDL_PERSONAL:
        handset = L"\\My Documents";
        break;
    case CSIDL_APPDATA:
        handset = L"\\Application Data";
        break;
    case CSIDL_WINDOWS:
        handset = L"\\Windows";
        break;
    case CSIDL_PROGRAM_FILES:
        handset = L"\\Program Files";
        break;
    case CSIDL_MYPICTURES:
        handset = L"\\My Documents\\My Pictures";
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (create) {
        std::error_code error;
        std::filesystem::create_directories(platform::nativePath(handset), error);
        if (error) {
            SetLastError(platform::errorFromErrno(error.value()));
            return FALSE;
        }
    }
    std::wcscpy(path, handset);
    return TRUE;
}

// ---- the module -------------------------------------------------------------------------------------------
namespace {

std::wstring modulePath() {
    char exe[4096];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string native = n > 0 ? std::string(exe, size_t(n)) : std::string();
    if (!native.empty()) {
        std::wstring below = platform::handsetPath(native);
        if (below.size() > 1) {
            return below;
        }
    }
    std::wstring set = platform::moduleFileNameSetting();
    if (!set.empty()) {
        return set;
    }
    std::wstring name = platform::fromUtf8(native.substr(native.find_last_of('/') + 1));
    if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".exe") == 0) {
        name.resize(name.size() - 4);
    }
    if (name.empty()) {
        name = L"program";
    }
    return L"\\Program Files\\" + name + L"\\" + name + L".exe";
}

char moduleAnchor;

} // namespace

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    HMODULE self = reinterpret_cast<HMODULE>(&moduleAnchor);
    if (!moduleName) {
        return self;
    }
    std::wstring path = modulePath();
    std::wstring own = path.substr(path.find_last_of(L'\\') + 1);
    std::wstring asked = moduleName;
    asked =
        asked.substr(asked.find_last_of(L"\\/") == std::wstring::npos ? 0 : asked.find_last_of(L"\\/") + 1);
    if (_wcsicmp(asked.c_str(), own.c_str()) == 0) {
        return self;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    if (module && module != GetModuleHandleW(nullptr)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::wstring path = modulePath();
    if (path.size() >= size) {
        std::wmemcpy(fileName, path.c_str(), size - 1);
        fileName[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::wmemcpy(fileName, path.c_str(), path.size() + 1);
    return DWORD(path.size());
}
