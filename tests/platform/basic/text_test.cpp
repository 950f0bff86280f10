#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/kernel.h"
#include "platform/text.h"

namespace {

std::wstring wide(const wchar_t* format, ...) {
    wchar_t buffer[512];
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf(buffer, 512, format, args);
    va_end(args);
    EXPECT_GE(n, 0);
    return buffer;
}

std::string narrow(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    int n = _vsnprintf(buffer, 512, format, args);
    va_end(args);
    EXPECT_GE(n, 0);
    return buffer;
}

TEST(Printf, WideFormatsTakeTheHandsetsArgumentWidths) {
    EXPECT_EQ(wide(L"[%s]", L"검색"), L"[검색]");
    EXPECT_EQ(wide(L"[%ls|%ws]", L"a", L"b"), L"[a|b]");
    EXPECT_EQ(wide(L"[%S|%hs]", "n\xEA\xB8\x80", "x"), L"[n글|x]"); // narrow UTF-8 arguments
    EXPECT_EQ(wide(L"[%c%hc%C]", L'한', 'a', 'b'), L"[한ab]");
    EXPECT_EQ(wide(L"'%s' 검색 결과입니다.", L"카페"), L"'카페' 검색 결과입니다.");
    EXPECT_EQ(wide(L"%s", (const wchar_t*)nullptr), L"(null)");
}

TEST(Printf, NarrowFormatsTakeWideArgumentsForCapitalS) {
    EXPECT_EQ(narrow("[%s|%S|%ls|%ws]", "n", L"한", L"w", L"x"), "[n|\xED\x95\x9C|w|x]");
    EXPECT_EQ(narrow("[%c%C%lc]", 'a', L'b', L'c'), "[abc]");
}

TEST(Printf, NumbersFlagsWidthsAndSizes) {
    struct Row {
        std::wstring got;
        const wchar_t* expected;
    } rows[] = {
        {wide(L"%5d|%-5d|%05d|%+d|% d", 42, 42, 42, 42, 42), L"   42|42   |00042|+42| 42"},
        {wide(L"%x|%X|%#x|%o|%#o|%u", 255, 255, 255, 8, 8, -1), L"ff|FF|0xff|10|010|4294967295"},
        {wide(L"%.3d|%.0d|%*d|%-*d|", 7, 0, 4, 7, 3, 7), L"007||   7|7  |"},
        {wide(L"%.*s|%5.2s|%-3s|", 2, L"abcdef", L"xyz", L"k"), L"ab|   xy|k  |"},
        {wide(L"%I64d|%lld|%I64u", -5000000000LL, 5000000000LL, 18446744073709551615ULL),
         L"-5000000000|5000000000|18446744073709551615"},
        {wide(L"%ld|%lu|%hd|%hu", LONG(-7), DWORD(4000000000u), 65537, 65535 + 2), L"-7|4000000000|1|1"},
        {wide(L"%d|%i", INT32_MIN, INT32_MAX), L"-2147483648|2147483647"},
        {wide(L"%f|%.2f|%8.3f|%-8.1f|", 37.5, 3.14159, 2.5, 1.25), L"37.500000|3.14|   2.500|1.2     |"},
        {wide(L"%e|%E|%g|%G|%g", 12345.678, 0.00012, 0.0001, 1e20, 100.0),
         L"1.234568e+04|1.200000E-04|0.0001|1E+20|100"},
        {wide(L"%%|%y|%l"), L"%|y|%l"}, // unknown letters print; a cut directive stands
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.got, row.expected);
    }
    std::wstring pointer = wide(L"%p", reinterpret_cast<void*>(0xABCD));
    EXPECT_EQ(pointer.size(), 2 * sizeof(void*));
    EXPECT_EQ(pointer.substr(pointer.size() - 4), L"ABCD");
}

TEST(Printf, BoundedOutputAnswersMinusOneWhenCut) {
    wchar_t buffer[8];
    std::wmemset(buffer, L'#', 8);
    EXPECT_EQ(_snwprintf(buffer, 5, L"%s", L"abcdef"), -1);
    EXPECT_STREQ(buffer, L"abcd");
    EXPECT_EQ(buffer[5], L'#'); // nothing beyond the given size
    EXPECT_EQ(_snwprintf(buffer, 4, L"abc"), 3);
    EXPECT_EQ(_snwprintf(buffer, 3, L"abc"), -1); // no room for the terminator: cut
    EXPECT_STREQ(buffer, L"ab");
    buffer[0] = L'#';
    EXPECT_EQ(_snwprintf(buffer, 0, L"abc"), -1);
    EXPECT_EQ(buffer[0], L'#');

    char narrowBuffer[4];
    EXPECT_EQ(_snprintf(narrowBuffer, sizeof narrowBuffer, "%d", 12345), -1);
    EXPECT_STREQ(narrowBuffer, "123");

    // Width and precision taken from outside must not overrun either.
    EXPECT_EQ(_snwprintf(buffer, 8, L"%*d", 100000, 1), -1);
    EXPECT_EQ(std::wcslen(buffer), 7u);
    EXPECT_EQ(_snwprintf(buffer, 8, L"%.400f", 1.0), -1);
    EXPECT_STREQ(buffer, L"1.00000");

    std::wstring text(3000, L'x');
    wchar_t big[2048];
    EXPECT_EQ(_snwprintf(big, 2048, L"%s", text.c_str()), -1);
    EXPECT_EQ(std::wcslen(big), 2047u);
    text.resize(2047);
    EXPECT_EQ(_snwprintf(big, 2048, L"%s", text.c_str()), 2047);
}

