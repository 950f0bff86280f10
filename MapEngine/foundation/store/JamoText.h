// Hangul jamo text: NFKD through ICU, initial-consonant keys, the jamo matcher and the seed word list
// format. Plain UTF-16 in and out, so that the template generator of the build shares it with the
// stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace jamo {

// Classes of UTF-16 units after NFKD.
inline bool isInitialConsonant(char16_t c) {
    return c >= 0x1100 && c <= 0x1112;
}
inline bool isMedialVowel(char16_t c) {
    return c >= 0x1161 && c <= 0x1175;
}
inline bool isFinalConsonant(char16_t c) {
    return c >= 0x11A8 && c <= 0x11C2;
}
inline bool isLatinLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// NFKD of text (precomposed syllables split into conjoining jamo, compatibility jamo mapped to them).
// False when ICU refuses the text.
bool nfkd(const std::u16string& text, std::u16string& out);

// Every unit of an NFKD text except medial vowels and final consonants, in order.
std::u16string chosungKeyOfNfkd(const std::u16string& normalized);

// The matcher on NFKD forms: key is the stored word, typed what the user typed.
bool matchNfkd(const std::u16string& key, const std::u16string& typed);

// UTF-8 <-> UTF-16; false on invalid input.
bool utf8ToUtf16(const char* text, size_t length, std::u16string& out);
bool utf16ToUtf8(const std::u16string& text, std::string& out);

// NFKD of many UTF-8 texts in turn with the same scratch space (the suggestion search normalises every
// row it reads).
class NfkdScratch {
public:
    // False when the text is not UTF-8 or ICU refuses it.
    bool normalizeUtf8(const char* text, size_t length);
    const std::u16string& units() const { return _normalized; }

private:
    std::u16string _source;
    std::u16string _normalized;
};

// makeChosungKey on UTF-8 text (the template generator's entry); false when the text is not UTF-8.
bool chosungKeyOfUtf8(const std::string& word, std::string& key);

} // namespace jamo

// One "word,priority" pair of the seed word list.
struct SeedWord {
    std::string word; // UTF-8
    int32_t priority;
};

// Splits the list at every ',', CR and LF (empty pieces vanish) and pairs the pieces as (word, priority);
// the walk stops at a word without a priority.
std::vector<SeedWord> parseSeedWordList(const char* bytes, size_t size);
