// Text, path and file helpers of the updater.
#include "updater/system/Text.h"

#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/text.h"

namespace updater {

std::wstring urlEncode(const std::wstring& text) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring out;
    // Bytes are taken as unsigned so that those from 0x80 up give table indexes of 0 to 15. A
    // space becomes "%20", and "é", two bytes in UTF-8, becomes "%C3%A9". Text that cannot be
    // converted gives an empty result.
    for (unsigned char c : toUtf8(text)) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '/' ||
            c == '.') {
            out.push_back(wchar_t(c));
        } else {
            out.push_back(L'%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string toUtf8(const std::wstring& text) {
    std::string out;
    // Callers cannot tell a failed conversion from empty input, as both give an empty string.
    // fromUtf8 behaves the same way.
    return platform::wideToUtf8(text, out) ? out : std::string();
}

std::wstring fromUtf8(const std::string& text) {
    std::wstring out;
    return platform::utf8ToWide(text, out) ? out : std::wstring();
}

std::wstring parentFolder(const std::wstring& path) {
    size_t slash = path.rfind(L'\\');
    // "\Kivo\a.exe" gives "\Kivo", without a closing separator. "\a.exe" gives an empty text, just
    // like a path with no "\" at all.
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring fileNameOf(const std::wstring& path) {
    size_t slash = path.rfind(L'\\');
    // The test for npos matters: npos + 1 wraps to 0, so without it a bare name would come back
    // whole instead of empty. A path ending in "\" also gives an empty name.
    return slash == std::wstring::npos ? std::wstring() : path.substr(slash + 1);
}

std::wstring urlFileName(const std::wstring& url) {
    size_t slash = url.rfind(L'/');
    // Only the last "/" counts, and a query stays attached: "maps/a.zip?x=1" gives "a.zip?x=1".
    return slash == std::wstring::npos ? std::wstring() : url.substr(slash + 1);
}

std::wstring ownFolder() {
    wchar_t path[MAX_PATH] = {};
    // A null module means the running executable. If the call fails, the zeroed buffer makes the
    // folder empty.
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return parentFolder(path);
}

bool fileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring systemErrorText(unsigned long code) {
    switch (code) {
    case ERROR_SUCCESS:
        return L"The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND:
        return L"The system cannot find the file specified.";
    case ERROR_PATH_NOT_FOUND:
        return L"The system cannot find the path specified.";
    case ERROR_ACCESS_DENIED:
        return L"Access is denied.";
    case ERROR_INVALID_HANDLE:
        return L"The handle is invalid.";
    case ERROR_NOT_ENOUGH_MEMORY:
        return L"Not enough storage is available to process this command.";
    case ERROR_INVALID_PARAMETER:
        return L"The parameter is incorrect.";
    case ERROR_DISK_FULL:
        return L"There is not enough space on the disk.";
    case ERROR_ALREADY_EXISTS:
        return L"Cannot create a file when that file already exists.";
    default: {
        wchar_t text[32];
        // The longest result, "error " and ten digits, is 16 characters, so the buffer always has
        // room for the terminator.
        _snwprintf(text, 32, L"error %u", unsigned(code));
        return text;
    }
    }
}

} // namespace updater