std::wstring formatted(size_t maxChars, bool* cut, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring out = platform::formatWide(maxChars, format, args, cut);
    va_end(args);
    return out;
}

TEST(Printf, FormatWideCutsAtTheLimitAndTellsSo) {
    bool cut = true;
    EXPECT_EQ(formatted(10, &cut, L"%s=%d", L"key", 5), L"key=5");
    EXPECT_FALSE(cut);
    EXPECT_EQ(formatted(4, &cut, L"%s=%d", L"key", 5), L"key=");
    EXPECT_TRUE(cut);
}

// Switches the process to a locale whose decimal separator is a comma: an installed one, else one made
// with localedef in a temporary folder. Empty when neither works.
std::string enterCommaLocale(std::string& madeFolder) {
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
        if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
            return name;
        }
    }
    char folder[] = "/tmp/kivo-locale-XXXXXX";
    if (!mkdtemp(folder)) {
        return "";
    }
    madeFolder = folder;
    std::string command = "localedef -i de_DE -f UTF-8 " + madeFolder + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        return "";
    }
    setenv("LOCPATH", folder, 1);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") && std::localeconv()->decimal_point[0] == ',') {
        return "de_DE.UTF-8";
    }
    return "";
}

TEST(Printf, DecimalsStayInTheCLocale) {
    std::string madeFolder;
    std::string name = enterCommaLocale(madeFolder);
    bool entered = !name.empty();
    if (entered) {
        char buffer[64];
        EXPECT_EQ(wide(L"%.2f|%g|%e", 37.5, 0.25, 1.5), L"37.50|0.25|1.500000e+00");
        EXPECT_EQ(narrow("%.1f", 2.5), "2.5");
        EXPECT_EQ(platform::atofC("37.5"), 37.5);
        EXPECT_EQ(_wtof(L"0.125"), 0.125);
        EXPECT_STREQ(_gcvt(12.5, 10, buffer), "12.5");
    }
    std::setlocale(LC_ALL, "C");
    if (!madeFolder.empty()) {
        unsetenv("LOCPATH");
        std::filesystem::remove_all(madeFolder);
    }
    if (!entered) {
        GTEST_SKIP() << "no locale with a decimal comma could be installed or made";
    }
}

