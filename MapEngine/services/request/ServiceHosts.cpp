#include "services/request/ServiceHosts.h"

namespace {

// Plain objects of this file; the exported references point at them, so nothing depends on the order in
// which other files are initialised. Empty until the host that plugs the engine in sets them.
std::wstring gUrl;
std::wstring gPrefix;
std::wstring gSuffix;

} // namespace

const std::wstring& MAP_HOST_URL = gUrl;
const std::wstring& MAP_HOST_PREFIX = gPrefix;
const std::wstring& MAP_HOST_SUFFIX = gSuffix;

void setMapHosts(const wchar_t* url, const wchar_t* prefix, const wchar_t* suffix) {
    if (url) {
        gUrl = url;
    }
    if (prefix) {
        gPrefix = prefix;
    }
    if (suffix) {
        gSuffix = suffix;
    }
}

bool isUsableImagePath(const std::wstring& path) {
    if (path.empty() || path[0] != L'/' || path.find(L"..") != std::wstring::npos) {
        return false;
    }
    for (wchar_t c : path) {
        const bool plain = (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') ||
                           c == L'/' || c == L'.' || c == L'-' || c == L'_';
        if (!plain) {
            return false;
        }
    }
    return true;
}

std::wstring panoramaTileUrl(const std::wstring& tileName, int n) {
    if (!isUsableImagePath(tileName) || n < 0 || gPrefix.empty()) {
        return std::wstring();
    }
    // "_%02d.jpg" of n + 1.
    std::wstring number = std::to_wstring(n + 1);
    if (number.size() < 2) {
        number.insert(0, L"0");
    }
    return MAP_HOST_PREFIX + std::to_wstring(n % 4) + MAP_HOST_SUFFIX + tileName + L"_" + number + L".jpg";
}

std::wstring panoramaThumbnailUrl(const std::wstring& imagePath) {
    if (!isUsableImagePath(imagePath) || gUrl.empty()) {
        return std::wstring();
    }
    return MAP_HOST_URL + imagePath + L".jpg";
}
