#include "foundation/store/WordHistory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include <sqlite3.h>

#include "foundation/core/BasicString.h"
#include "foundation/core/LocalizedTextTable.h"
#include "foundation/core/Log.h"
#include "foundation/core/TimeUtils.h"
#include "foundation/engine/EngineGlobals.h"
#include "foundation/store/JamoText.h"
#include "platform/resources.h"
#include "platform/text.h"

// ---- entities -----------------------------------------------------------------------------------------

WordHistoryEntity* WordHistoryEntity::create() {
    return autoreleased(new WordHistoryEntity());
}

WordHistoryEntity::~WordHistoryEntity() {
    releaseAndClear(_key);
    releaseAndClear(_chosungKey);
    releaseAndClear(_address);
}

WordHistoryEntityList* WordHistoryEntityList::create() {
    return autoreleased(new WordHistoryEntityList());
}

// ---- NFKD text ----------------------------------------------------------------------------------------

NfkdUnicodeString* NfkdUnicodeString::create(BasicString* text) {
    return autoreleased(new NfkdUnicodeString(text));
}

NfkdUnicodeString::NfkdUnicodeString(BasicString* text) {
    if (!text || text->isNull() || !jamo::nfkd(platform::toUtf16(text->c_str()), _units)) {
        _units.clear();
        return;
    }
    _normalized = new BasicString(platform::fromUtf16(_units));
}

NfkdUnicodeString::~NfkdUnicodeString() {
    releaseAndClear(_normalized);
}

int32_t NfkdUnicodeString::length() const {
    return static_cast<int32_t>(_units.size());
}

char16_t NfkdUnicodeString::charAt(int32_t index) const {
    return (index >= 0 && index < length()) ? _units[static_cast<size_t>(index)] : u'\0';
}

// ---- keys and matching --------------------------------------------------------------------------------

BasicString* makeChosungKey(BasicString* text) {
    NfkdUnicodeString* normalized = NfkdUnicodeString::create(text);
    if (normalized->isNull()) {
        return nullptr;
    }
    return BasicString::createFromStdString(platform::fromUtf16(jamo::chosungKeyOfNfkd(normalized->units())));
}

namespace {

// The prefix pattern of a key: what the user typed stays literal, even '%' and '_'.
std::string likePrefix(const char* key) {
    std::string pattern;
    for (const char* p = key; *p; ++p) {
        if (*p == '%' || *p == '_' || *p == '\\') {
            pattern.push_back('\\');
        }
        pattern.push_back(*p);
    }
    pattern.push_back('%');
    return pattern;
}

} // namespace

bool jamoMatch(BasicString* key, BasicString* text) {
    NfkdUnicodeString* normalizedKey = NfkdUnicodeString::create(key);
    NfkdUnicodeString* typed = NfkdUnicodeString::create(text);
    return !normalizedKey->isNull() && !typed->isNull() &&
           jamo::matchNfkd(normalizedKey->units(), typed->units());
}

// ---- the seed word list -------------------------------------------------------------------------------

WordHistoryEntityList* loadSeedWordList() {
    HRSRC resource =
        FindResourceW(moduleInstance(), MAKEINTRESOURCEW(kSeedWordListResourceId), L"DATABASEFILES");
    if (!resource) {
        logError(L"cannot call ::FindResource");
        return nullptr;
    }
    HGLOBAL loaded = LoadResource(moduleInstance(), resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) {
        if (!loaded) {
            logError(L"cannot call ::LoadResource");
        }
        logError(L"cannot call ::LockResource");
        return nullptr;
    }
    const size_t size = SizeofResource(moduleInstance(), resource);
    WordHistoryEntityList* list = WordHistoryEntityList::create();
    for (const SeedWord& seed : parseSeedWordList(static_cast<const char*>(bytes), size)) {
        WordHistoryEntity* entity = WordHistoryEntity::create();
        entity->setKey(BasicString::createFromUtf8(seed.word.c_str()));
        entity->setAddress(BasicString::create(L""));
        entity->priority = seed.priority;
        entity->wordType = kWordTypeSeed;
        list->add(entity);
    }
    return list;
}

// ---- the table ----------------------------------------------------------------------------------------

