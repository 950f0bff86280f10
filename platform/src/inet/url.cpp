// URL splitting and canonicalisation, and the small text helpers of the area.
#include <cstring>
#include <cwctype>

#include "internal.h"
#include "platform/kernel.h"
#include "platform/text.h"

namespace platform::inet {
namespace {

struct SchemeName {
    const wchar_t* name;
    INTERNET_SCHEME scheme;
};
const SchemeName kSchemes[] = {
    {L"ftp", INTERNET_SCHEME_FTP},
    {L"gopher", INTERNET_SCHEME_GOPHER},
    {L"http", INTERNET_SCHEME_HTTP},
    {L"https", INTERNET_SCHEME_HTTPS},
    {L"file", INTERNET_SCHEME_FILE},
    {L"news", INTERNET_SCHEME_NEWS},
    {L"mailto", INTERNET_SCHEME_MAILTO},
    {L"socks", INTERNET_SCHEME_SOCKS},
    {L"javascript", INTERNET_SCHEME_JAVASCRIPT},
    {L"vbscript", INTERNET_SCHEME_VBSCRIPT},
    {L"res", INTERNET_SCHEME_RES},
};

const char kHex[] = "0123456789ABCDEF";

void appendEscaped(std::wstring& out, unsigned char byte) {
    out += L'%';
    out += static_cast<wchar_t>(kHex[byte >> 4]);
    out += static_cast<wchar_t>(kHex[byte & 15]);
}

bool isUnsafe(wchar_t c) {
    return c <= 0x20 || c == 0x7F || std::wcschr(L"<>\"{}|\\^`", c) != nullptr;
}

int hexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return -1;
}

// %XX escapes to bytes, read as UTF-8 (bytes that are no UTF-8 stay escaped).
std::wstring decodeEscapes(const std::wstring& text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            bytes += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            bytes += narrow(std::wstring(1, text[i]));
        }
    }
    std::wstring out;
    return utf8ToWide(bytes, out) ? out : text;
}

std::wstring encode(const std::wstring& text, DWORD flags) {
    if (flags & ICU_NO_ENCODE) {
        return text;
    }
    std::wstring out;
    for (wchar_t c : text) {
        const bool escape = (flags & ICU_ENCODE_SPACES_ONLY)
                                ? c == L' '
                                : (c > 0x7F || isUnsafe(c) || (c == L'%' && (flags & ICU_ENCODE_PERCENT)));
        if (!escape) {
            out += c;
            continue;
        }
        for (unsigned char b : narrow(std::wstring(1, c))) {
            appendEscaped(out, b);
        }
    }
    return out;
}

// RFC 3986 dot-segment removal on an absolute path.
std::wstring removeDotSegments(const std::wstring& path) {
    std::vector<std::wstring> out;
    size_t i = 0;
    const bool absolute = !path.empty() && path[0] == L'/';
    if (absolute) {
        i = 1;
    }
    bool trailingSlash = false;
    while (i <= path.size()) {
        size_t slash = path.find(L'/', i);
        if (slash == std::wstring::npos) {
            slash = path.size();
        }
        const std::wstring segment = path.substr(i, slash - i);
        trailingSlash = false;
        if (segment == L".") {
            trailingSlash = true;
        } else if (segment == L"..") {
            if (!out.empty()) {
                out.pop_back();
            }
            trailingSlash = true;
        } else {
            out.push_back(segment);
        }
        i = slash + 1;
    }
    std::wstring result = absolute ? L"/" : L"";
    for (size_t k = 0; k < out.size(); ++k) {
        result += out[k];
        if (k + 1 < out.size()) {
            result += L'/';
        }
    }
    if (trailingSlash && !out.empty() && !out.back().empty()) {
        result += L'/';
    }
    return result;
}

} // namespace

BOOL failWith(DWORD error) {
    SetLastError(error);
    return FALSE;
}

