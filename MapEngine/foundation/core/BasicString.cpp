#include "foundation/core/BasicString.h"

#include <bit>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BoundedFormat.h"
#include "foundation/core/Log.h"
#include "platform/text.h"

namespace {

BasicString* autoreleased(BasicString* string) {
    if (string) {
        autorelease(string);
    }
    return string;
}

BasicString* formatted(const wchar_t* format, va_list args) {
    if (!format) {
        return BasicString::create(nullptr);
    }
    bool cut = false;
    std::wstring text = formatBoundedWide(format, args, &cut);
    BasicString* result = BasicString::createFromStdString(text);
    if (cut) {
        reportFormatCut();
    }
    return result;
}

// Characters in length bytes of valid UTF-8: every byte but a continuation byte (10xxxxxx) starts one.
size_t utf8CharCount(const char* bytes, size_t length) {
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    constexpr uint64_t kLowBits = 0x0101010101010101ull;
    // Bit 7 set and bit 6 clear, byte by byte (the shift moves each byte's bit 6 to its bit 7); the
    // multiplication adds the eight flags up in the top byte.
    const auto continuationBytes = [](uint64_t word) {
        const uint64_t flags = (word & ~(word << 1) & kHighBits) >> 7;
        return static_cast<size_t>((flags * kLowBits) >> 56);
    };
    if (length < 8) {
        if (length < 4) {
            size_t continuation = 0;
            for (size_t i = 0; i < length; ++i) {
                continuation += (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80 ? 1 : 0;
            }
            return length - continuation;
        }
        // The first four bytes and the last four, less the ones both hold.
        uint32_t head;
        uint32_t tail;
        std::memcpy(&head, bytes, 4);
        std::memcpy(&tail, bytes + length - 4, 4);
        return length - continuationBytes(head) - continuationBytes(uint64_t{tail} >> (8 * (8 - length)));
    }
    size_t continuation = 0;
    size_t i = 0;
    uint64_t word;
    for (; i + 8 <= length; i += 8) {
        std::memcpy(&word, bytes + i, 8);
        continuation += continuationBytes(word);
    }
    if (i < length) {
        // The last eight bytes, less those counted already (the low bytes of the word, read low first).
        std::memcpy(&word, bytes + length - 8, 8);
        continuation += continuationBytes(word >> (8 * (8 - (length - i))));
    }
    return length - continuation;
}

// Eight ASCII bytes as eight wide characters.
inline void widenAscii8(const unsigned char* bytes, wchar_t* to) {
#if defined(__SSE2__)
    static_assert(sizeof(wchar_t) == 4, "wide characters are 32-bit here");
    const __m128i zero = _mm_setzero_si128();
    const __m128i units = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi16(units, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 4), _mm_unpackhi_epi16(units, zero));
#else
    for (int i = 0; i < 8; ++i) {
        to[i] = static_cast<wchar_t>(bytes[i]);
    }
#endif
}

// The character of three bytes of UTF-8 (lead byte and two continuation bytes, read low byte first).
inline uint32_t threeByteValue(uint32_t word) {
    return ((word & 0x0Fu) << 12) | ((word >> 2) & 0xFC0u) | ((word >> 16) & 0x3Fu);
}

// Neither overlong nor a surrogate.
inline bool validThreeByte(uint32_t v) {
    return v >= 0x800 && (v - 0xD800u) >= 0x800u;
}

// Strict UTF-8 into out (room for utf8CharCount characters: a character is written only for a byte that
// is not a continuation byte); false for a malformed, overlong or surrogate sequence or one past U+10FFFF.
bool decodeUtf8(const char* text, size_t length, wchar_t* out, size_t& count) {
    static_assert(std::endian::native == std::endian::little, "words are read low byte first");
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    wchar_t* to = out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + length;
    while (p < end) {
        if (*p < 0x80) {
            // Numbers, codes and coordinate lists: eight ASCII bytes at a time.
            uint64_t word;
            while (end - p >= 8 && (std::memcpy(&word, p, 8), (word & kHighBits) == 0)) {
                widenAscii8(p, to);
                to += 8;
                p += 8;
            }
            while (p < end && *p < 0x80) {
                *to++ = static_cast<wchar_t>(*p++);
            }
            continue;
        }
        // Three bytes (Hangul, most of the service's text) on a straight road: two characters a word at a
        // time while eight bytes are left, then one while four are, and a last one of exactly three (a text
        // often ends in Hangul). Anything unusual below.
        uint64_t pair;
        while (end - p >= 8 && (std::memcpy(&pair, p, 8), (pair & 0xC0C0F0C0C0F0ull) == 0x8080E08080E0ull)) {
            const uint32_t first = threeByteValue(static_cast<uint32_t>(pair));
            const uint32_t second = threeByteValue(static_cast<uint32_t>(pair >> 24));
            if (!validThreeByte(first) || !validThreeByte(second)) {
                return false;
            }
            to[0] = static_cast<wchar_t>(first);
            to[1] = static_cast<wchar_t>(second);
            to += 2;
            p += 6;
        }
        uint32_t word;
        while (end - p >= 4 && (std::memcpy(&word, p, 4), (word & 0xC0C0F0u) == 0x8080E0u)) {
            const uint32_t v3 = threeByteValue(word);
            if (!validThreeByte(v3)) {
                return false;
            }
            *to++ = static_cast<wchar_t>(v3);
            p += 3;
        }
        if (end - p == 3 && (p[0] & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            const uint32_t v3 = threeByteValue(p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16));
            if (!validThreeByte(v3)) {
                return false;
            }
            *to++ = static_cast<wchar_t>(v3);
            p += 3;
        }
        if (p == end || *p < 0x80) {
            continue;
        }
        const unsigned char c = *p;
        int extra = 0;
        uint32_t v = 0, min = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, v = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, v = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, v = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (end - p <= extra) {
            return false;
        }
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                return false;
            }
            v = (v << 6) | (p[i] & 0x3F);
        }
        if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
            return false;
        }
        *to++ = static_cast<wchar_t>(v);
        p += extra + 1;
    }
    count = static_cast<size_t>(to - out);
    return true;
}