WordHistoryTable::WordHistoryTable() : HistoryTable("word_history", 500, 4) {
    setPath(L"history.db");
}

int32_t WordHistoryTable::countSeedWords() {
    if (!isOpen()) {
        return 0;
    }
    SqliteStatement statement(this, "SELECT count(*) FROM word_history where wordType=0");
    return statement.step() == SQLITE_ROW ? statement.columnInt(0) : 0;
}

bool WordHistoryTable::exists(BasicString* key, const CoordPoint& point) {
    if (!isOpen()) {
        return false;
    }
    SqliteStatement statement(this,
                              "SELECT key, updatetime FROM word_history where key=? and posX=? and posY=?");
    if (!statement.ok()) {
        return false;
    }
    statement.bindText(1, key);
    statement.bindDouble(2, point.x);
    statement.bindDouble(3, point.y);
    const int code = statement.step();
    if (code == SQLITE_ERROR) {
        logError("failed to select");
    }
    return code == SQLITE_ROW;
}

void WordHistoryTable::touch(BasicString* key, const CoordPoint& point) {
    if (!isOpen()) {
        return;
    }
    runStatement(
        "UPDATE word_history SET updatetime=?, hitcount=hitcount+1, priority=1 where key=? and posX=? and "
        "posY=?",
        "failed to update", [&](SqliteStatement& statement) {
            statement.bindDouble(1, unixTimeSeconds());
            statement.bindText(2, key);
            statement.bindDouble(3, point.x);
            statement.bindDouble(4, point.y);
        });
}

void WordHistoryTable::insert(WordHistoryEntity* entity) {
    if (!isOpen() || !entity) {
        return;
    }
    runStatement(
        "INSERT INTO word_history (key, chosungKey, address, posX, posY, priority, hitcount, updatetime, "
        "wordType, reserved) VALUES(?, ?, ?, ?, ?, ?, 1, ?, ?, 1)",
        "failed to insert", [&](SqliteStatement& statement) {
            statement.bindText(1, entity->key());
            statement.bindText(2, entity->chosungKey());
            statement.bindText(3, entity->address());
            statement.bindDouble(4, entity->posX);
            statement.bindDouble(5, entity->posY);
            statement.bindInt(6, entity->priority);
            statement.bindDouble(7,
                                 entity->wordType == kWordTypeSeed ? kSeedWordUpdateTime : unixTimeSeconds());
            statement.bindInt(8, entity->wordType);
        });
}

void WordHistoryTable::trim() {
    if (!isOpen()) {
        return;
    }
    char sql[1024];
    std::snprintf(
        sql, sizeof(sql),
        "DELETE FROM %s WHERE updatetime < (SELECT updatetime FROM word_history WHERE wordType=%d ORDER "
        "BY updatetime DESC LIMIT %d, 1) and wordType=%d",
        tableName().c_str(), kWordTypeUser, maxRows() - 1, kWordTypeUser);
    exec(sql);
}

