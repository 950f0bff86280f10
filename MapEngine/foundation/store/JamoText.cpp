#include "foundation/store/JamoText.h"

#include <climits>
#include <cstdlib>

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

namespace jamo {

namespace {

// ICU's two-pass conversions: ask for the length, then convert into a buffer of that size.
template <class Out, class Convert> bool preflighted(Out& out, Convert convert) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = convert(nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return false;
    }
    status = U_ZERO_ERROR;
    Out result(static_cast<size_t>(needed) + 1, 0);
    needed = convert(result.data(), needed + 1, &status);
    if (U_FAILURE(status)) {
        return false;
    }
    result.resize(static_cast<size_t>(needed));
    out.swap(result);
    return true;
}

UChar* icu(char16_t* text) {
    return reinterpret_cast<UChar*>(text);
}
const UChar* icu(const char16_t* text) {
    return reinterpret_cast<const UChar*>(text);
}

} // namespace

bool nfkd(const std::u16string& text, std::u16string& out) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer = unorm2_getNFKDInstance(&status);
    if (U_FAILURE(status)) {
        return false;
    }
    return preflighted(out, [&](char16_t* buffer, int32_t capacity, UErrorCode* error) {
        return unorm2_normalize(normalizer, icu(text.data()), static_cast<int32_t>(text.size()), icu(buffer),
                                capacity, error);
    });
}

std::u16string chosungKeyOfNfkd(const std::u16string& normalized) {
    std::u16string key;
    key.reserve(normalized.size());
    for (char16_t c : normalized) {
        if (!isMedialVowel(c) && !isFinalConsonant(c)) {
            key.push_back(c);
        }
    }
    return key;
}

static bool isJamoOrLatin(char16_t c) {
    return isInitialConsonant(c) || isMedialVowel(c) || isFinalConsonant(c) || isLatinLetter(c);
}

bool matchNfkd(const std::u16string& key, const std::u16string& typed) {
    const size_t m = key.size();
    const size_t n = typed.size();
    if (n == 0 || m == 0 || isMedialVowel(typed[0]) || isFinalConsonant(typed[0])) {
        return false;
    }
    size_t i = 0;
    size_t j = 0;
    bool r = false;
    while (i < n) {
        const char16_t t = typed[i];
        if (!isJamoOrLatin(t)) {
            if (j >= m) {
                return r;
            }
            ++i;
            continue;
        }
        if (i == 0) {
            // The first typed unit is tried against each unit of the key in turn.
            if (t == key[j]) {
                r = true;
                i = 1;
            }
            ++j;
            if (j >= m) {
                return r;
            }
            continue;
        }
        if (isInitialConsonant(t)) {
            // A typed initial consonant may jump over the rest of the key's current syllable.
            while (j < m && !isInitialConsonant(key[j])) {
                ++j;
            }
            if (j >= m) {
                return false;
            }
        }
        if (t == key[j]) {
            r = true;
            ++j;
            if (j >= m) {
                return r;
            }
            ++i;
        } else {
            // Start the typed text again from the key's current position; there is no going back.
            r = false;
            ++j;
            if (j >= m) {
                return r;
            }
            i = 0;
        }
    }
    return r;
}

bool utf8ToUtf16(const char* text, size_t length, std::u16string& out) {
    out.clear();
    return text && preflighted(out, [&](char16_t* buffer, int32_t capacity, UErrorCode* error) {
               int32_t needed = 0;
               u_strFromUTF8(icu(buffer), capacity, &needed, text, static_cast<int32_t>(length), error);
               return needed;
           });
}

bool utf16ToUtf8(const std::u16string& text, std::string& out) {
    out.clear();
    return preflighted(out, [&](char* buffer, int32_t capacity, UErrorCode* error) {
        int32_t needed = 0;
        u_strToUTF8(buffer, capacity, &needed, icu(text.data()), static_cast<int32_t>(text.size()), error);
        return needed;
    });
}

bool NfkdScratch::normalizeUtf8(const char* text, size_t length) {
    if (!text) {
        return false;
    }
    // A UTF-8 text never needs more UTF-16 units than it has bytes.
    _source.resize(length + 1);
    UErrorCode status = U_ZERO_ERROR;
    int32_t units = 0;
    u_strFromUTF8(reinterpret_cast<UChar*>(_source.data()), static_cast<int32_t>(_source.size()), &units,
                  text, static_cast<int32_t>(length), &status);
    if (U_FAILURE(status)) {
        return false;
    }
    const UNormalizer2* normalizer = unorm2_getNFKDInstance(&status);
    if (U_FAILURE(status)) {
        return false;
    }
    // A syllable decomposes into at most three jamo; grow and try again for anything longer.
    _normalized.resize(static_cast<size_t>(units) * 3 + 1);
    for (int attempt = 0; attempt < 2; ++attempt) {
        status = U_ZERO_ERROR;
        const int32_t written = unorm2_normalize(normalizer, reinterpret_cast<const UChar*>(_source.data()),
                                                 units, reinterpret_cast<UChar*>(_normalized.data()),
                                                 static_cast<int32_t>(_normalized.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            _normalized.resize(static_cast<size_t>(written) + 1);
            continue;
        }
        if (U_FAILURE(status)) {
            return false;
        }
        _normalized.resize(static_cast<size_t>(written));
        return true;
    }
    return false;
}

bool chosungKeyOfUtf8(const std::string& word, std::string& key) {
    std::u16string wide;
    std::u16string normalized;
    if (!utf8ToUtf16(word.data(), word.size(), wide) || !nfkd(wide, normalized)) {
        return false;
    }
    return utf16ToUtf8(chosungKeyOfNfkd(normalized), key);
}

} // namespace jamo

static int32_t decimalValue(const std::string& token) {
    // The runtime's atoi: leading blanks, a sign, digits; clamped instead of overflowing.
    const char* p = token.c_str();
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    long long value = std::strtoll(p, nullptr, 10);
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

std::vector<SeedWord> parseSeedWordList(const char* bytes, size_t size) {
    std::vector<std::string> tokens;
    std::string current;
    for (size_t k = 0; k < size && bytes[k] != '\0'; ++k) {
        const char c = bytes[k];
        if (c == ',' || c == '\r' || c == '\n') {
            if (!current.empty()) {
                tokens.push_back(current);
                current.clear();
            }
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) {
        tokens.push_back(current);
    }
    std::vector<SeedWord> words;
    for (size_t k = 0; k + 1 < tokens.size(); k += 2) {
        words.push_back(SeedWord{tokens[k], decimalValue(tokens[k + 1])});
    }
    return words;
}
