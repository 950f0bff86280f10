// UTF-8, UTF-16 and wide (UTF-32) conversions, and the code-page functions over them.
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "internal.h"
#include "platform/kernel.h"
#include "platform/text.h"

namespace platform::text {

bool decodeUtf8(const char* s, size_t n, size_t& i, char32_t& codePoint) {
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) {
        codePoint = lead;
        ++i;
        return true;
    }
    size_t length;
    char32_t value;
    char32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return false;
    }
    if (n - i < length) {
        ++i;
        return false;
    }
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || !validScalar(value)) {
        ++i;
        return false;
    }
    codePoint = value;
    i += length;
    return true;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

namespace {

// Converts n bytes; false on invalid input unless replace is set (then U+FFFD stands in).
bool utf8ToWideN(const char* s, size_t n, std::wstring& out, bool replace) {
    out.clear();
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        char32_t c;
        if (decodeUtf8(s, n, i, c)) {
            out.push_back(wchar_t(c));
        } else if (replace) {
            out.push_back(wchar_t(0xFFFD));
        } else {
            return false;
        }
    }
    return true;
}

bool wideToUtf8N(const wchar_t* s, size_t n, std::string& out, bool replace) {
    out.clear();
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        char32_t c = char32_t(s[i]);
        if (!validScalar(c)) {
            if (!replace) {
                return false;
            }
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return true;
}

bool knownCodePage(UINT codePage) {
    return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_UTF8;
}

// The size-query protocol of both code-page functions: outSize 0 asks, too small fails.
template <class Ch> int deliver(const std::basic_string<Ch>& converted, Ch* out, int outSize) {
    if (outSize == 0) {
        return int(converted.size());
    }
    if (converted.size() > size_t(outSize)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, converted.data(), converted.size() * sizeof(Ch));
    return int(converted.size());
}

} // namespace
} // namespace platform::text

using namespace platform::text;

namespace {
// Both code-page functions: argument checks, then the strict conversion and the size protocol.
template <class In, class Out, class Convert>
int convertRequest(UINT codePage, const In* text, int length, Out* out, int outSize, Convert convert) {
    if (!knownCodePage(codePage) || !text || length == 0 || length < -1 || outSize < 0 ||
        (outSize > 0 && !out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t n = length == -1 ? std::char_traits<In>::length(text) + 1 : size_t(length);
    std::basic_string<Out> converted;
    if (!convert(text, n, converted, false)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    return deliver(converted, out, outSize);
}
} // namespace

int MultiByteToWideChar(UINT codePage, DWORD, const char* text, int length, wchar_t* out, int outSize) {
    return convertRequest(codePage, text, length, out, outSize, utf8ToWideN);
}

int WideCharToMultiByte(UINT codePage, DWORD, const wchar_t* text, int length, char* out, int outSize,
                        const char*, BOOL* usedDefaultChar) {
    if (usedDefaultChar) {
        *usedDefaultChar = FALSE;
    }
    return convertRequest(codePage, text, length, out, outSize, wideToUtf8N);
}

namespace platform {

bool utf8ToWide(const std::string& utf8, std::wstring& out) {
    return text::utf8ToWideN(utf8.data(), utf8.size(), out, false);
}

bool wideToUtf8(const std::wstring& wide, std::string& out) {
    return text::wideToUtf8N(wide.data(), wide.size(), out, false);
}

std::string toUtf8(const std::wstring& wide) {
    std::string out;
    text::wideToUtf8N(wide.data(), wide.size(), out, true);
    return out;
}

std::wstring fromUtf8(const std::string& utf8) {
    std::wstring out;
    text::utf8ToWideN(utf8.data(), utf8.size(), out, true);
    return out;
}

std::u16string toUtf16(const std::wstring& wide) {
    std::u16string out;
    out.reserve(wide.size());
    for (wchar_t w : wide) {
        char32_t c = char32_t(w);
        if (!text::validScalar(c)) {
            c = 0xFFFD;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return out;
}

std::wstring fromUtf16(const std::u16string& utf16) {
    std::wstring out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a lone surrogate
        }
        out.push_back(wchar_t(c));
    }
    return out;
}

} // namespace platform

// ---- case-insensitive comparisons (ASCII letters) ---------------------------------------------------------
namespace {
template <class Ch> int foldAscii(Ch c) {
    int v = int(c);
    return (v >= 'A' && v <= 'Z') ? v + ('a' - 'A') : v;
}
template <class Ch> int compareFolded(const Ch* a, const Ch* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        int x = foldAscii(a[i]);
        int y = foldAscii(b[i]);
        if (x != y || x == 0) {
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    }
    return 0;
}
} // namespace

int _wcsicmp(const wchar_t* a, const wchar_t* b) {
    return compareFolded(a, b, size_t(-1));
}
int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count) {
    return compareFolded(a, b, count);
}
int _stricmp(const char* a, const char* b) {
    return compareFolded(reinterpret_cast<const unsigned char*>(a), reinterpret_cast<const unsigned char*>(b),
                         size_t(-1));
}
int _strnicmp(const char* a, const char* b, size_t count) {
    return compareFolded(reinterpret_cast<const unsigned char*>(a), reinterpret_cast<const unsigned char*>(b),
                         count);
}

wchar_t* _wcsdup(const wchar_t* text) {
    if (!text) {
        return nullptr;
    }
    size_t n = std::wcslen(text) + 1;
    auto* copy = static_cast<wchar_t*>(std::malloc(n * sizeof(wchar_t)));
    if (copy) {
        std::memcpy(copy, text, n * sizeof(wchar_t));
    }
    return copy;
}
