// URL cracking and canonicalising, as the HTTP roads do with URLs built from service answers. The first
// four bytes are the flags; the rest is the URL as UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/inet.h"
#include "platform/kernel.h"
#include "platform/text.h"

namespace {

void crack(const std::wstring& url, DWORD flags) {
    // Copies into buffers, some of them short.
    std::vector<wchar_t> host(64), path(2084), scheme(8), user(16), password(16), extra(32);
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof parts;
    parts.lpszScheme = scheme.data();
    parts.dwSchemeLength = DWORD(scheme.size());
    parts.lpszHostName = host.data();
    parts.dwHostNameLength = DWORD(host.size());
    parts.lpszUserName = user.data();
    parts.dwUserNameLength = DWORD(user.size());
    parts.lpszPassword = password.data();
    parts.dwPasswordLength = DWORD(password.size());
    parts.lpszUrlPath = path.data();
    parts.dwUrlPathLength = DWORD(path.size());
    parts.lpszExtraInfo = extra.data();
    parts.dwExtraInfoLength = DWORD(extra.size());
    InternetCrackUrlW(url.c_str(), 0, flags, &parts);

    // Pointers into the URL: each part must lie inside it.
    URL_COMPONENTSW inPlace = {};
    inPlace.dwStructSize = sizeof inPlace;
    inPlace.dwSchemeLength = inPlace.dwHostNameLength = inPlace.dwUserNameLength = 1;
    inPlace.dwPasswordLength = inPlace.dwUrlPathLength = inPlace.dwExtraInfoLength = 1;
    if (InternetCrackUrlW(url.c_str(), DWORD(url.size()), flags, &inPlace)) {
        const wchar_t* begin = url.c_str();
        const wchar_t* end = begin + url.size();
        const std::pair<LPWSTR, DWORD> spans[] = {
            {inPlace.lpszScheme, inPlace.dwSchemeLength},
            {inPlace.lpszHostName, inPlace.dwHostNameLength},
            {inPlace.lpszUserName, inPlace.dwUserNameLength},
            {inPlace.lpszPassword, inPlace.dwPasswordLength},
            {inPlace.lpszUrlPath, inPlace.dwUrlPathLength},
            {inPlace.lpszExtraInfo, inPlace.dwExtraInfoLength},
        };
        for (const auto& [p, n] : spans) {
            if (p && (p < begin || p + n > end)) {
                abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) {
        return 0;
    }
    const DWORD flags = DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24;
    const std::wstring url =
        platform::fromUtf8(std::string(reinterpret_cast<const char*>(data + 4), size - 4));

    // Canonical form: the size asked first, then a buffer of exactly that size.
    DWORD length = 0;
    std::vector<wchar_t> small(1);
    length = 1;
    if (!InternetCanonicalizeUrlW(url.c_str(), small.data(), &length, flags) &&
        GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        std::vector<wchar_t> canonical(length);
        DWORD fits = length;
        if (InternetCanonicalizeUrlW(url.c_str(), canonical.data(), &fits, flags)) {
            if (fits + 1 != length || canonical[fits] != 0) {
                abort();
            }
            crack(std::wstring(canonical.data(), fits), flags & 0xC0000000);
        }
    }
    crack(url, flags & 0xC0000000);
    return 0;
}
