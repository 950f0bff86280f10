#include "foundation/store/DiskCache.h"

#include "foundation/core/BasicData.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/FileUtils.h"
#include "foundation/core/Log.h"
#include "foundation/core/TimeUtils.h"
#include "foundation/loop/BaseAsyncTaskScheduler.h"
#include "foundation/net/NetHeaderMap.h"
#include "foundation/store/StorePlatform.h"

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
        seam::drawLoopParts.diskUpkeep.set(cache);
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
