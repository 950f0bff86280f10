// Shared inside the text area.
#pragma once

#include <locale.h>

#include <cstddef>
#include <string>

namespace platform::text {

// The C locale, for number conversions that must not follow the user's locale.
locale_t cLocale();

// Decodes one UTF-8 sequence at s[i] (n bytes in all). On success stores the code point, moves i past
// the sequence and answers true; on malformed input (overlong forms, surrogates, values beyond
// U+10FFFF, cut or stray bytes) moves i past one byte and answers false.
bool decodeUtf8(const char* s, size_t n, size_t& i, char32_t& codePoint);
// Appends the UTF-8 form of a valid code point.
void appendUtf8(std::string& out, char32_t codePoint);
inline bool validScalar(char32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

} // namespace platform::text