wchar_t* newCharsBlock(size_t bytes) {
    if (void* block = allocateSmallBlock(bytes)) {
        return static_cast<wchar_t*>(block);
    }
    throw std::bad_alloc();
}

} // namespace

BasicString::BasicString(const wchar_t* text) {
    if (text) {
        const size_t count = std::wcslen(text);
        copyInto(newCharsBlock(charsBytes(count)), text, count);
        _ownsChars = true;
    }
}

BasicString::BasicString(const std::wstring& text) {
    copyInto(newCharsBlock(charsBytes(text.size())), text.data(), text.size());
    _ownsChars = true;
}

BasicString::BasicString(InlineTag, const wchar_t* chars, size_t count) {
    if (chars) {
        copyInto(inlineChars(), chars, count);
    }
}

BasicString::BasicString(InlineTag, const wchar_t* head, size_t headCount, const wchar_t* tail,
                         size_t tailCount) {
    wchar_t* to = inlineChars();
    std::wmemcpy(to, head, headCount);
    std::wmemcpy(to + headCount, tail, tailCount);
    to[headCount + tailCount] = L'\0';
    _chars = to;
    _length = static_cast<int32_t>(headCount + tailCount);
}

void BasicString::copyInto(wchar_t* to, const wchar_t* chars, size_t count) {
    if (count > 0) {
        std::wmemcpy(to, chars, count);
    }
    to[count] = L'\0';
    _chars = to;
    _length = static_cast<int32_t>(count);
}

BasicString::~BasicString() {
    delete[] _utf8Cache;
    if (_ownsChars) {
        freeSmallBlock(const_cast<wchar_t*>(_chars), charsBytes(static_cast<size_t>(_length)));
    }
}

void BasicString::operator delete(BasicString* string, std::destroying_delete_t) {
    const bool inlineText = string->_chars && !string->_ownsChars;
    const size_t bytes =
        sizeof(BasicString) + (inlineText ? charsBytes(static_cast<size_t>(string->_length)) : 0);
    string->~BasicString();
    freeSmallBlock(string, bytes);
}

BasicString* BasicString::newWithChars(const wchar_t* chars, size_t count) {
    const size_t tail = chars ? charsBytes(count) : 0;
    void* block = allocateSmallBlock(sizeof(BasicString) + tail);
    return block ? ::new (block) BasicString(InlineTag{}, chars, count) : nullptr;
}

BasicString* BasicString::newFromUtf8(const char* bytes, size_t length) {
    if (!bytes) {
        return newWithChars(nullptr, 0);
    }
    const size_t count = utf8CharCount(bytes, length);
    const size_t blockBytes = sizeof(BasicString) + charsBytes(count);
    void* block = allocateSmallBlock(blockBytes);
    if (!block) {
        return nullptr;
    }
    auto* chars = reinterpret_cast<wchar_t*>(static_cast<BasicString*>(block) + 1);
    size_t decoded = 0;
    if (!decodeUtf8(bytes, length, chars, decoded)) {
        freeSmallBlock(block, blockBytes);
        return newWithChars(nullptr, 0);
    }
    chars[decoded] = L'\0';
    auto* string = ::new (block) BasicString(InlineTag{}, nullptr, 0);
    string->_chars = chars;
    string->_length = static_cast<int32_t>(decoded);
    return string;
}

BasicString* BasicString::newJoined(const wchar_t* head, size_t headCount, const wchar_t* tail,
                                    size_t tailCount) {
    void* block = allocateSmallBlock(sizeof(BasicString) + charsBytes(headCount + tailCount));
    return block ? ::new (block) BasicString(InlineTag{}, head, headCount, tail, tailCount) : nullptr;
}

