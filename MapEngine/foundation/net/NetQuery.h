// Header queries shared by both HTTP roads.
#pragma once

#include <string>

#include "foundation/core/BasicString.h"
#include "platform/inet.h"

// HttpQueryInfoW read as a number; fallback when the query fails.
DWORD netQueryNumber(HINTERNET request, DWORD infoLevel, DWORD fallback);
// HttpQueryInfoW read as text (the size asked first); false and an empty text when the header is missing.
bool netQueryText(HINTERNET request, DWORD infoLevel, std::wstring& text, DWORD index = 0);

// Walks the header lines of raw CR LF headers after the status line, up to the empty line. Each line is
// split at its first ':' into the name as received and the rest; the callback answers false to stop.
template <class Callback> void forEachHeaderLineOf(const std::wstring& raw, Callback callback) {
    size_t lineStart = raw.find(L"\r\n");
    while (lineStart != std::wstring::npos) {
        lineStart += 2;
        const size_t lineEnd = raw.find(L"\r\n", lineStart);
        if (lineEnd == std::wstring::npos || lineEnd == lineStart) {
            break;
        }
        const std::wstring line = raw.substr(lineStart, lineEnd - lineStart);
        const size_t colon = line.find(L':');
        const std::wstring name = line.substr(0, colon);
        const std::wstring rest = colon == std::wstring::npos ? std::wstring() : line.substr(colon + 1);
        if (!callback(name, rest)) {
            break;
        }
        lineStart = lineEnd;
    }
}

// The same over a request's answer; false when it has no headers to walk.
template <class Callback> bool forEachRawHeaderLine(HINTERNET request, Callback callback) {
    std::wstring raw;
    if (!netQueryText(request, HTTP_QUERY_RAW_HEADERS_CRLF, raw)) {
        return false;
    }
    forEachHeaderLineOf(raw, callback);
    return true;
}