BOOL copyWideOut(const std::wstring& text, LPWSTR buffer, LPDWORD length) {
    const DWORD need = static_cast<DWORD>(text.size() + 1);
    if (!buffer || *length < need) {
        *length = need;
        return failWith(ERROR_INSUFFICIENT_BUFFER);
    }
    std::wmemcpy(buffer, text.c_str(), need);
    *length = need - 1;
    return TRUE;
}

std::string narrow(const std::wstring& text) {
    return toUtf8(text);
}

std::wstring widen(const std::string& text) {
    return fromUtf8(text);
}

bool equalsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && _strnicmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string trim(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) {
        return std::string();
    }
    const size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

INTERNET_PORT defaultPort(INTERNET_SCHEME scheme) {
    switch (scheme) {
    case INTERNET_SCHEME_HTTP:
        return INTERNET_DEFAULT_HTTP_PORT;
    case INTERNET_SCHEME_HTTPS:
        return INTERNET_DEFAULT_HTTPS_PORT;
    case INTERNET_SCHEME_FTP:
        return 21;
    case INTERNET_SCHEME_GOPHER:
        return 70;
    case INTERNET_SCHEME_SOCKS:
        return 1080;
    default:
        return 0;
    }
}

bool parseUrl(const std::wstring& url, UrlParts& parts) {
    parts = UrlParts();
    const size_t colon = url.find(L':');
    if (colon == std::wstring::npos || colon == 0) {
        return false;
    }
    for (size_t i = 0; i < colon; ++i) {
        const wchar_t c = url[i];
        if (!(std::iswalnum(c) || c == L'+' || c == L'-' || c == L'.') || c > 0x7F) {
            return false;
        }
    }
    parts.schemeText = url.substr(0, colon);
    for (const SchemeName& s : kSchemes) {
        if (_wcsicmp(s.name, parts.schemeText.c_str()) == 0) {
            parts.scheme = s.scheme;
        }
    }
    size_t pos = colon + 1;
    if (url.compare(pos, 2, L"//") == 0) {
        pos += 2;
        size_t end = url.find_first_of(L"/?#", pos);
        if (end == std::wstring::npos) {
            end = url.size();
        }
        std::wstring authority = url.substr(pos, end - pos);
        size_t hostStart = pos;
        const size_t at = authority.rfind(L'@');
        if (at != std::wstring::npos) {
            const std::wstring userInfo = authority.substr(0, at);
            const size_t split = userInfo.find(L':');
            parts.userPos = pos;
            parts.user = userInfo.substr(0, split);
            if (split != std::wstring::npos) {
                parts.password = userInfo.substr(split + 1);
                parts.passwordPos = pos + split + 1;
            }
            authority = authority.substr(at + 1);
            hostStart = pos + at + 1;
        }
        size_t portSplit = std::wstring::npos;
        if (!authority.empty() && authority[0] == L'[') {
            const size_t close = authority.find(L']');
            if (close == std::wstring::npos) {
                return false;
            }
            parts.host = authority.substr(0, close + 1);
            if (close + 1 < authority.size()) {
                if (authority[close + 1] != L':') {
                    return false;
                }
                portSplit = close + 1;
            }
        } else {
            portSplit = authority.find(L':');
            parts.host = authority.substr(0, portSplit);
        }
        parts.hostPos = hostStart;
        if (portSplit != std::wstring::npos) {
            const std::wstring digits = authority.substr(portSplit + 1);
            if (digits.empty() || digits.size() > 5 ||
                digits.find_first_not_of(L"0123456789") != std::wstring::npos) {
                return false;
            }
            const long port = std::wcstol(digits.c_str(), nullptr, 10);
            if (port <= 0 || port > 65535) {
                return false;
            }
            parts.port = static_cast<INTERNET_PORT>(port);
            parts.explicitPort = true;
        }
        if (parts.host.empty() && parts.scheme != INTERNET_SCHEME_FILE) {
            return false;
        }
        pos = end;
    }
    if (!parts.explicitPort) {
        parts.port = defaultPort(parts.scheme);
    }
    parts.pathPos = pos;
    parts.path = url.substr(pos);
    const size_t extra = parts.path.find_first_of(L"?#");
    if (extra != std::wstring::npos) {
        parts.extra = parts.path.substr(extra);
        parts.extraPos = pos + extra;
    } else {
        parts.extraPos = url.size();
    }
    return true;
}

