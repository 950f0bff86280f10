#include "foundation/store/SqliteDatabase.h"

#include <algorithm>
#include <vector>

#include <sqlite3.h>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/FileUtils.h"
#include "foundation/core/Log.h"
#include "foundation/store/StorePlatform.h"
#include "platform/fs.h"

namespace {

// Every live database, so that a reset can close the other connections on the same file first (the word
// and route histories share history.db).
std::vector<SqliteDatabase*>& liveDatabases() {
    static std::vector<SqliteDatabase*> databases;
    return databases;
}

bool samePath(BasicString* a, BasicString* b) {
    return a && b && !a->isNull() && !b->isNull() && store::nativePath(a) == store::nativePath(b);
}

BasicString* withSuffix(BasicString* path, const wchar_t* suffix) {
    return path->concat(BasicString::create(suffix));
}

} // namespace

SqliteDatabase::SqliteDatabase() {
    liveDatabases().push_back(this);
}

SqliteDatabase::~SqliteDatabase() {
    close();
    auto& databases = liveDatabases();
    databases.erase(std::remove(databases.begin(), databases.end(), this), databases.end());
    releaseAndClear(_dbDirectory);
    releaseAndClear(_fileName);
    releaseAndClear(_path);
}

void SqliteDatabase::setDbDirectory(BasicString* directory) {
    setRetained(_dbDirectory, directory);
}

void SqliteDatabase::setFileName(BasicString* fileName) {
    setRetained(_fileName, fileName);
}

bool SqliteDatabase::installDatabase() {
    if (!_dbDirectory) {
        ::logError(L"!!! dbDirectory is NULL");
        return false;
    }
    if (!fileExists(_dbDirectory)) {
        createDirectory(_dbDirectory, true);
    }
    copyTemplate(false);
    open();
    return checkSchema();
}

void SqliteDatabase::terminate() {
    close();
}

bool SqliteDatabase::open() {
    if (_isOpen) {
        return true;
    }
    const std::string file = (_path && !_path->isNull()) ? store::nativePath(_path) : std::string();
    sqlite3* handle = nullptr;
    if (sqlite3_open(file.c_str(), &handle) != SQLITE_OK) {
        _db = handle;
        logError("Failed to open db");
        sqlite3_close(handle);
        _db = nullptr;
        return false;
    }
    _db = handle;
    _isOpen = true;
    return true;
}

bool SqliteDatabase::close() {
    if (!_isOpen) {
        return true;
    }
    if (sqlite3_close(_db) != SQLITE_OK) {
        logError("failed to close db");
        return false;
    }
    _db = nullptr;
    _isOpen = false;
    return true;
}

bool SqliteDatabase::copyTemplate(bool force) {
    BasicString* directory =
        (_dbDirectory && !_dbDirectory->isEmpty()) ? _dbDirectory : BasicString::create(L"");
    setRetained(_path, joinPath(directory, _fileName));
    if (!force && fileExists(_path)) {
        return true;
    }
    BasicString* resources = store::resourceDirectory();
    if (!resources) {
        ::logError(L"resourceDirectory is NULL");
        return false;
    }
    BasicString* templatePath = joinPath(resources, _fileName);
    if (force) {
        return replaceWithTemplate(templatePath);
    }
    if (copyFile(templatePath, _path)) {
        return true;
    }
    // A copy cut short (a full card) must not stay behind as the store's file.
    deleteFile(_path);
    return false;
}

bool SqliteDatabase::replaceWithTemplate(BasicString* templatePath) {
    // The fresh copy is made beside the file first: the old file goes only once the copy exists whole.
    BasicString* fresh = withSuffix(_path, L".new");
    deleteFile(fresh);
    if (!copyFile(templatePath, fresh)) {
        deleteFile(fresh);
        return false;
    }
    if (fileExists(_path) && !deleteFile(_path)) {
        deleteFile(fresh);
        return false;
    }
    // A journal left by the old file would be played back into the new one.
    deleteFile(withSuffix(_path, L"-journal"));
    if (!MoveFileW(fresh->c_str(), _path->c_str())) {
        deleteFile(fresh);
        return false;
    }
    return true;
}

bool SqliteDatabase::reset() {
    // Close every other connection on this file before it is replaced, and open them again after.
    std::vector<SqliteDatabase*> others;
    for (SqliteDatabase* other : liveDatabases()) {
        if (other != this && other->isOpen() && samePath(other->_path, _path) && other->close()) {
            others.push_back(other);
        }
    }
    const bool wasOpen = _isOpen;
    bool result = false;
    if (!wasOpen || close()) {
        result = copyTemplate(true);
        // When the copy failed the old file is still in place: keep the state we found.
        if (wasOpen) {
            result = open() && result;
        }
    }
    for (SqliteDatabase* other : others) {
        other->open();
    }
    return result;
}

BasicString* SqliteDatabase::toBasicString(const unsigned char* utf8) {
    if (!utf8) {
        return nullptr;
    }
    return BasicString::createFromUtf8(reinterpret_cast<const char*>(utf8));
}

