// The printf family with the handset runtime's rules, for wide and narrow formats alike.
//
// Sizes follow the handset: "l" is 32 bits (as long is there), "ll", "I64" and "L" on integers 64 bits,
// "I", "z", "t" and "j" pointer-sized. Floating point goes through glibc in the C locale, so exponents
// have two digits at least. %p prints the pointer's full width in upper-case hex. %n writes nothing.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "internal.h"
#include "platform/text.h"

namespace platform::text {
namespace {

// Where formatted units go: a caller's buffer (capacity units at most) or a string (cut at a limit).
// total counts every unit the result has, written or not.
template <class Ch> struct Sink {
    Ch* buffer = nullptr;
    std::basic_string<Ch>* string = nullptr;
    size_t capacity = 0;
    size_t total = 0;

    void put(Ch c) {
        if (total < capacity) {
            if (buffer) {
                buffer[total] = c;
            } else {
                string->push_back(c);
            }
        }
        ++total;
    }
    void put(const Ch* s, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            put(s[i]);
        }
    }
    void fill(Ch c, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            put(c);
        }
    }
};

struct Spec {
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    int width = 0;
    int precision = -1;
    enum Size { None, Short, Char, Long, LongLong, Pointer } size = None;
    bool wideSize = false;   // "l" or "w": for %c and %s, the wide form
    bool narrowSize = false; // "h": for %c and %s, the narrow form
};

// Pads the body to the width. prefix (sign, "0x") goes before zero padding.
template <class Ch>
void emitPadded(Sink<Ch>& out, const Spec& field, const std::basic_string<Ch>& prefix,
                const std::basic_string<Ch>& body, bool zeroPadAllowed) {
    size_t length = prefix.size() + body.size();
    size_t pad = field.width > 0 && size_t(field.width) > length ? size_t(field.width) - length : 0;
    if (field.left) {
        out.put(prefix.data(), prefix.size());
        out.put(body.data(), body.size());
        out.fill(Ch(' '), pad);
    } else if (field.zero && zeroPadAllowed) {
        out.put(prefix.data(), prefix.size());
        out.fill(Ch('0'), pad);
        out.put(body.data(), body.size());
    } else {
        out.fill(Ch(' '), pad);
        out.put(prefix.data(), prefix.size());
        out.put(body.data(), body.size());
    }
}

template <class Ch> std::basic_string<Ch> widenAscii(const char* s, size_t n) {
    std::basic_string<Ch> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        out.push_back(Ch(static_cast<unsigned char>(s[i])));
    }
    return out;
}

template <class Ch>
void emitInteger(Sink<Ch>& out, Spec field, char conversion, unsigned long long magnitude, bool negative) {
    const bool isSigned = conversion == 'd' || conversion == 'i';
    unsigned base = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
    const char* digits = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    char text[72];
    size_t n = 0;
    for (unsigned long long v = magnitude; v; v /= base) {
        text[n++] = digits[v % base];
    }
    // precision: at least that many digits; a zero with precision 0 has none.
    size_t minimum = field.precision < 0 ? 1 : size_t(field.precision);
    std::basic_string<Ch> body;
    if (base == 8 && field.alternate && minimum <= n) {
        minimum = n + 1; // octal's alternate form starts with a 0
    }
    if (minimum > n) {
        body.append(minimum - n, Ch('0'));
    }
    for (size_t i = n; i > 0; --i) {
        body.push_back(Ch(text[i - 1]));
    }
    std::basic_string<Ch> prefix;
    if (isSigned) {
        if (negative) {
            prefix.push_back(Ch('-'));
        } else if (field.plus) {
            prefix.push_back(Ch('+'));
        } else if (field.space) {
            prefix.push_back(Ch(' '));
        }
    }
    if (base == 16 && field.alternate && magnitude != 0) {
        prefix.push_back(Ch('0'));
        prefix.push_back(Ch(conversion));
    }
    emitPadded(out, field, prefix, body, field.precision < 0);
}

