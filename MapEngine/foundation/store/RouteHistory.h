// The route history: the routes the user searched, by the titles of their two points, with positions
// in wcong, a hit count and the time of last use. It shares history.db with the word history.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "foundation/core/RetainedList.h"
#include "foundation/geo/CoordPoint.h"
#include "foundation/store/SqliteDatabase.h"

class BasicString;

class RouteHistoryEntity : public BaseObject {
    KIVO_RUNTIME_INFO(RouteHistoryEntity)

public:
    static RouteHistoryEntity* create(); // autoreleased

    BasicString* startName() const { return _startName; }
    BasicString* endName() const { return _endName; }
    void setStartName(BasicString* name) { setRetained(_startName, name); }
    void setEndName(BasicString* name) { setRetained(_endName, name); }

    int32_t idx = 0;
    CoordPoint startPosition{0.0, 0.0, kCoordSystemWcong};
    CoordPoint endPosition{0.0, 0.0, kCoordSystemWcong};

protected:
    ~RouteHistoryEntity() override;

private:
    BasicString* _startName = nullptr;
    BasicString* _endName = nullptr;
};

class RouteHistoryEntityList : public RetainedList<RouteHistoryEntity> {
    KIVO_RUNTIME_INFO(RouteHistoryEntityList)

public:
    static RouteHistoryEntityList* create(); // autoreleased
};

class RouteHistoryTable : public HistoryTable {
public:
    RouteHistoryTable(); // "route_history", 500 rows, schema 2, "history.db"

    // The idx of the row with both titles; -1 when there is none, 0 when the statement failed.
    int32_t findId(BasicString* startName, BasicString* endName);
    void touch(int32_t idx);
    void remove(int32_t idx);
    // Positions are stored converted to wcong.
    void insert(RouteHistoryEntity* entity);
    // Newest first, or most used first; at most limit + 2 entries. Null when the statement fails.
    RouteHistoryEntityList* list(bool newestFirst, int32_t limit);
    // The newest 500 routes stay (and any sharing the 500th time).
    void trim() override;

protected:
    ~RouteHistoryTable() override = default;
};

class RouteHistory : public PolymorphicRoot {
public:
    static RouteHistory* getInstance();

    RouteHistory();
    ~RouteHistory() override;

    bool install();
    void terminate();
    RouteHistoryTable* table() const { return _table; }

private:
    RouteHistoryTable* _table;
};
