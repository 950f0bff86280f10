// The cache cleaner: after a wait, deletes the oldest files beyond the kept rows, a pass at a time.
#include "foundation/store/DiskCache.h"

#include "foundation/core/BasicData.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/FileUtils.h"
#include "foundation/core/Log.h"
#include "foundation/core/TimeUtils.h"
#include "foundation/net/NetHeaderMap.h"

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
