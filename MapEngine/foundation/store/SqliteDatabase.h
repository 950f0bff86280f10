// The SQLite database base of every local store, and the base of the two history tables.
//
// Each store is one database file. The base knows where the file lives, installs it from its template
// the first time, opens and closes it, and replaces it with a fresh copy of the template on reset. All
// SQL runs on the UI thread.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/core/BaseObject.h"

#include <sqlite3.h>

class BasicString;
class SqliteStatement;

class SqliteDatabase : public BaseObject {
    KIVO_RUNTIME_INFO(SqliteDatabase)

public:
    SqliteDatabase();

    // Creates the folder with its parents, copies the template when the file is missing, opens, and
    // answers the schema check. False when dbDirectory is null.
    virtual bool installDatabase();
    virtual void terminate();
    virtual bool open();
    virtual bool close();
    // The store's own check, run last by installDatabase.
    virtual bool checkSchema() { return true; }

    // Sets path from dbDirectory and fileName. Without force an existing file is kept; with force the
    // file is replaced by a fresh copy of the template of the same name in the resource directory.
    bool copyTemplate(bool force);
    // Replaces the file with a fresh copy of the template, keeping the open or closed state.
    bool reset();

    bool isOpen() const { return _isOpen; }
    sqlite3* db() const { return _db; }
    BasicString* dbDirectory() const { return _dbDirectory; }
    BasicString* fileName() const { return _fileName; }
    BasicString* path() const { return _path; }
    void setDbDirectory(BasicString* directory);
    void setFileName(BasicString* fileName);

    // An autoreleased BasicString of a UTF-8 column text; null stays null.
    static BasicString* toBasicString(const unsigned char* utf8);
    // The UTF-8 form of a string for binding; null stays null.
    static const char* toUtf8(BasicString* text);
    // An autoreleased boxed double of a REAL column.
    static DoubleValue* createTimeValue(double value);

    // "%s: message='%s'." with the context and SQLite's message, at ERROR level.
    void logError(const char* context);
    void logPrepareError();

    // Prepares the statement, lets bind fill its parameters and steps it once; a step answering
    // SQLITE_ERROR logs the failure text. A statement that cannot be prepared is not bound or stepped.
    template <class Bind> void runStatement(const char* sql, const char* failure, Bind bind);

protected:
    ~SqliteDatabase() override;

private:
    bool replaceWithTemplate(BasicString* templatePath);

    bool _isOpen = false;
    BasicString* _dbDirectory = nullptr;
    BasicString* _fileName = nullptr;
    BasicString* _path = nullptr;
    sqlite3* _db = nullptr;
};

// A prepared statement of one store, finalized when it goes out of scope. A statement that could not be
// prepared logs "failed to prepare statement" and is never bound or stepped: every bind is skipped and
// step answers SQLITE_MISUSE.
class SqliteStatement {
public:
    SqliteStatement(SqliteDatabase* database, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool ok() const { return _statement != nullptr; }
    int prepareCode() const { return _prepareCode; }

    void bindText(int index, const char* utf8);
    void bindText(int index, BasicString* text);
    void bindDouble(int index, double value);
    void bindInt(int index, int32_t value);

    int step();
    int finalize();

    int32_t columnInt(int index);
    double columnDouble(int index);
    const unsigned char* columnText(int index);
    // Autoreleased; null for a NULL column.
    BasicString* columnString(int index);

private:
    sqlite3_stmt* _statement = nullptr;
    int _prepareCode = 0;
};

template <class Bind> void SqliteDatabase::runStatement(const char* sql, const char* failure, Bind bind) {
    SqliteStatement statement(this, sql);
    if (!statement.ok()) {
        return;
    }
    bind(statement);
    if (statement.step() == SQLITE_ERROR) {
        logError(failure);
    }
}

// What the two history tables share: a folder under the document directory, a table name, a row limit
// and the schema version their version table must hold.
class HistoryTable : public SqliteDatabase {
public:
    HistoryTable(const char* tableName, int32_t maxRows, int32_t expectedSchemaVersion);

    // Replaces the file on a version mismatch, then trims, and answers true.
    bool checkSchema() override;
    // dbDirectory := the document directory joined with "map/data"; fileName := the name.
    virtual void setPath(const wchar_t* fileName);
    // The version in the table's version table; 0 when it cannot be read.
    virtual int32_t schemaVersion();
    virtual void trim() = 0;

    // Prepares, steps once and finalizes; answers the finalize's code.
    int exec(const char* sql);

    const std::string& tableName() const { return _tableName; }
    int32_t maxRows() const { return _maxRows; }
    int32_t expectedSchemaVersion() const { return _expectedSchemaVersion; }

protected:
    enum class VersionRead { kRead, kMissing, kTransient };
    // Tells a real answer (a version, or a file without a readable version table) from a failure that
    // may pass (busy, locked, I/O), which must not cost the user the history.
    VersionRead readSchemaVersion(int32_t& version);

private:
    std::string _tableName;
    int32_t _maxRows;
    int32_t _expectedSchemaVersion;
};

// The handset's paths of the database folders, from the core platform abstraction.
namespace store {
// "map/data" below the document directory (logs "documentDirectory is NULL" without one).
BasicString* historyDirectory();
} // namespace store
