#include "foundation/store/DiskCache.h"

#include <sqlite3.h>

#include "foundation/core/BasicData.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/FileUtils.h"
#include "foundation/core/Log.h"
#include "foundation/core/TimeUtils.h"
#include "foundation/loop/BaseAsyncTaskScheduler.h"
#include "foundation/net/NetHeaderMap.h"
#include "foundation/store/StorePlatform.h"

// ---- entities
// -----------------------------------------------------------------------------------------

DiskCacheEntity* DiskCacheEntity::create() {
    return autoreleased(new DiskCacheEntity());
}

DiskCacheEntity::DiskCacheEntity() {
    setDir(BasicString::create(L""));
}

DiskCacheEntity::~DiskCacheEntity() {
    releaseAndClear(_key);
    releaseAndClear(_dir);
    releaseAndClear(_body);
    releaseAndClear(_headers);
    releaseAndClear(_accessTime);
    releaseAndClear(_modifyTime);
}

bool DiskCacheEntity::isValid() const {
    return _key && !_key->isEmpty() && size >= 1 && _body && _body->bytes() && _body->length() >= 1 &&
           _headers;
}

bool DiskCacheEntity::isTouchRequest() const {
    return _key && !_key->isEmpty() && !_body;
}

DiskCacheEntityList* DiskCacheEntityList::create() {
    return autoreleased(new DiskCacheEntityList());
}

// ---- the table
// ----------------------------------------------------------------------------------------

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

// ---- the write task
// -----------------------------------------------------------------------------------

DiskCacheWriteTask::DiskCacheWriteTask(DiskCacheEntity* entity, BasicString* filePath, DiskCacheTable* table)
    : _entity(entity), _filePath(filePath), _table(table) {
    if (_entity) {
        _entity->retain();
    }
    if (_filePath) {
        _filePath->retain();
    }
    _table->retain();
}

DiskCacheWriteTask::~DiskCacheWriteTask() {
    releaseAndClear(_entity);
    releaseAndClear(_filePath);
    releaseAndClear(_table);
}

int32_t DiskCacheWriteTask::start() {
    if (_entity && (_entity->isValid() || _entity->isTouchRequest())) {
        return kTaskStatusNextOnMain;
    }
    return kTaskStatusFailedDone;
}

int32_t DiskCacheWriteTask::step() {
    // The side a step runs on is the one its scheduling state names, so the same
    // steps serve the worker group and a run to the end on one thread.
    const bool onWorker = schedulingState() == kTaskStateWorker;
    if (_entity->isTouchRequest()) {
        if (_phase.load() != kPhaseNew) {
            return kTaskStatusFailedDone;
        }
        if (onWorker) {
            return kTaskStatusNextOnMain;
        }
        _table->touch(_entity->key());
        _phase.exchange(kPhaseFinished);
        return kTaskStatusDone;
    }
    switch (_phase.load()) {
    case kPhaseNew: {
        if (!onWorker) {
            return kTaskStatusNextOnWorker;
        }
        deleteFile(_filePath);
        BasicData* body = _entity->body();
        if (!store::writeWholeFile(_filePath, body->bytes(), static_cast<size_t>(body->length()))) {
            // No row for a file that is not there: a later read would only miss on
            // it.
            logError(L"Failed to write cache file '%s'.", _filePath ? _filePath->c_str() : nullptr);
            _phase.exchange(kPhaseFinished);
            return kTaskStatusFailedDone;
        }
        _phase.exchange(kPhaseFileWritten);
        return kTaskStatusNextOnMain;
    }
    case kPhaseFileWritten:
        if (onWorker) {
            return kTaskStatusNextOnMain;
        }
        _table->upsert(_entity);
        _phase.exchange(kPhaseFinished);
        return kTaskStatusDone;
    default:
        return kTaskStatusFailedDone;
    }
}

// ---- the cleaner
// --------------------------------------------------------------------------------------

namespace {

class WaitStep : public CacheCleanerStep {
public:
    using CacheCleanerStep::CacheCleanerStep;
    double delay() const override { return _cleaner->interval(); }
    int32_t run() override {
        logInfo(L"*** cache file deletion started.");
        return 1;
    }
};

class SelectStep : public CacheCleanerStep {
public:
    using CacheCleanerStep::CacheCleanerStep;
    int32_t run() override {
        DiskCacheEntityList* rows =
            _cleaner->cache()->table()->selectOldest(CacheCleaner::kKeptRows, CacheCleaner::kRowsPerPass);
        if (rows && rows->count() > 0) {
            _cleaner->setPending(rows);
            return 2;
        }
        _cleaner->setPending(nullptr);
        return 0;
    }
};

class DeleteStep : public CacheCleanerStep {
public:
    using CacheCleanerStep::CacheCleanerStep;
    int32_t run() override {
        DiskCacheEntityList* rows = _cleaner->pending();
        if (!rows || rows->count() == 0) {
            return 0;
        }
        DiskCache* cache = _cleaner->cache();
        for (int32_t i = 0; i < rows->count(); ++i) {
            BasicString* key = rows->objectAt(i)->key();
            // A key that is no plain file name never names a file to delete; its row
            // goes, as does the row of a file that is already gone, or the cleaner
            // would choose them again and again.
            BasicString* path = cache->filePath(key);
            if (!path || !fileExists(path) || deleteFile(path)) {
                cache->table()->remove(key);
            }
        }
        return 1;
    }
};

} // namespace