template <class Ch> void emitFloat(Sink<Ch>& out, const Spec& field, char conversion, double value) {
    char format[32];
    size_t f = 0;
    format[f++] = '%';
    if (field.left) {
        format[f++] = '-';
    }
    if (field.plus) {
        format[f++] = '+';
    }
    if (field.space) {
        format[f++] = ' ';
    }
    if (field.alternate) {
        format[f++] = '#';
    }
    if (field.zero) {
        format[f++] = '0';
    }
    format[f++] = '*';
    format[f++] = '.';
    format[f++] = '*';
    format[f++] = conversion;
    format[f] = 0;
    const int precision = field.precision < 0 ? 6 : field.precision;
    locale_t previous = uselocale(cLocale());
    char small[512];
    int n = std::snprintf(small, sizeof small, format, field.width, precision, value);
    std::vector<char> large;
    const char* text = small;
    if (n >= int(sizeof small)) {
        large.resize(size_t(n) + 1);
        std::snprintf(large.data(), large.size(), format, field.width, precision, value);
        text = large.data();
    }
    uselocale(previous);
    if (n > 0) {
        auto converted = widenAscii<Ch>(text, size_t(n));
        out.put(converted.data(), converted.size());
    }
}

// A text argument in the output's own units, at most precision source characters.
std::basic_string<wchar_t> textUnits(const wchar_t* s, int precision, wchar_t) {
    size_t n = 0;
    while ((precision < 0 || n < size_t(precision)) && s[n]) {
        ++n;
    }
    return std::wstring(s, n);
}
std::basic_string<char> textUnits(const char* s, int precision, char) {
    size_t n = precision < 0 ? std::strlen(s) : strnlen(s, size_t(precision));
    return std::string(s, n);
}
std::basic_string<wchar_t> textUnits(const char* s, int precision, wchar_t) {
    // narrow text in a wide output: UTF-8, invalid bytes as U+FFFD; precision counts wide characters
    std::wstring wide = fromUtf8(std::string(s));
    if (precision >= 0 && wide.size() > size_t(precision)) {
        wide.resize(size_t(precision));
    }
    return wide;
}
std::basic_string<char> textUnits(const wchar_t* s, int precision, char) {
    return toUtf8(textUnits(s, precision, wchar_t()));
}

