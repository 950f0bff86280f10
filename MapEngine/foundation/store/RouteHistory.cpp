#include "foundation/store/RouteHistory.h"

#include <cstdio>

#include <sqlite3.h>

#include "foundation/core/BasicString.h"
#include "foundation/core/TimeUtils.h"

RouteHistoryEntity* RouteHistoryEntity::create() {
    return autoreleased(new RouteHistoryEntity());
}

RouteHistoryEntity::~RouteHistoryEntity() {
    releaseAndClear(_startName);
    releaseAndClear(_endName);
}

RouteHistoryEntityList* RouteHistoryEntityList::create() {
    return autoreleased(new RouteHistoryEntityList());
}

RouteHistoryTable::RouteHistoryTable() : HistoryTable("route_history", 500, 2) {
    setPath(L"history.db");
}

int32_t RouteHistoryTable::findId(BasicString* startName, BasicString* endName) {
    SqliteStatement statement(this, "SELECT idx FROM route_history where startPoint=? and endPoint=?");
    if (!statement.ok()) {
        return 0;
    }
    statement.bindText(1, startName);
    statement.bindText(2, endName);
    return statement.step() == SQLITE_ROW ? statement.columnInt(0) : -1;
}

void RouteHistoryTable::touch(int32_t idx) {
    runStatement("UPDATE route_history SET updatetime=?, hitcount=hitcount+1 where idx=?", "failed to update",
                 [&](SqliteStatement& statement) {
                     statement.bindDouble(1, unixTimeSeconds());
                     statement.bindInt(2, idx);
                 });
}

void RouteHistoryTable::remove(int32_t idx) {
    runStatement("delete from route_history where idx=?", "failed to update",
                 [&](SqliteStatement& statement) { statement.bindInt(1, idx); });
}

void RouteHistoryTable::insert(RouteHistoryEntity* entity) {
    if (!entity) {
        return;
    }
    const CoordPoint start = entity->startPosition.toWcong();
    const CoordPoint end = entity->endPosition.toWcong();
    runStatement("INSERT INTO route_history(idx, startPoint, startX, startY, endPoint, endX, endY, hitcount, "
                 "updatetime, reserved) VALUES(NULL, ?, ?, ?, ?, ?, ?, 1, ?, 1)",
                 "failed to insert", [&](SqliteStatement& statement) {
                     statement.bindText(1, entity->startName());
                     statement.bindDouble(2, start.x);
                     statement.bindDouble(3, start.y);
                     statement.bindText(4, entity->endName());
                     statement.bindDouble(5, end.x);
                     statement.bindDouble(6, end.y);
                     statement.bindDouble(7, unixTimeSeconds());
                 });
}

RouteHistoryEntityList* RouteHistoryTable::list(bool newestFirst, int32_t limit) {
    SqliteStatement statement(this, newestFirst
                                        ? "SELECT idx, startPoint, startX, startY, endPoint, endX, endY "
                                          "FROM route_history order by updatetime DESC"
                                        : "SELECT idx, startPoint, startX, startY, endPoint, endX, endY "
                                          "FROM route_history order by hitcount DESC");
    if (!statement.ok()) {
        return nullptr;
    }
    RouteHistoryEntityList* entities = RouteHistoryEntityList::create();
    // The count is taken before it is raised, so the list ends one entry after the one past the limit.
    int32_t count = 0;
    while (statement.step() == SQLITE_ROW) {
        RouteHistoryEntity* entity = RouteHistoryEntity::create();
        entity->idx = statement.columnInt(0);
        entity->setStartName(statement.columnString(1));
        entity->startPosition =
            CoordPoint(statement.columnDouble(2), statement.columnDouble(3), kCoordSystemWcong);
        entity->setEndName(statement.columnString(4));
        entity->endPosition =
            CoordPoint(statement.columnDouble(5), statement.columnDouble(6), kCoordSystemWcong);
        entities->add(entity);
        if (count++ > limit) {
            break;
        }
    }
    return entities;
}

void RouteHistoryTable::trim() {
    if (!isOpen()) {
        return;
    }
    char sql[1024];
    std::snprintf(
        sql, sizeof(sql),
        "DELETE FROM %s WHERE updatetime < (SELECT updatetime FROM route_history ORDER BY updatetime DESC "
        "LIMIT %d, 1)",
        tableName().c_str(), maxRows() - 1);
    exec(sql);
}

RouteHistory* RouteHistory::getInstance() {
    static RouteHistory* instance = new RouteHistory();
    return instance;
}

RouteHistory::RouteHistory() : _table(new RouteHistoryTable()) {}

RouteHistory::~RouteHistory() {
    _table->release();
}

bool RouteHistory::install() {
    return _table->installDatabase();
}

void RouteHistory::terminate() {
    _table->terminate();
}
