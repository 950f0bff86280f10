// Number parsing and formatting in the C locale, with the handset runtime's forms.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "internal.h"
#include "platform/text.h"

namespace platform::text {

locale_t cLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

namespace {

template <class Ch> bool isBlank(Ch c) {
    return c == Ch(' ') || c == Ch('\t') || c == Ch('\n') || c == Ch('\v') || c == Ch('\f') || c == Ch('\r');
}

template <class Ch> bool isDigit(Ch c) {
    return c >= Ch('0') && c <= Ch('9');
}

// The decimal number at the start of s (after blanks): sign, digits, point, digits, exponent. Answers
// its ASCII text, empty when there is none.
template <class Ch> std::string decimalPrefix(const Ch* s) {
    while (isBlank(*s)) {
        ++s;
    }
    std::string text;
    if (*s == Ch('+') || *s == Ch('-')) {
        text.push_back(char(*s++));
    }
    bool digits = false;
    for (; isDigit(*s); ++s) {
        text.push_back(char(*s));
        digits = true;
    }
    if (*s == Ch('.')) {
        text.push_back('.');
        for (++s; isDigit(*s); ++s) {
            text.push_back(char(*s));
            digits = true;
        }
    }
    if (!digits) {
        return std::string();
    }
    if (*s == Ch('e') || *s == Ch('E')) {
        std::string exponent(1, 'e');
        const Ch* e = s + 1;
        if (*e == Ch('+') || *e == Ch('-')) {
            exponent.push_back(char(*e++));
        }
        if (isDigit(*e)) {
            for (; isDigit(*e); ++e) {
                exponent.push_back(char(*e));
            }
            text += exponent;
        }
    }
    return text;
}

template <class Ch> double parseDecimal(const Ch* s) {
    if (!s) {
        return 0.0;
    }
    std::string text = decimalPrefix(s);
    return text.empty() ? 0.0 : strtod_l(text.c_str(), nullptr, cLocale());
}

template <class Ch> Ch* formatRadix(long long value, Ch* buffer, int radix) {
    if (!buffer) {
        return buffer;
    }
    if (radix < 2 || radix > 36) {
        buffer[0] = Ch(0);
        return buffer;
    }
    // Only base 10 has a sign; other bases show the 32-bit pattern.
    bool negative = radix == 10 && value < 0;
    unsigned long long magnitude =
        radix == 10 ? (negative ? 0ULL - (unsigned long long)value : (unsigned long long)value)
                    : (unsigned long long)(uint32_t)value;
    char digits[40];
    size_t n = 0;
    do {
        digits[n++] = "0123456789abcdefghijklmnopqrstuvwxyz"[magnitude % unsigned(radix)];
        magnitude /= unsigned(radix);
    } while (magnitude);
    size_t k = 0;
    if (negative) {
        buffer[k++] = Ch('-');
    }
    while (n) {
        buffer[k++] = Ch(digits[--n]);
    }
    buffer[k] = Ch(0);
    return buffer;
}

} // namespace
} // namespace platform::text

using namespace platform::text;

LONG _wtol(const wchar_t* text) {
    if (!text) {
        return 0;
    }
    while (isBlank(*text)) {
        ++text;
    }
    bool negative = false;
    if (*text == L'+' || *text == L'-') {
        negative = *text++ == L'-';
    }
    long long value = 0;
    for (; isDigit(*text); ++text) {
        value = value * 10 + (*text - L'0');
        if (value > 1LL + INT32_MAX) {
            value = 1LL + INT32_MAX; // enough to clamp either way; keep reading the digits
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return LONG(value);
}

int _wtoi(const wchar_t* text) {
    return int(_wtol(text));
}

double _wtof(const wchar_t* text) {
    return parseDecimal(text);
}

namespace platform {
double atofC(const char* text) {
    return parseDecimal(text);
}
} // namespace platform

// The handset's form: %g with that many significant digits, trailing zeros dropped, but the decimal point
// always shown ("12." for twelve) and exponents of three digits at least ("1.5e-005").
char* _gcvt(double value, int digits, char* buffer) {
    if (!buffer) {
        return buffer;
    }
    if (digits < 1) {
        digits = 1;
    }
    locale_t previous = uselocale(cLocale());
    const int n = std::snprintf(nullptr, 0, "%.*g", digits, value);
    std::string text(size_t(n > 0 ? n : 0) + 1, '\0');
    // The measured length again, or nothing: the two calls format the same value alike.
    if (n <= 0 || std::snprintf(text.data(), text.size(), "%.*g", digits, value) != n) {
        text.assign(1, '\0');
    }
    uselocale(previous);
    text.resize(text.size() - 1);
    size_t e = text.find('e');
    std::string mantissa = e == std::string::npos ? text : text.substr(0, e);
    std::string exponent = e == std::string::npos ? std::string() : text.substr(e + 1);
    bool finite = mantissa.find_first_of("0123456789") != std::string::npos;
    if (finite && mantissa.find('.') == std::string::npos) {
        mantissa.push_back('.');
    }
    if (!exponent.empty()) {
        char sign = exponent[0];
        std::string number = exponent.substr(1);
        while (number.size() < 3) {
            number.insert(number.begin(), '0');
        }
        mantissa += 'e';
        mantissa += sign;
        mantissa += number;
    }
    std::memcpy(buffer, mantissa.c_str(), mantissa.size() + 1);
    return buffer;
}

wchar_t* _itow(int value, wchar_t* buffer, int radix) {
    return formatRadix(value, buffer, radix);
}
char* _itoa(int value, char* buffer, int radix) {
    return formatRadix(value, buffer, radix);
}
