// The favourites: named places with one or more positions, in favorite.db beside the history.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/core/BaseObject.h"
#include "foundation/core/RetainedList.h"
#include "foundation/geo/CoordPoint.h"
#include "foundation/store/SqliteDatabase.h"

class BasicString;

class FavoriteItem : public BaseObject {
public:
    FavoriteItem();

    BasicString* name() const { return _name; }
    BasicString* coordTypeName() const { return _coordTypeName; }
    BaseObject* attachment() const { return _attachment; }
    void setName(BasicString* name) { setRetained(_name, name); }
    void setCoordTypeName(BasicString* name) { setRetained(_coordTypeName, name); }
    // What the application hangs on the item; released with it.
    void setAttachment(BaseObject* attachment) { setRetained(_attachment, attachment); }

    int32_t id = 0;
    int32_t remoteId = 0;
    int32_t type = 0;
    int32_t coordSystem = kCoordSystemWcong;
    std::vector<CoordPoint> positions;
    int32_t status = 0;
    int32_t flag = 0;
    double displayOrder = 100.0;
    double accessTime = 0.0;
    double modifyTime = 0.0;

protected:
    ~FavoriteItem() override;

private:
    BasicString* _name = nullptr;
    BasicString* _coordTypeName = nullptr;
    BaseObject* _attachment = nullptr;
};

class FavoriteItemList : public RetainedList<FavoriteItem> {
public:
    static FavoriteItemList* create(); // autoreleased
};

class FavoriteDB : public SqliteDatabase {
public:
    FavoriteDB(); // "favorite.db" in the history's folder

    void insert(FavoriteItem* item);
    void touch(int32_t id);
    void remove(int32_t id);
    // In the table's own row order; at most limit + 2 items. Null when the statement fails.
    FavoriteItemList* selectAll(int32_t limit);

    // "x,y|x,y...", each number in plain decimal with enough digits to give the same float back.
    static BasicString* coordsText(FavoriteItem* item);
    // Appends the positions of the text (pairs of numbers split at ',' and '|') in the item's system.
    static void parseCoords(BasicString* text, FavoriteItem* item);

protected:
    ~FavoriteDB() override = default;
};

class FavoriteManager : public PolymorphicRoot {
public:
    // Created and installed on first use.
    static FavoriteManager* getInstance();

    FavoriteManager();
    ~FavoriteManager() override;

    bool install();
    // Nothing for a null or empty name; one position, in the point's system.
    void addFavorite(BasicString* name, const CoordPoint& point);
    FavoriteItemList* loadAll(int32_t limit);
    void touch(int32_t id);
    void remove(int32_t id);
    FavoriteDB* database() const { return _database; }

private:
    FavoriteDB* _database;
};