const char* SqliteDatabase::toUtf8(BasicString* text) {
    return text ? text->utf8() : nullptr;
}

DoubleValue* SqliteDatabase::createTimeValue(double value) {
    DoubleValue* boxed = new DoubleValue(value);
    autorelease(boxed);
    return boxed;
}

void SqliteDatabase::logError(const char* context) {
    logErrorA("%s: message='%s'.", context, _db ? sqlite3_errmsg(_db) : "out of memory");
}

void SqliteDatabase::logPrepareError() {
    logError("failed to prepare statement");
}

// ---- statements ---------------------------------------------------------------------------------------

SqliteStatement::SqliteStatement(SqliteDatabase* database, const char* sql) {
    if (!database || !database->isOpen()) {
        _prepareCode = SQLITE_MISUSE;
        return;
    }
    _prepareCode = sqlite3_prepare_v2(database->db(), sql, -1, &_statement, nullptr);
    if (_prepareCode != SQLITE_OK) {
        database->logPrepareError();
        sqlite3_finalize(_statement);
        _statement = nullptr;
    }
}

SqliteStatement::~SqliteStatement() {
    finalize();
}

void SqliteStatement::bindText(int index, const char* utf8) {
    if (_statement) {
        sqlite3_bind_text(_statement, index, utf8, -1, SQLITE_TRANSIENT);
    }
}

void SqliteStatement::bindText(int index, BasicString* text) {
    bindText(index, SqliteDatabase::toUtf8(text));
}

void SqliteStatement::bindDouble(int index, double value) {
    if (_statement) {
        sqlite3_bind_double(_statement, index, value);
    }
}

void SqliteStatement::bindInt(int index, int32_t value) {
    if (_statement) {
        sqlite3_bind_int(_statement, index, value);
    }
}

int SqliteStatement::step() {
    return _statement ? sqlite3_step(_statement) : SQLITE_MISUSE;
}

int SqliteStatement::finalize() {
    if (!_statement) {
        return _prepareCode == SQLITE_OK ? SQLITE_OK : _prepareCode;
    }
    int code = sqlite3_finalize(_statement);
    _statement = nullptr;
    _prepareCode = code;
    return code;
}

int32_t SqliteStatement::columnInt(int index) {
    return _statement ? sqlite3_column_int(_statement, index) : 0;
}

double SqliteStatement::columnDouble(int index) {
    return _statement ? sqlite3_column_double(_statement, index) : 0.0;
}

const unsigned char* SqliteStatement::columnText(int index) {
    return _statement ? sqlite3_column_text(_statement, index) : nullptr;
}

BasicString* SqliteStatement::columnString(int index) {
    return SqliteDatabase::toBasicString(columnText(index));
}

// ---- history tables -----------------------------------------------------------------------------------

HistoryTable::HistoryTable(const char* tableName, int32_t maxRows, int32_t expectedSchemaVersion)
    : _tableName(tableName), _maxRows(maxRows), _expectedSchemaVersion(expectedSchemaVersion) {}

void HistoryTable::setPath(const wchar_t* fileName) {
    setDbDirectory(store::historyDirectory());
    setFileName(BasicString::create(fileName));
}

HistoryTable::VersionRead HistoryTable::readSchemaVersion(int32_t& version) {
    version = 0;
    if (!isOpen()) {
        return VersionRead::kTransient;
    }
    const std::string sql = "SELECT schema_version FROM " + _tableName + "_schema_version";
    SqliteStatement statement(this, sql.c_str());
    if (!statement.ok()) {
        // No version table (SQLITE_ERROR) or a file that is no database at all is a real answer; busy,
        // locked, I/O and memory failures may pass and say nothing about the file.
        const int code = statement.prepareCode() & 0xFF;
        const bool real = code == SQLITE_ERROR || code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
        return real ? VersionRead::kMissing : VersionRead::kTransient;
    }
    const int code = statement.step();
    if (code == SQLITE_ROW) {
        version = statement.columnInt(0);
        return VersionRead::kRead;
    }
    if (code == SQLITE_DONE) {
        return VersionRead::kMissing;
    }
    const int primary = code & 0xFF;
    return (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) ? VersionRead::kMissing
                                                                   : VersionRead::kTransient;
}

int32_t HistoryTable::schemaVersion() {
    int32_t version = 0;
    readSchemaVersion(version);
    return version;
}

bool HistoryTable::checkSchema() {
    int32_t version = 0;
    const VersionRead read = readSchemaVersion(version);
    if (read == VersionRead::kTransient) {
        logErrorA("%s: schema version not readable now; the file is kept.", _tableName.c_str());
    } else if (version != _expectedSchemaVersion) {
        reset();
    }
    trim();
    return true;
}

int HistoryTable::exec(const char* sql) {
    SqliteStatement statement(this, sql);
    statement.step();
    return statement.finalize();
}

namespace store {

BasicString* historyDirectory() {
    BasicString* documents = documentDirectory();
    if (!documents) {
        ::logError(L"documentDirectory is NULL");
    }
    return joinPath(documents, BasicString::create(L"map/data"));
}

} // namespace store