TEST(Numbers, WtolReadsDecimalsAndClampsTo32Bits) {
    struct {
        const wchar_t* text;
        LONG expected;
    } rows[] = {
        {L"42abc", 42},
        {L"-7", -7},
        {L"  \t+12", 12},
        {L"abc", 0},
        {L"", 0},
        {L"- 5", 0},
        {L"2147483647", INT32_MAX},
        {L"2147483648", INT32_MAX},
        {L"-2147483648", INT32_MIN},
        {L"-2147483649", INT32_MIN},
        {L"99999999999999999999999", INT32_MAX},
        {L"0x1F", 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(_wtol(row.text), row.expected) << row.text;
        EXPECT_EQ(_wtoi(row.text), row.expected) << row.text;
    }
    EXPECT_EQ(_wtol(nullptr), 0);
}

TEST(Numbers, AtofIsDecimalOnly) {
    struct {
        const char* text;
        double expected;
    } rows[] = {
        {"37.5", 37.5}, {" -2.5e-1x", -0.25}, {"1e3", 1000.0}, {"1e", 1.0},  {".5", 0.5}, {"5.", 5.0},
        {"0x10", 0.0},  {"inf", 0.0},         {"nan", 0.0},    {"1,5", 1.0}, {"", 0.0},   {".", 0.0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(platform::atofC(row.text), row.expected) << row.text;
    }
    EXPECT_EQ(_wtof(L"12.25m"), 12.25);
}

TEST(Numbers, GcvtWritesTheHandsetsForm) {
    char buffer[400];
    EXPECT_STREQ(_gcvt(12.5, 349, buffer), "12.5");
    EXPECT_STREQ(_gcvt(double(3.25f), 349, buffer), "3.25");
    EXPECT_STREQ(_gcvt(12.0, 349, buffer), "12.");
    EXPECT_STREQ(_gcvt(-0.5, 349, buffer), "-0.5");
    EXPECT_STREQ(_gcvt(double(0.1f), 349, buffer), "0.100000001490116119384765625");
    EXPECT_STREQ(_gcvt(1.5e-5, 3, buffer), "1.5e-005");
    EXPECT_STREQ(_gcvt(123456.0, 3, buffer), "1.23e+005");
    // The longest answer of 349 digits fits the caller's buffer and reads back exactly.
    std::memset(buffer, 'Z', sizeof buffer);
    _gcvt(-DBL_MIN, 349, buffer);
    size_t length = std::strlen(buffer);
    EXPECT_LT(length, 360u);
    EXPECT_EQ(buffer[length + 1], 'Z');
    EXPECT_EQ(platform::atofC(buffer), -DBL_MIN);
    _gcvt(double(1234567.125f), 349, buffer);
    EXPECT_EQ(float(platform::atofC(buffer)), 1234567.125f);
}

TEST(Numbers, ItowAndItoa) {
    wchar_t w[40];
    char n[40];
    EXPECT_STREQ(_itow(-42, w, 10), L"-42");
    EXPECT_STREQ(_itow(255, w, 16), L"ff");
    EXPECT_STREQ(_itow(-1, w, 16), L"ffffffff");
    EXPECT_STREQ(_itoa(5, n, 2), "101");
    EXPECT_STREQ(_itoa(INT32_MIN, n, 10), "-2147483648");
}

TEST(Compare, CaseInsensitiveOnAsciiLetters) {
    EXPECT_EQ(_wcsicmp(L"Cookie", L"cOOKIE"), 0);
    EXPECT_LT(_wcsicmp(L"abc", L"ABD"), 0);
    EXPECT_GT(_wcsicmp(L"abcd", L"ABC"), 0);
    EXPECT_EQ(_wcsnicmp(L"Set-Cookie: a", L"set-cookieX", 10), 0);
    EXPECT_EQ(_stricmp("HTTP", "http"), 0);
    EXPECT_EQ(_strnicmp("ab\xC3", "AB\xC3", 3), 0);
    EXPECT_NE(_stricmp("a", "b"), 0);
    wchar_t* copy = _wcsdup(L"한글");
    EXPECT_STREQ(copy, L"한글");
    free(copy);
}

TEST(CodePages, HangulRoundTripWithTheSizeQuery) {
    const char* utf8 = "\xED\x95\x9C\xEA\xB8\x80"; // 한글
    int needed = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    ASSERT_EQ(needed, 3); // two syllables and the terminator
    wchar_t widened[3];
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, utf8, -1, widened, needed), 3);
    EXPECT_STREQ(widened, L"한글");
    wchar_t small[2];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, utf8, -1, small, 2), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));

    int bytes = WideCharToMultiByte(CP_UTF8, 0, widened, -1, nullptr, 0, nullptr, nullptr);
    ASSERT_EQ(bytes, 7);
    char back[7];
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, widened, -1, back, bytes, nullptr, nullptr), 7);
    EXPECT_STREQ(back, utf8);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, utf8, 3, widened, 3), 1); // a length without terminator
}

TEST(CodePages, InvalidInputFails) {
    const char* badUtf8[] = {"\xC3", "a\x80",   "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                             "\xFF", "\xE2\x82"};
    for (const char* text : badUtf8) {
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0), 0) << text;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
        std::wstring out;
        EXPECT_FALSE(platform::utf8ToWide(text, out));
    }
    const wchar_t badWide[][2] = {{wchar_t(0xD800), 0}, {wchar_t(0xDFFF), 0}, {wchar_t(0x110000), 0}};
    for (const auto& text : badWide) {
        SetLastError(0);
        EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr), 0);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
    }
    EXPECT_EQ(MultiByteToWideChar(1200, 0, "a", -1, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // The forgiving forms stand U+FFFD in.
    EXPECT_EQ(platform::fromUtf8("a\xFF"
                                 "b"),
              L"a\xFFFD"
              L"b");
    EXPECT_EQ(platform::toUtf8(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(CodePages, Utf16KeepsSupplementaryCharacters) {
    std::wstring text = L"한a\U0001F600";
    std::u16string utf16 = platform::toUtf16(text);
    EXPECT_EQ(utf16, u"한a\U0001F600");
    EXPECT_EQ(utf16.size(), 4u);
    EXPECT_EQ(platform::fromUtf16(utf16), text);
    EXPECT_EQ(platform::fromUtf16(std::u16string(1, char16_t(0xDC00))), L"\xFFFD");
}

} // namespace