template <class Ch, class Arg> void emitText(Sink<Ch>& out, const Spec& field, const Arg* s) {
    static const Arg nullText[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
    auto body = textUnits(s ? s : nullText, field.precision, Ch());
    emitPadded(out, field, std::basic_string<Ch>(), body, false);
}

template <class Ch> void emitChar(Sink<Ch>& out, const Spec& field, char32_t c) {
    std::basic_string<Ch> body;
    if constexpr (sizeof(Ch) == 1) {
        std::string utf8;
        appendUtf8(utf8, validScalar(c) ? c : 0xFFFD);
        body = utf8;
    } else {
        body.push_back(Ch(c));
    }
    emitPadded(out, field, std::basic_string<Ch>(), body, false);
}

// The arguments being read: one position shared by the parser (for "*") and the writer.
struct Arguments {
    va_list list;
};

// Reads a directive's flags, width and precision from p (just past its '%'), "*" taking an argument.
// Answers where the size prefix or the conversion begins.
template <class Ch> const Ch* parseFlagsWidthPrecision(const Ch* p, Arguments& args, Spec& field) {
    for (;; ++p) {
        if (*p == Ch('-')) {
            field.left = true;
        } else if (*p == Ch('+')) {
            field.plus = true;
        } else if (*p == Ch(' ')) {
            field.space = true;
        } else if (*p == Ch('#')) {
            field.alternate = true;
        } else if (*p == Ch('0')) {
            field.zero = true;
        } else {
            break;
        }
    }
    if (*p == Ch('*')) {
        field.width = va_arg(args.list, int);
        if (field.width < 0) {
            field.left = true;
            field.width = field.width == INT32_MIN ? 0 : -field.width;
        }
        ++p;
    } else {
        for (; *p >= Ch('0') && *p <= Ch('9'); ++p) {
            field.width = field.width < 100000000 ? field.width * 10 + int(*p - Ch('0')) : field.width;
        }
    }
    if (*p == Ch('.')) {
        ++p;
        field.precision = 0;
        if (*p == Ch('*')) {
            field.precision = va_arg(args.list, int);
            if (field.precision < 0) {
                field.precision = -1;
            }
            ++p;
        } else {
            for (; *p >= Ch('0') && *p <= Ch('9'); ++p) {
                field.precision =
                    field.precision < 100000000 ? field.precision * 10 + int(*p - Ch('0')) : field.precision;
            }
        }
    }
    return p;
}

// Reads a size prefix ("h", "hh", "l", "ll", "w", "L", "q", "I", "I32", "I64", "z", "t", "j") from p.
// Answers where the conversion letter is.
template <class Ch> const Ch* parseSize(const Ch* p, Spec& field) {
    if (*p == Ch('h')) {
        field.narrowSize = true;
        field.size = Spec::Short;
        if (*++p == Ch('h')) {
            field.size = Spec::Char;
            ++p;
        }
    } else if (*p == Ch('l')) {
        field.wideSize = true;
        field.size = Spec::Long;
        if (*++p == Ch('l')) {
            field.size = Spec::LongLong;
            ++p;
        }
    } else if (*p == Ch('w')) {
        field.wideSize = true;
        field.size = Spec::Long;
        ++p;
    } else if (*p == Ch('L') || *p == Ch('q')) {
        field.size = Spec::LongLong;
        ++p;
    } else if (*p == Ch('I')) {
        if (p[1] == Ch('6') && p[2] == Ch('4')) {
            field.size = Spec::LongLong;
            p += 3;
        } else if (p[1] == Ch('3') && p[2] == Ch('2')) {
            field.size = Spec::Long;
            p += 3;
        } else {
            field.size = Spec::Pointer;
            ++p;
        }
    } else if (*p == Ch('z') || *p == Ch('t') || *p == Ch('j')) {
        field.size = Spec::Pointer;
        ++p;
    }
    return p;
}

// Whether %c, %C, %s or %S takes a wide argument: %c and %s take the format's own width, %C and %S the
// other; "h" and "l" or "w" choose explicitly.
template <class Ch> bool takesWideArgument(const Spec& field, Ch conversion) {
    constexpr bool wideFormat = sizeof(Ch) != 1;
    if (field.narrowSize) {
        return false;
    }
    if (field.wideSize) {
        return true;
    }
    return conversion == Ch('c') || conversion == Ch('s') ? wideFormat : !wideFormat;
}

// Writes one conversion of a parsed field, taking its argument.
template <class Ch> void writeConversion(Sink<Ch>& out, const Spec& field, Ch conversion, Arguments& args) {
    switch (conversion) {
    case Ch('d'):
    case Ch('i'): {
        long long value;
        if (field.size == Spec::LongLong || field.size == Spec::Pointer) {
            value = va_arg(args.list, long long);
        } else {
            value = va_arg(args.list, int);
            if (field.size == Spec::Short) {
                value = short(value);
            }
            if (field.size == Spec::Char) {
                value = static_cast<signed char>(value);
            }
        }
        unsigned long long magnitude =
            value < 0 ? 0ULL - (unsigned long long)value : (unsigned long long)value;
        emitInteger(out, field, 'd', magnitude, value < 0);
        break;
    }
    case Ch('u'):
    case Ch('o'):
    case Ch('x'):
    case Ch('X'): {
        unsigned long long value;
        if (field.size == Spec::LongLong || field.size == Spec::Pointer) {
            value = va_arg(args.list, unsigned long long);
        } else {
            value = va_arg(args.list, unsigned int);
            if (field.size == Spec::Short) {
                value = static_cast<unsigned short>(value);
            }
            if (field.size == Spec::Char) {
                value = static_cast<unsigned char>(value);
            }
        }
        emitInteger(out, field, char(conversion), value, false);
        break;
    }
    case Ch('f'):
    case Ch('F'):
    case Ch('e'):
    case Ch('E'):
    case Ch('g'):
    case Ch('G'):
    case Ch('a'):
    case Ch('A'):
        emitFloat(out, field, char(conversion), va_arg(args.list, double));
        break;
    case Ch('c'):
    case Ch('C'): {
        const bool wideArgument = takesWideArgument(field, conversion);
        int value = va_arg(args.list, int);
        char32_t c = wideArgument ? char32_t(value) : char32_t(static_cast<unsigned char>(value));
        if (!wideArgument && c >= 0x80) {
            c = 0xFFFD; // a lone byte of a multibyte sequence
        }
        emitChar(out, field, c);
        break;
    }
    case Ch('s'):
    case Ch('S'): {
        if (takesWideArgument(field, conversion)) {
            emitText(out, field, va_arg(args.list, const wchar_t*));
        } else {
            emitText(out, field, va_arg(args.list, const char*));
        }
        break;
    }
    case Ch('p'): {
        Spec pointerSpec = field;
        pointerSpec.precision = int(2 * sizeof(void*));
        pointerSpec.alternate = false;
        emitInteger(out, pointerSpec, 'X', (unsigned long long)(uintptr_t)va_arg(args.list, void*), false);
        break;
    }
    case Ch('n'):
        (void)va_arg(args.list, void*); // never written: a format must not write to memory
        break;
    case Ch('%'):
        out.put(Ch('%'));
        break;
    default:
        out.put(conversion); // unknown conversions print their letter, as the handset's runtime does
        break;
    }
}

template <class Ch> void formatInto(Sink<Ch>& out, const Ch* format, va_list arguments) {
    Arguments args;
    va_copy(args.list, arguments);
    for (const Ch* p = format; *p;) {
        if (*p != Ch('%')) {
            out.put(*p++);
            continue;
        }
        const Ch* start = p++;
        Spec field;
        p = parseSize(parseFlagsWidthPrecision(p, args, field), field);
        const Ch conversion = *p;
        if (!conversion) {
            out.put(start, size_t(p - start)); // a cut directive is written as it stands
            break;
        }
        ++p;
        writeConversion(out, field, conversion, args);
    }
    va_end(args.list);
}

// Bounded form: count units of room, terminator included. Answers the length, or -1 when cut.
template <class Ch> int formatBounded(Ch* buffer, size_t count, const Ch* format, va_list args) {
    if (!format || (!buffer && count > 0)) {
        return -1;
    }
    Sink<Ch> out;
    out.buffer = buffer;
    out.capacity = count > 0 ? count - 1 : 0;
    formatInto(out, format, args);
    if (count == 0) {
        return -1;
    }
    size_t written = out.total < out.capacity ? out.total : out.capacity;
    buffer[written] = Ch(0);
    return out.total <= out.capacity && out.total <= size_t(INT32_MAX) ? int(out.total) : -1;
}

template <class Ch>
std::basic_string<Ch> formatString(size_t maxChars, const Ch* format, va_list args, bool* truncated) {
    std::basic_string<Ch> result;
    if (format) {
        Sink<Ch> out;
        out.string = &result;
        out.capacity = maxChars;
        formatInto(out, format, args);
        if (truncated) {
            *truncated = out.total > maxChars;
        }
    } else if (truncated) {
        *truncated = false;
    }
    return result;
}

} // namespace
} // namespace platform::text

using platform::text::formatBounded;

int _vsnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, va_list args) {
    return formatBounded(buffer, count, format, args);
}

int _snwprintf(wchar_t* buffer, size_t count, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    int n = formatBounded(buffer, count, format, args);
    va_end(args);
    return n;
}

int _vsnprintf(char* buffer, size_t count, const char* format, va_list args) {
    return formatBounded(buffer, count, format, args);
}

int _snprintf(char* buffer, size_t count, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = formatBounded(buffer, count, format, args);
    va_end(args);
    return n;
}

int wsprintfW(wchar_t* buffer, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    int n = formatBounded(buffer, 1024, format, args);
    va_end(args);
    return n < 0 ? int(std::wcslen(buffer)) : n;
}

namespace platform {

std::wstring formatWide(size_t maxChars, const wchar_t* format, va_list args, bool* truncated) {
    return text::formatString(maxChars, format, args, truncated);
}

std::string formatNarrow(size_t maxChars, const char* format, va_list args, bool* truncated) {
    return text::formatString(maxChars, format, args, truncated);
}

} // namespace platform
