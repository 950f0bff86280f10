// The word history: searched keywords and a built-in list of common place words, offered as suggestions
// while a keyword is typed, matched on Korean initial consonants (chosung) as well as on whole jamo.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/core/BaseObject.h"
#include "foundation/core/RetainedList.h"
#include "foundation/geo/CoordPoint.h"
#include "foundation/store/SqliteDatabase.h"

class BasicString;

// Word types of the table.
constexpr int32_t kWordTypeSeed = 0;
constexpr int32_t kWordTypeUser = 1;
// The update time of every seed row.
constexpr double kSeedWordUpdateTime = 946080000.0;
// The seed word list: resource 349 of type "DATABASEFILES".
constexpr int kSeedWordListResourceId = 349;

class WordHistoryEntity : public BaseObject {
    KIVO_RUNTIME_INFO(WordHistoryEntity)

public:
    static WordHistoryEntity* create(); // autoreleased

    BasicString* key() const { return _key; }
    BasicString* chosungKey() const { return _chosungKey; }
    BasicString* address() const { return _address; }
    void setKey(BasicString* key) { setRetained(_key, key); }
    void setChosungKey(BasicString* key) { setRetained(_chosungKey, key); }
    void setAddress(BasicString* address) { setRetained(_address, address); }

    float posX = 0.0f;
    float posY = 0.0f;
    int32_t priority = 0;
    int32_t wordType = -1;

protected:
    ~WordHistoryEntity() override;

private:
    BasicString* _key = nullptr;
    BasicString* _chosungKey = nullptr;
    BasicString* _address = nullptr;
};

class WordHistoryEntityList : public RetainedList<WordHistoryEntity> {
    KIVO_RUNTIME_INFO(WordHistoryEntityList)

public:
    static WordHistoryEntityList* create(); // autoreleased
};

// The NFKD form of a text (null when the text was null or ICU refused it). Lengths and indices count
// UTF-16 units.
class NfkdUnicodeString : public BaseObject {
    KIVO_RUNTIME_INFO(NfkdUnicodeString)

public:
    static NfkdUnicodeString* create(BasicString* text); // autoreleased
    explicit NfkdUnicodeString(BasicString* text);

    virtual int32_t length() const;
    virtual char16_t charAt(int32_t index) const; // 0 outside the text
    BasicString* string() const { return _normalized; }
    bool isNull() const { return _normalized == nullptr; }
    const std::u16string& units() const { return _units; }

protected:
    ~NfkdUnicodeString() override;

private:
    BasicString* _normalized = nullptr;
    std::u16string _units;
};

// The initial-consonant key of a text: its NFKD form without medial vowels and final consonants.
// Autoreleased; null for a null text or one ICU refused.
BasicString* makeChosungKey(BasicString* text);
// Whether a stored word (key) matches what the user typed (text).
bool jamoMatch(BasicString* key, BasicString* text);
// The seed word list of resource 349 (autoreleased); null when the resource cannot be had.
WordHistoryEntityList* loadSeedWordList();

class WordHistoryTable : public HistoryTable {
public:
    WordHistoryTable(); // "word_history", 500 rows, schema 4, "history.db"

    int32_t countSeedWords();
    bool exists(BasicString* key, const CoordPoint& point);
    void touch(BasicString* key, const CoordPoint& point);
    void insert(WordHistoryEntity* entity);
    // The newest 500 user words stay (and any sharing the 500th time); seed words are never trimmed.
    void trim() override;
    // At most limit + 1 entries, user words by recency first, then seed words by priority. Null when the
    // table is closed or the statement cannot be prepared.
    WordHistoryEntityList* searchByChosung(BasicString* text, BasicString* chosungKey, bool distinctWords,
                                           int32_t limit);

protected:
    ~WordHistoryTable() override = default;
};

// The holder of the word history table.
class WordHistory : public PolymorphicRoot {
public:
    static WordHistory* getInstance();

    WordHistory();
    ~WordHistory() override;

    // Installs the table (folder, template, open, schema check, trim), then adds missing seed words.
    void open();
    void addOrTouch(BasicString* word, BasicString* address, const CoordPoint& point);
    void addWord(BasicString* word, BasicString* address, const CoordPoint& point, int32_t priority,
                 int32_t wordType);
    // Suggestions for the typed text: 50 distinct words, or 49 entries with addresses behind the
    // current-location keyword when it matches. Autoreleased; null while the table is closed.
    WordHistoryEntityList* search(BasicString* text, bool distinctWords);

    WordHistoryTable* table() const { return _table; }

private:
    void seedWords();

    WordHistoryTable* _table;
};
