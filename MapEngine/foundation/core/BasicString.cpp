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
        _text = new std::wstring(text);
    }
}

BasicString::BasicString(const std::wstring& text) : _text(new std::wstring(text)) {}

BasicString::~BasicString() {
    delete _utf8Cache;
    delete _text;
}

BasicString* BasicString::create(const wchar_t* text) {
    return autoreleased(new (std::nothrow) BasicString(text));
}

BasicString* BasicString::createFromStdString(const std::wstring& text) {
    return autoreleased(new (std::nothrow) BasicString(text));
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
    return _text ? _text->c_str() : nullptr;
}

int32_t BasicString::length() const {
    return _text ? static_cast<int32_t>(_text->size()) : 0;
}

int32_t BasicString::byteLength() const {
    return length() * 2;
}

bool BasicString::isEmpty() const {
    return !_text || _text->empty();
}

bool BasicString::isBlank() const {
    if (!_text) {
        return true;
    }
    for (wchar_t c : *_text) {
        if (c != L' ' && c != L'\t' && c != L'\n' && c != L'\r') {
            return false;
        }
    }
    return true;
}

wchar_t BasicString::charAt(int32_t index) const {
    if (!_text || index < 0 || index >= length()) {
        return 0;
    }
    return (*_text)[static_cast<size_t>(index)];
}

const char* BasicString::utf8() {
    if (_utf8Cache) {
        return _utf8Cache->c_str();
    }
    if (!_text) {
        return nullptr;
    }
    char* converted = utf16ToUtf8(_text->c_str());
    if (!converted) {
        logError(L"cannot encode to utf8 : %s", _text->c_str());
        return nullptr;
    }
    _utf8Cache = new std::string(converted);
    delete[] converted;
    return _utf8Cache->c_str();
}

BasicString* BasicString::substring(int32_t position, int32_t count) const {
    if (!_text || position < 0 || position > length()) {
        return nullptr;
    }
    // A negative count reads as the standard library's "to the end".
    size_t n = count < 0 ? std::wstring::npos : static_cast<size_t>(count);
    return createFromStdString(_text->substr(static_cast<size_t>(position), n));
}

BasicString* BasicString::concat(BasicString* other) {
    if (isEmpty()) {
        return other;
    }
    if (!other || other->isEmpty()) {
        return this;
    }
    return createFromStdString(*_text + *other->_text);
}

bool BasicString::equals(const BasicString* other) const {
    if (!other || !_text || !other->_text) {
        return false;
    }
    return *_text == *other->_text;
}

bool BasicString::equalsChars(const wchar_t* text) const {
    if (!_text || !text) {
        return false;
    }
    return *_text == text;
}

bool BasicString::startsWith(const wchar_t* prefix) const {
    if (!_text || !prefix) {
        return false;
    }
    return _text->compare(0, std::wcslen(prefix), prefix) == 0;
}

int32_t BasicString::toInt() const {
    return _text ? _wtol(_text->c_str()) : 0;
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
