// Text services with the handset runtime's rules.
//
// Wide text is wchar_t (UTF-32 here). In a wide format, %s and %c take wide arguments and %S, %hs, %hc take
// narrow ones (%ls and %ws are wide too); in a narrow format, %s is narrow and %S, %ls, %ws wide.
// Every function of the family bounds its output and always terminates it (when the buffer has room for
// the terminator at all). Never hand one of the program's wide formats to glibc's swprintf.
//
// Sizes are the handset's: "l" is 32 bits (long is, there), "ll", "I64" and "L" on integers 64 bits,
// "I", "z", "t" and "j" pointer-sized, "h" short, "hh" char. Floating point is printed in the C locale
// whatever setlocale says (exponents have at least two digits, as in C). %p prints the pointer's full
// width in upper-case hex; %n writes nothing; an unknown conversion prints its letter; a null string
// prints "(null)". Narrow text in a wide result is read as UTF-8 (invalid bytes become U+FFFD), wide text
// in a narrow result is written as UTF-8.
#pragma once

#include <cstdarg>
#include <string>

#include "platform/types.h"

// Formatting. The _sn and _vsn forms answer the number of characters written without the terminator, or
// -1 when the result was cut to fit (the buffer then holds the cut text, terminated; a count of 0 gets
// nothing written and -1).
int _snwprintf(wchar_t* buffer, size_t count, const wchar_t* format, ...);
int _vsnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, va_list args);
int _snprintf(char* buffer, size_t count, const char* format, ...);
int _vsnprintf(char* buffer, size_t count, const char* format, va_list args);
// The handset's sized swprintf forms under names glibc does not take.
// Bounded to 1024 characters with the terminator, as on the handset; answers the length written.
int wsprintfW(wchar_t* buffer, const wchar_t* format, ...);

// Numbers.
LONG _wtol(const wchar_t* text); // leading blanks, sign, decimal digits; clamped to 32 bits
int _wtoi(const wchar_t* text);
double _wtof(const wchar_t* text); // as platform::atofC
// The handset's form: %g with up to digits significant digits (349 give the exact value of a float),
// trailing zeros dropped, the decimal point always shown ("12.", "12.5") and exponents of at least three
// digits ("1.5e-005"). The caller sizes the buffer (digits + 8 always suffice).
char* _gcvt(double value, int digits, char* buffer);
// Radix 2 to 36, lower-case digits; only radix 10 shows a sign, others the 32-bit pattern.
wchar_t* _itow(int value, wchar_t* buffer, int radix);
char* _itoa(int value, char* buffer, int radix);

// Case-insensitive comparisons (ASCII letters).
int _wcsicmp(const wchar_t* a, const wchar_t* b);
int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count);
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);
wchar_t* _wcsdup(const wchar_t* text);

// Code pages. CP_UTF8 conversions fail (answer 0, ERROR_NO_UNICODE_TRANSLATION) on invalid input:
// malformed UTF-8, and surrogates or values beyond U+10FFFF in wide text. CP_ACP and CP_OEMCP are UTF-8
// too. A length of -1 means zero-terminated (the terminator is converted and counted); a size of 0 asks
// for the needed size.
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 0x00000008
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int length, wchar_t* out, int outSize);
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* text, int length, char* out, int outSize,
                        const char* defaultChar, BOOL* usedDefaultChar);

namespace platform {

// std::string forms of the same conversions; false on invalid input.
bool utf8ToWide(const std::string& utf8, std::wstring& out);
bool wideToUtf8(const std::wstring& wide, std::string& out);
std::string toUtf8(const std::wstring& wide);   // invalid units become U+FFFD
std::wstring fromUtf8(const std::string& utf8); // invalid bytes become U+FFFD

// UTF-16, where a stored file or a peer counts UTF-16 units (ICU, SQLite's text16).
std::u16string toUtf16(const std::wstring& wide);
std::wstring fromUtf16(const std::u16string& utf16);

// atof in the C locale: decimal numbers only (no hex, no inf or nan), whatever the user's locale. Leading
// blanks, a sign, digits with an optional point, an optional exponent; 0 when there is no number.
double atofC(const char* text);

// printf into a std::wstring / std::string with the rules above, cut at maxChars characters.
// *truncated (when given) tells whether the text was cut.
std::wstring formatWide(size_t maxChars, const wchar_t* format, va_list args, bool* truncated = nullptr);
std::string formatNarrow(size_t maxChars, const char* format, va_list args, bool* truncated = nullptr);

} // namespace platform
