// The engine's text object: immutable, counted wide text that may also be null (distinct from empty),
// with a UTF-8 copy made on demand and kept. Lengths and indices count characters.
//
// The factories place the characters in the same heap block as the object (one allocation per string);
// a string made with new keeps them in a block of its own. The UTF-8 copy is one more block, made only
// when asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/core/BaseObject.h"

class BasicString final : public BaseObject {
    KIVO_RUNTIME_INFO(BasicString)

public:
    // A null pointer gives a null string.
    explicit BasicString(const wchar_t* text);
    explicit BasicString(const std::wstring& text);

    // Factories: new strings, autoreleased. create(nullptr) gives a null string, not a null pointer.
    static BasicString* create(const wchar_t* text);
    static BasicString* createFromStdString(const std::wstring& text);
    // Null argument or invalid UTF-8: an autoreleased null string.
    static BasicString* createFromUtf8(const char* utf8);
    // A new string of count characters (embedded NULs included) with one reference for the caller, not
    // autoreleased; null characters give a null string. Null pointer when memory runs out.
    static BasicString* newWithChars(const wchar_t* chars, size_t count);
    // The same from length bytes of UTF-8, decoded straight into the string (a NUL byte is a character
    // like any other): a null string for null bytes or bytes that are not UTF-8 (a malformed, overlong or
    // surrogate sequence).
    static BasicString* newFromUtf8(const char* bytes, size_t length);
    // Wide printf with the handset's rules (%s takes a wide string). The result holds at most 2,047
    // characters; longer text is cut and an error line is logged.
    static BasicString* format(const wchar_t* format, ...);
    // This string followed by the formatted text (concat rules apply).
    BasicString* appendFormat(const wchar_t* format, ...);

    const wchar_t* c_str() const; // null for a null string
    int32_t length() const;       // 0 for a null string
    int32_t byteLength() const;   // length * 2
    bool isNull() const { return _chars == nullptr; }
    bool isEmpty() const;
    bool isBlank() const; // null, empty, or only blanks, tabs, line feeds and carriage returns
    // The character at index; 0 for a null string or an index outside the string.
    wchar_t charAt(int32_t index) const;
    // UTF-8 form owned by the string; null for a null string or when the text cannot be encoded.
    const char* utf8();
    // Autoreleased substring (count may exceed what is left); null pointer for a null string or a
    // position outside 0..length.
    BasicString* substring(int32_t position, int32_t count) const;
    // Returns an operand itself when the other contributes nothing; else a new autoreleased string.
    BasicString* concat(BasicString* other);

    bool equals(const BasicString* other) const; // false when either side is null
    bool equalsChars(const wchar_t* text) const;
    bool startsWith(const wchar_t* prefix) const;

    int32_t toInt() const; // _wtol rules; 0 for a null string
    float toFloat();       // C-locale atof of the UTF-8 form; 0 for a null string
    bool toBool() const;   // exactly "true", "TRUE", "t" or "T"

    // A factory's block is larger than the object: the string knows its own size, so it frees its block
    // itself.
    static void operator delete(BasicString* string, std::destroying_delete_t);
    // A plain new and its undoing when the constructor fails: a block of the object's size.
    static void* operator new(std::size_t size) { return BaseObject::operator new(size); }
    static void operator delete(void* block, std::size_t size) noexcept { freeSmallBlock(block, size); }

protected:
    ~BasicString() override;

private:
    struct InlineTag {};
    BasicString(InlineTag, const wchar_t* chars, size_t count);
    BasicString(InlineTag, const wchar_t* head, size_t headCount, const wchar_t* tail, size_t tailCount);
    static BasicString* newJoined(const wchar_t* head, size_t headCount, const wchar_t* tail,
                                  size_t tailCount);
    void copyInto(wchar_t* to, const wchar_t* chars, size_t count);
    wchar_t* inlineChars() { return reinterpret_cast<wchar_t*>(this + 1); }
    const wchar_t* inlineChars() const { return reinterpret_cast<const wchar_t*>(this + 1); }
    static size_t charsBytes(size_t count) { return (count + 1) * sizeof(wchar_t); }
    static BasicString* createFromChars(const wchar_t* chars, size_t count);

    int32_t _length = 0;             // beside the count, in the header's padding
    bool _ownsChars = false;         // a block of its own (a string made with new), not the object's
    char* _utf8Cache = nullptr;      // zero-terminated, made on the first utf8()
    const wchar_t* _chars = nullptr; // count characters and a NUL; null for a null string
};

// Largest formatted text of BasicString::format and the log lines.
constexpr int kMaxFormattedLength = 2047;

// Code-page 65001 conversions of zero-terminated text. The result is a new[] array the caller frees with
// delete[]; null on a null argument, invalid input or allocation failure.
char* utf16ToUtf8(const wchar_t* text);
wchar_t* utf8ToUtf16(const char* text);