std::string wireUrl(const std::wstring& url) {
    static const char* unsafe = "\"<>\\^`{|}";
    std::string out;
    for (unsigned char b : narrow(url)) {
        if (b <= 0x20 || b >= 0x7F || std::strchr(unsafe, b)) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

} // namespace platform::inet

using namespace platform::inet;

BOOL InternetCrackUrlW(LPCWSTR url, DWORD urlLength, DWORD flags, LPURL_COMPONENTSW c) {
    if (!url || !c) {
        return failWith(ERROR_INVALID_PARAMETER);
    }
    if (flags & (ICU_ESCAPE | ICU_DECODE)) {
        return failWith(ERROR_INVALID_PARAMETER);
    }
    const std::wstring text = urlLength ? std::wstring(url, urlLength) : std::wstring(url);
    UrlParts p;
    if (!parseUrl(text, p)) {
        return failWith(ERROR_INTERNET_INVALID_URL);
    }
    const bool splitExtra = c->lpszExtraInfo || c->dwExtraInfoLength;
    const std::wstring path = splitExtra ? p.path.substr(0, p.path.size() - p.extra.size()) : p.path;

    bool ok = true;
    auto put = [&](LPWSTR& buffer, DWORD& length, const std::wstring& part, size_t offset) {
        if (!buffer) {
            if (length) {
                buffer = const_cast<LPWSTR>(url) + offset;
                length = static_cast<DWORD>(part.size());
            }
            return;
        }
        if (length < part.size() + 1) {
            length = static_cast<DWORD>(part.size() + 1);
            ok = false;
            return;
        }
        std::wmemcpy(buffer, part.c_str(), part.size() + 1);
        length = static_cast<DWORD>(part.size());
    };
    put(c->lpszScheme, c->dwSchemeLength, p.schemeText, 0);
    put(c->lpszHostName, c->dwHostNameLength, p.host, p.hostPos);
    put(c->lpszUserName, c->dwUserNameLength, p.user, p.userPos);
    put(c->lpszPassword, c->dwPasswordLength, p.password, p.passwordPos);
    put(c->lpszUrlPath, c->dwUrlPathLength, path, p.pathPos);
    if (splitExtra) {
        put(c->lpszExtraInfo, c->dwExtraInfoLength, p.extra, p.extraPos);
    }
    c->nScheme = p.scheme;
    c->nPort = p.port;
    if (!ok) {
        return failWith(ERROR_INSUFFICIENT_BUFFER);
    }
    return TRUE;
}

BOOL InternetCanonicalizeUrlW(LPCWSTR url, LPWSTR buffer, LPDWORD bufferLength, DWORD flags) {
    if (!url || !bufferLength) {
        return failWith(ERROR_INVALID_PARAMETER);
    }
    std::wstring text = url;
    const bool browser = (flags & ICU_BROWSER_MODE) != 0;
    if (!browser) {
        const size_t last = text.find_last_not_of(L" \t\r\n");
        text.erase(last == std::wstring::npos ? 0 : last + 1);
    }
    UrlParts p;
    if (!parseUrl(text, p)) {
        return failWith(ERROR_INTERNET_INVALID_URL);
    }
    const std::wstring head = text.substr(0, p.pathPos);
    std::wstring path = p.path.substr(0, p.path.size() - p.extra.size());
    std::wstring tail = p.extra;
    if (flags & ICU_DECODE) {
        path = decodeEscapes(path);
        if (!browser) {
            tail = decodeEscapes(tail);
        }
    }
    if (!(flags & ICU_NO_META) && !path.empty() && path[0] == L'/') {
        path = removeDotSegments(path);
    }
    path = encode(path, flags);
    if (!browser) {
        tail = encode(tail, flags);
    }
    return copyWideOut(head + path + tail, buffer, bufferLength);
}
