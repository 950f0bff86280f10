#include "foundation/core/BasicString.h"

#include <cstdarg>
#include <cwchar>
#include <new>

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

} // namespace

BasicString::BasicString(const wchar_t* text) {
    if (text) {
        const size_t count = std::wcslen(text);
        copyInto(new wchar_t[count + 1], text, count);
        _ownsChars = true;
    }
}

BasicString::BasicString(const std::wstring& text) {
    copyInto(new wchar_t[text.size() + 1], text.data(), text.size());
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
    delete _utf8Cache;
    if (_ownsChars) {
        delete[] _chars;
    }
}

BasicString* BasicString::newWithChars(const wchar_t* chars, size_t count) {
    const size_t tail = chars ? (count + 1) * sizeof(wchar_t) : 0;
    void* block = ::operator new(sizeof(BasicString) + tail, std::nothrow);
    return block ? ::new (block) BasicString(InlineTag{}, chars, count) : nullptr;
}

BasicString* BasicString::newJoined(const wchar_t* head, size_t headCount, const wchar_t* tail,
                                    size_t tailCount) {
    const size_t bytes = (headCount + tailCount + 1) * sizeof(wchar_t);
    void* block = ::operator new(sizeof(BasicString) + bytes, std::nothrow);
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
    wchar_t* wide = utf8ToUtf16(utf8);
    BasicString* result = create(wide);
    delete[] wide;
    return result;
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
        return _utf8Cache->c_str();
    }
    if (!_chars) {
        return nullptr;
    }
    char* converted = utf16ToUtf8(_chars);
    if (!converted) {
        logError(L"cannot encode to utf8 : %s", _chars);
        return nullptr;
    }
    _utf8Cache = new std::string(converted);
    delete[] converted;
    return _utf8Cache->c_str();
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
