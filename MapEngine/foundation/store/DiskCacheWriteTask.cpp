// A cache write: the file on a worker, then its row on the UI thread (or a touch of the row alone).
#include "foundation/store/DiskCache.h"

#include "foundation/core/BasicData.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/FileUtils.h"
#include "foundation/core/Log.h"
#include "foundation/net/NetHeaderMap.h"
#include "foundation/store/StorePlatform.h"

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
