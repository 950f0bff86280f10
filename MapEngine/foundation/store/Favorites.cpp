#include "foundation/store/Favorites.h"

#include <string>

#include <sqlite3.h>

#include "foundation/core/BasicString.h"
#include "foundation/core/TimeUtils.h"
#include "platform/text.h"

FavoriteItem::FavoriteItem() {
    setCoordTypeName(BasicString::create(L"wcong"));
}

FavoriteItem::~FavoriteItem() {
    releaseAndClear(_name);
    releaseAndClear(_coordTypeName);
    releaseAndClear(_attachment);
}

FavoriteItemList* FavoriteItemList::create() {
    return autoreleased(new FavoriteItemList());
}

FavoriteDB::FavoriteDB() {
    setDbDirectory(store::historyDirectory());
    setFileName(BasicString::create(L"favorite.db"));
}

namespace {

// The runtime's _gcvt with its largest digit count: plain decimals, trailing zeros dropped. The buffer
// holds the 349 digits with sign, point and exponent.
std::string numberText(float value) {
    char buffer[512];
    return _gcvt(static_cast<double>(value), 349, buffer);
}

} // namespace

BasicString* FavoriteDB::coordsText(FavoriteItem* item) {
    std::string text;
    for (size_t i = 0; i < item->positions.size(); ++i) {
        if (i > 0) {
            text += '|';
        }
        text += numberText(item->positions[i].x) + ',' + numberText(item->positions[i].y);
    }
    return BasicString::createFromUtf8(text.c_str());
}

void FavoriteDB::parseCoords(BasicString* text, FavoriteItem* item) {
    const char* utf8 = text ? text->utf8() : nullptr;
    if (!utf8) {
        return;
    }
    std::vector<std::string> tokens;
    std::string current;
    for (const char* p = utf8;; ++p) {
        if (*p == ',' || *p == '|' || *p == '\0') {
            if (!current.empty()) {
                tokens.push_back(current);
            }
            current.clear();
            if (*p == '\0') {
                break;
            }
        } else {
            current.push_back(*p);
        }
    }
    for (size_t i = 0; i + 1 < tokens.size(); i += 2) {
        item->positions.emplace_back(platform::atofC(tokens[i].c_str()),
                                     platform::atofC(tokens[i + 1].c_str()), item->coordSystem);
    }
}

void FavoriteDB::insert(FavoriteItem* item) {
    if (!item || !item->name() || item->name()->isEmpty()) {
        return;
    }
    runStatement(
        "INSERT INTO favorite (id, remote_id, name, type, coord_type, coords, result_xml, status, flag, "
        "display_order, atime, mtime, reserved) VALUES(NULL, 0, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, 0)",
        "failed to insert", [&](SqliteStatement& statement) {
            statement.bindText(1, item->name());
            statement.bindInt(2, item->type);
            statement.bindText(3, item->coordTypeName());
            statement.bindText(4, coordsText(item));
            statement.bindInt(5, item->status);
            statement.bindInt(6, item->flag);
            statement.bindDouble(7, item->displayOrder);
            statement.bindDouble(8, item->accessTime);
            statement.bindDouble(9, item->modifyTime);
        });
}

void FavoriteDB::touch(int32_t id) {
    runStatement("UPDATE favorite SET atime=? where id=?", "failed to update",
                 [&](SqliteStatement& statement) {
                     statement.bindDouble(1, unixTimeSeconds());
                     statement.bindInt(2, id);
                 });
}

void FavoriteDB::remove(int32_t id) {
    runStatement("delete from favorite where id=?", "failed to update",
                 [&](SqliteStatement& statement) { statement.bindInt(1, id); });
}

FavoriteItemList* FavoriteDB::selectAll(int32_t limit) {
    SqliteStatement statement(this, "SELECT id, remote_id, name, coord_type, coords FROM favorite");
    if (!statement.ok()) {
        return nullptr;
    }
    FavoriteItemList* items = FavoriteItemList::create();
    int32_t count = 0;
    while (statement.step() == SQLITE_ROW) {
        FavoriteItem* item = autoreleased(new FavoriteItem());
        item->id = statement.columnInt(0);
        item->remoteId = statement.columnInt(1);
        item->setName(statement.columnString(2));
        item->setCoordTypeName(statement.columnString(3));
        // The positions keep the item's system (wcong), whatever coord_type says: the application
        // stores wcong points only.
        parseCoords(statement.columnString(4), item);
        items->add(item);
        if (count++ > limit) {
            break;
        }
    }
    return items;
}

FavoriteManager* FavoriteManager::getInstance() {
    static FavoriteManager* instance = [] {
        FavoriteManager* manager = new FavoriteManager();
        manager->install();
        return manager;
    }();
    return instance;
}

FavoriteManager::FavoriteManager() : _database(new FavoriteDB()) {}

FavoriteManager::~FavoriteManager() {
    _database->release();
}

bool FavoriteManager::install() {
    return _database->installDatabase();
}

void FavoriteManager::addFavorite(BasicString* name, const CoordPoint& point) {
    if (!name || name->isEmpty()) {
        return;
    }
    FavoriteItem* item = autoreleased(new FavoriteItem());
    item->setName(name);
    item->coordSystem = point.system;
    item->setCoordTypeName(BasicString::create(coordinateSystemName(point.system)));
    item->positions.push_back(point);
    item->accessTime = item->modifyTime = unixTimeSeconds();
    _database->insert(item);
}

FavoriteItemList* FavoriteManager::loadAll(int32_t limit) {
    return _database->selectAll(limit);
}

void FavoriteManager::touch(int32_t id) {
    _database->touch(id);
}

void FavoriteManager::remove(int32_t id) {
    _database->remove(id);
}
