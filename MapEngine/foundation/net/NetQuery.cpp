#include "foundation/net/NetQuery.h"

#include <vector>

#include "platform/kernel.h"

DWORD netQueryNumber(HINTERNET request, DWORD infoLevel, DWORD fallback) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (!HttpQueryInfoW(request, infoLevel | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr)) {
        return fallback;
    }
    return value;
}

bool netQueryText(HINTERNET request, DWORD infoLevel, std::wstring& text, DWORD index) {
    text.clear();
    DWORD size = 0;
    DWORD at = index;
    if (HttpQueryInfoW(request, infoLevel, nullptr, &size, &at) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        return false;
    }
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, 0);
    at = index;
    if (!HttpQueryInfoW(request, infoLevel, buffer.data(), &size, &at)) {
        return false;
    }
    text.assign(buffer.data(), size / sizeof(wchar_t));
    return true;
}