WordHistoryEntityList* WordHistoryTable::searchByChosung(BasicString* text, BasicString* chosungKey,
                                                         bool distinctWords, int32_t limit) {
    if (!isOpen()) {
        return nullptr;
    }
    WordHistoryEntityList* list = WordHistoryEntityList::create();
    const char* utf8Key = SqliteDatabase::toUtf8(chosungKey);
    const std::string key = utf8Key ? utf8Key : "";
    // LIKE ignores ASCII case and so cannot use the chosungKey index. For a key without ASCII letters it
    // selects exactly the keys in [key, key with its last byte raised), which the index finds at once.
    const bool ranged = !key.empty() && std::none_of(key.begin(), key.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    SqliteStatement statement(this,
                              ranged ? "SELECT key, address, posX, posY FROM word_history where chosungKey "
                                       "like ? escape '\\' and chosungKey >= ? and chosungKey < ? order by "
                                       "updatetime DESC, priority ASC"
                                     : "SELECT key, address, posX, posY FROM word_history where chosungKey "
                                       "like ? escape '\\' order by updatetime DESC, priority ASC");
    if (!statement.ok()) {
        return nullptr;
    }
    statement.bindText(1, likePrefix(key.c_str()).c_str());
    if (ranged) {
        std::string upper = key;
        upper.back() = static_cast<char>(static_cast<unsigned char>(upper.back()) + 1); // UTF-8 has no 0xFF
        statement.bindText(2, key.c_str());
        statement.bindText(3, upper.c_str());
    }
    // The typed text is normalised once; each row's word in the same scratch space.
    NfkdUnicodeString* typed = NfkdUnicodeString::create(text);
    if (typed->isNull()) {
        return list;
    }
    jamo::NfkdScratch row;
    std::set<std::string> seen;
    int32_t count = 0;
    while (statement.step() == SQLITE_ROW) {
        const char* word = reinterpret_cast<const char*>(statement.columnText(0));
        if (!word || !row.normalizeUtf8(word, std::strlen(word)) ||
            !jamo::matchNfkd(row.units(), typed->units())) {
            continue;
        }
        if (distinctWords && !seen.insert(word).second) {
            continue;
        }
        WordHistoryEntity* entity = WordHistoryEntity::create();
        entity->setKey(statement.columnString(0));
        if (!distinctWords) {
            entity->setAddress(statement.columnString(1));
            entity->posX = static_cast<float>(statement.columnDouble(2));
            entity->posY = static_cast<float>(statement.columnDouble(3));
        }
        list->add(entity);
        if (++count > limit) {
            break;
        }
    }
    return list;
}

// ---- the holder ---------------------------------------------------------------------------------------

WordHistory* WordHistory::getInstance() {
    static WordHistory* instance = new WordHistory();
    return instance;
}

WordHistory::WordHistory() : _table(new WordHistoryTable()) {}

WordHistory::~WordHistory() {
    _table->release();
}

void WordHistory::open() {
    _table->installDatabase();
    seedWords();
}

void WordHistory::seedWords() {
    WordHistoryEntityList* list = loadSeedWordList();
    if (!list || list->count() == 0) {
        return;
    }
    // The list repeats a few words; its distinct words are what the table can hold.
    std::set<std::wstring> distinct;
    for (int32_t i = 0; i < list->count(); ++i) {
        distinct.insert(list->objectAt(i)->key()->c_str());
    }
    if (_table->countSeedWords() >= static_cast<int32_t>(distinct.size())) {
        return;
    }
    const CoordPoint origin(0.0, 0.0, kCoordSystemWcong);
    for (int32_t i = 0; i < list->count(); ++i) {
        WordHistoryEntity* entity = list->objectAt(i);
        if (!_table->exists(entity->key(), origin)) {
            entity->setChosungKey(makeChosungKey(entity->key()));
            _table->insert(entity);
        }
    }
}

void WordHistory::addOrTouch(BasicString* word, BasicString* address, const CoordPoint& point) {
    if (!_table->isOpen()) {
        return;
    }
    if (_table->exists(word, point)) {
        _table->touch(word, point);
    } else {
        addWord(word, address, point, 1, kWordTypeUser);
    }
}

void WordHistory::addWord(BasicString* word, BasicString* address, const CoordPoint& point, int32_t priority,
                          int32_t wordType) {
    WordHistoryEntity* entity = WordHistoryEntity::create();
    entity->setKey(word);
    entity->setChosungKey(makeChosungKey(word));
    entity->setAddress(address);
    entity->posX = point.x;
    entity->posY = point.y;
    entity->priority = priority;
    entity->wordType = wordType;
    _table->insert(entity);
}

WordHistoryEntityList* WordHistory::search(BasicString* text, bool distinctWords) {
    BasicString* key = makeChosungKey(text);
    if (!key || key->isEmpty()) {
        return WordHistoryEntityList::create();
    }
    WordHistoryEntityList* list = _table->searchByChosung(text, key, distinctWords, distinctWords ? 50 : 49);
    if (list && !distinctWords) {
        BasicString* here = LocalizedTextTable::instance()->get(L"search.keyword.currentLocation");
        if (here && jamoMatch(here, text)) {
            WordHistoryEntity* entity = WordHistoryEntity::create();
            entity->setKey(here);
            list->insertAt(0, entity);
        }
    }
    return list;
}