CacheCleaner::CacheCleaner(DiskCache* cache) : _cache(cache) {}

CacheCleaner::~CacheCleaner() {
    releaseAndClear(_pending);
    for (CacheCleanerStep* step : _steps) {
        step->release();
    }
}

void CacheCleaner::start() {
    _started = true;
    if (_steps.empty()) {
        _steps.push_back(new WaitStep(this, _interval));
        _steps.push_back(new SelectStep(this, 1.0));
        _steps.push_back(new DeleteStep(this, 1.0));
    }
}

void CacheCleaner::step() {
    if (!_started || _current < 0 || _current >= static_cast<int32_t>(_steps.size())) {
        return;
    }
    CacheCleanerStep* current = _steps[static_cast<size_t>(_current)];
    const double now = nowSeconds();
    if (_nextTime <= 0.0) {
        _nextTime = now + current->delay();
    }
    if (now >= _nextTime) {
        _current = current->run();
        _nextTime = 0.0;
    }
}

// ---- the cache
// ----------------------------------------------------------------------------------------

namespace {

// A key names one file inside the cache folder: no separator, no drive, not "."
// or "..".
bool isPlainFileName(BasicString* key) {
    if (!key || key->isEmpty()) {
        return false;
    }
    const std::wstring name = key->c_str();
    if (name == L"." || name == L".." || name.find_first_of(L"\\/:") != std::wstring::npos) {
        return false;
    }
    return true;
}

} // namespace

DiskCache* DiskCache::getInstance() {
    static DiskCache* instance = [] {
        DiskCache* cache = new DiskCache();
        seam::DrawLoopTargets::setDiskCache(cache);
        return cache;
    }();
    return instance;
}

DiskCache::DiskCache(DiskCacheTable* table)
    : _scheduler(new BaseAsyncTaskScheduler()), _table(table ? table : DiskCacheTable::getInstance()),
      _cleaner(new CacheCleaner(this)) {
    _scheduler->setMaxQueueLength(kMaxQueuedWrites);
    _table->retain();
}

DiskCache::~DiskCache() {
    _scheduler->release();
    _cleaner->release();
    _table->release();
    releaseAndClear(_directory);
}

bool DiskCache::init() {
    if (_initialised) {
        return true;
    }
    if (_failed) {
        return false;
    }
    BasicString* secondary = store::secondaryDocumentDirectory();
    if (!secondary) {
        logError(L"secondaryDocumentDirectory is NULL");
        _failed = true;
        return false;
    }
    setRetained(_directory, joinPath(secondary, L"map/cache/0001"));
    logInfo(L"cache dir : %s", _directory->c_str());
    _table->setDbDirectory(_directory);
    if (!_table->installDatabase()) {
        _failed = true;
        return false;
    }
    _cleaner->setInterval(120.0);
    _cleaner->start();
    _initialised = true;
    return true;
}

BasicString* DiskCache::filePath(BasicString* key) {
    if (!init()) {
        return nullptr;
    }
    if (!isPlainFileName(key)) {
        logError(L"refused cache key : %s", key ? key->c_str() : nullptr);
        return nullptr;
    }
    return joinPath(_directory, key);
}

DiskCacheEntity* DiskCache::read(BasicString* key) {
    if (!init()) {
        return nullptr;
    }
    DiskCacheEntity* row = _table->select(key);
    if (!row) {
        return nullptr;
    }
    BasicString* path = filePath(key);
    if (!path || !fileExists(path)) {
        return nullptr;
    }
    BasicData* data = readFile(path);
    if (!data || data->length() == 0) {
        return nullptr;
    }
    if (data->length() != row->size) {
        logError(L"cache file size mismatch : file.size=%d,db.size=%d", data->length(), row->size);
        return nullptr;
    }
    DiskCacheEntity* entity = DiskCacheEntity::create();
    entity->setKey(key);
    entity->type = row->type;
    entity->setDir(row->dir());
    entity->setHeaders(row->headers());
    entity->setAccessTime(row->accessTime());
    entity->setModifyTime(row->modifyTime());
    entity->size = data->length();
    entity->setBody(data);
    return entity;
}

void DiskCache::write(DiskCacheEntity* entity) {
    if (!_initialised || !entity || !(entity->isValid() || entity->isTouchRequest())) {
        return;
    }
    BasicString* path = nullptr;
    if (!entity->isTouchRequest()) {
        path = filePath(entity->key());
        if (!path) {
            return;
        }
    }
    DiskCacheWriteTask* task = new DiskCacheWriteTask(entity, path, _table);
    _scheduler->add(task);
    task->release();
}

void DiskCache::tick() {
    if (!init()) {
        return;
    }
    const bool idle = _scheduler->count() == 0;
    const double now = nowSeconds();
    const double interval = _scheduler->count() > 64 ? 0.2 : 0.5;
    if (now - _lastStart > interval) {
        _scheduler->startQueued();
        _lastStart = now;
    }
    _scheduler->removeFinished();
    if (idle) {
        _cleaner->step();
    }
}

void DiskCache::cancelAll() {
    if (_initialised) {
        _scheduler->runAllNow();
    }
}