BasicString* BasicString::createFromChars(const wchar_t* chars, size_t count) {
    return autoreleased(newWithChars(chars, count));
}

BasicString* BasicString::create(const wchar_t* text) {
    return createFromChars(text, text ? std::wcslen(text) : 0);
}

BasicString* BasicString::createFromStdString(const std::wstring& text) {
    return createFromChars(text.data(), text.size());
}

BasicString* BasicString::createFromUtf8(const char* utf8) {
    return autoreleased(newFromUtf8(utf8, utf8 ? std::strlen(utf8) : 0));
}

BasicString* BasicString::format(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    BasicString* result = formatted(format, args);
    va_end(args);
    return result;
}

BasicString* BasicString::appendFormat(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    BasicString* tail = formatted(format, args);
    va_end(args);
    return concat(tail);
}

const wchar_t* BasicString::c_str() const {
    return _chars;
}

int32_t BasicString::length() const {
    return _length;
}

int32_t BasicString::byteLength() const {
    return length() * 2;
}

bool BasicString::isEmpty() const {
    return _length == 0;
}

bool BasicString::isBlank() const {
    for (int32_t i = 0; i < _length; ++i) {
        const wchar_t c = _chars[i];
        if (c != L' ' && c != L'\t' && c != L'\n' && c != L'\r') {
            return false;
        }
    }
    return true;
}

wchar_t BasicString::charAt(int32_t index) const {
    if (index < 0 || index >= _length) {
        return 0;
    }
    return _chars[index];
}

const char* BasicString::utf8() {
    if (_utf8Cache) {
        return _utf8Cache;
    }
    if (!_chars) {
        return nullptr;
    }
    // The converted array itself is the cache.
    _utf8Cache = utf16ToUtf8(_chars);
    if (!_utf8Cache) {
        logError(L"cannot encode to utf8 : %s", _chars);
    }
    return _utf8Cache;
}

BasicString* BasicString::substring(int32_t position, int32_t count) const {
    if (!_chars || position < 0 || position > _length) {
        return nullptr;
    }
    // A negative count reads as the standard library's "to the end".
    const int32_t rest = _length - position;
    const int32_t n = count < 0 || count > rest ? rest : count;
    return createFromChars(_chars + position, static_cast<size_t>(n));
}

BasicString* BasicString::concat(BasicString* other) {
    if (isEmpty()) {
        return other;
    }
    if (!other || other->isEmpty()) {
        return this;
    }
    return autoreleased(
        newJoined(_chars, static_cast<size_t>(_length), other->_chars, static_cast<size_t>(other->_length)));
}

bool BasicString::equals(const BasicString* other) const {
    if (!other || !_chars || !other->_chars) {
        return false;
    }
    return _length == other->_length &&
           std::wmemcmp(_chars, other->_chars, static_cast<size_t>(_length)) == 0;
}

bool BasicString::equalsChars(const wchar_t* text) const {
    if (!_chars || !text) {
        return false;
    }
    // Equal only when text ends exactly where this string does (an embedded NUL never matches).
    const size_t n = static_cast<size_t>(_length);
    return std::wcslen(text) == n && std::wmemcmp(_chars, text, n) == 0;
}

bool BasicString::startsWith(const wchar_t* prefix) const {
    if (!_chars || !prefix) {
        return false;
    }
    const size_t n = std::wcslen(prefix);
    return n <= static_cast<size_t>(_length) && std::wmemcmp(_chars, prefix, n) == 0;
}

int32_t BasicString::toInt() const {
    return _chars ? _wtol(_chars) : 0;
}

float BasicString::toFloat() {
    const char* text = utf8();
    return text ? static_cast<float>(platform::atofC(text)) : 0.0f;
}

bool BasicString::toBool() const {
    return equalsChars(L"true") || equalsChars(L"TRUE") || equalsChars(L"t") || equalsChars(L"T");
}

char* utf16ToUtf8(const wchar_t* text) {
    if (!text) {
        return nullptr;
    }
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return nullptr;
    }
    char* out = new (std::nothrow) char[static_cast<size_t>(size)];
    if (!out) {
        return nullptr;
    }
    if (WideCharToMultiByte(CP_UTF8, 0, text, -1, out, size, nullptr, nullptr) <= 0) {
        delete[] out;
        return nullptr;
    }
    return out;
}

wchar_t* utf8ToUtf16(const char* text) {
    if (!text) {
        return nullptr;
    }
    int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (size <= 0) {
        return nullptr;
    }
    wchar_t* out = new (std::nothrow) wchar_t[static_cast<size_t>(size)];
    if (!out) {
        return nullptr;
    }
    if (MultiByteToWideChar(CP_UTF8, 0, text, -1, out, size) <= 0) {
        delete[] out;
        return nullptr;
    }
    return out;
}
