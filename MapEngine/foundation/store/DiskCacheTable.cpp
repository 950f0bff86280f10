// The disk cache's table: one row per cached answer, with its headers as text.
#include "foundation/store/DiskCache.h"

#include <sqlite3.h>

#include "foundation/core/BasicData.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "foundation/core/TimeUtils.h"
#include "foundation/net/NetHeaderMap.h"

namespace {

const char* kSelectByKey = "SELECT key, dir, type, size, response_header, "
                           "atime, mtime FROM cache_response WHERE key=?";

bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}

std::wstring trimBlanks(const std::wstring& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

} // namespace

DiskCacheTable* DiskCacheTable::getInstance() {
    static DiskCacheTable* instance = new DiskCacheTable();
    return instance;
}

DiskCacheTable::DiskCacheTable() {
    setFileName(BasicString::create(L"cache.db"));
}

bool DiskCacheTable::checkSchema() {
    if (_schemaChecked) {
        return true;
    }
    _schemaChecked = true;
    sqlite3_stmt* statement = nullptr;
    if (!isOpen() || sqlite3_prepare_v2(db(), kSelectByKey, -1, &statement, nullptr) != SQLITE_OK) {
        logError("overwriting db");
        reset();
    }
    sqlite3_finalize(statement);
    return true;
}

BasicString* DiskCacheTable::headerText(NetHeaderMap* headers) {
    std::wstring text;
    BasicNetHeaderMap* map = dynamic_cast<BasicNetHeaderMap*>(headers);
    if (map) {
        for (const auto& [name, value] : map->entries()) {
            if (!name.empty() && value && !value->isEmpty()) {
                text += name + L": " + value->c_str() + L"\r\n";
            }
        }
    }
    return BasicString::createFromStdString(text);
}

NetHeaderMap* DiskCacheTable::parseHeaderText(const char* text) {
    BasicNetHeaderMap* map = autoreleased(new BasicNetHeaderMap());
    BasicString* whole = text ? BasicString::createFromUtf8(text) : nullptr;
    if (!whole || whole->isNull()) {
        return map;
    }
    const std::wstring all = whole->c_str();
    size_t begin = 0;
    while (begin <= all.size()) {
        size_t end = all.find(L'\n', begin);
        if (end == std::wstring::npos) {
            end = all.size();
        }
        const std::wstring line = all.substr(begin, end - begin);
        const size_t colon = line.find(L':');
        if (colon != std::wstring::npos) {
            const std::wstring name = trimBlanks(line.substr(0, colon));
            const std::wstring value = trimBlanks(line.substr(colon + 1));
            map->set(name.c_str(), BasicString::createFromStdString(value));
        }
        begin = end + 1;
    }
    return map;
}

DiskCacheEntity* DiskCacheTable::select(BasicString* key) {
    SqliteStatement statement(this, kSelectByKey);
    if (!statement.ok()) {
        return nullptr;
    }
    statement.bindText(1, key);
    if (statement.step() != SQLITE_ROW) {
        return nullptr;
    }
    DiskCacheEntity* entity = DiskCacheEntity::create();
    entity->setKey(statement.columnString(0));
    entity->setDir(statement.columnString(1));
    entity->type = statement.columnInt(2);
    entity->size = statement.columnInt(3);
    entity->setHeaders(parseHeaderText(reinterpret_cast<const char*>(statement.columnText(4))));
    entity->setAccessTime(createTimeValue(statement.columnDouble(5)));
    entity->setModifyTime(createTimeValue(statement.columnDouble(6)));
    return entity;
}

void DiskCacheTable::touch(BasicString* key) {
    SqliteStatement statement(this, "UPDATE cache_response SET atime=? WHERE key=?");
    if (!statement.ok()) {
        return;
    }
    statement.bindDouble(1, unixTimeSeconds());
    statement.bindText(2, key);
    if (statement.step() != SQLITE_DONE) {
        logError("failed to update");
    }
}

void DiskCacheTable::remove(BasicString* key) {
    SqliteStatement statement(this, "DELETE FROM cache_response WHERE key=?");
    if (!statement.ok()) {
        return;
    }
    statement.bindText(1, key);
    if (statement.step() != SQLITE_DONE) {
        logError("failed to delete");
    }
}

void DiskCacheTable::update(DiskCacheEntity* entity) {
    SqliteStatement statement(this, "UPDATE cache_response SET dir=?, type=?, "
                                    "size=?, response_header=?, atime=?, "
                                    "mtime=? WHERE key=?");
    if (!statement.ok()) {
        return;
    }
    const double now = unixTimeSeconds();
    statement.bindText(1, entity->dir());
    statement.bindInt(2, entity->type);
    statement.bindInt(3, entity->size);
    statement.bindText(4, headerText(entity->headers()));
    statement.bindDouble(5, now);
    statement.bindDouble(6, now);
    statement.bindText(7, entity->key());
    if (statement.step() != SQLITE_DONE) {
        logError("failed to update");
    }
}

int32_t DiskCacheTable::insert(DiskCacheEntity* entity) {
    SqliteStatement statement(this, "INSERT INTO cache_response (key, dir, type, "
                                    "size, response_header, atime, "
                                    "mtime) VALUES(?, ?, ?, ?, ?, ?, ?)");
    if (!statement.ok()) {
        return 0;
    }
    const double now = unixTimeSeconds();
    statement.bindText(1, entity->key());
    statement.bindText(2, entity->dir());
    statement.bindInt(3, entity->type);
    statement.bindInt(4, entity->size);
    statement.bindText(5, headerText(entity->headers()));
    statement.bindDouble(6, now);
    statement.bindDouble(7, now);
    const int code = statement.step();
    if (code == SQLITE_DONE) {
        return static_cast<int32_t>(sqlite3_last_insert_rowid(db()));
    }
    if (code == SQLITE_ERROR) {
        logError("failed to insert");
    }
    return -1;
}

void DiskCacheTable::upsert(DiskCacheEntity* entity) {
    if (insert(entity) < 1) {
        update(entity);
    }
}

DiskCacheEntityList* DiskCacheTable::selectOldest(int32_t offset, int32_t count) {
    DiskCacheEntityList* list = DiskCacheEntityList::create();
    SqliteStatement statement(this, "SELECT key, dir, type, size, atime, mtime "
                                    "FROM cache_response ORDER BY atime "
                                    "desc LIMIT ?, ?");
    if (!statement.ok()) {
        return list;
    }
    statement.bindInt(1, offset);
    statement.bindInt(2, count);
    while (statement.step() == SQLITE_ROW) {
        DiskCacheEntity* entity = DiskCacheEntity::create();
        entity->setKey(statement.columnString(0));
        entity->setDir(statement.columnString(1));
        entity->type = statement.columnInt(2);
        entity->size = statement.columnInt(3);
        entity->setAccessTime(createTimeValue(statement.columnDouble(4)));
        entity->setModifyTime(createTimeValue(statement.columnDouble(5)));
        list->add(entity);
    }
    return list;
}
