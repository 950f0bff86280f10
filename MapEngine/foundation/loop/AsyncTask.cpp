#include "foundation/loop/AsyncTask.h"

AsyncTaskHandle::AsyncTaskHandle(AsyncTask* task) {
    setRetained(_task, task);
}

AsyncTaskHandle::~AsyncTaskHandle() {
    releaseAndClear(_task);
}

void AsyncTaskHandle::applyStatus(int32_t status) {
    if (!_task) {
        return;
    }
    switch (status) {
    case kTaskStatusNextOnMain:
        _task->setSchedulingState(kTaskStateMain);
        break;
    case kTaskStatusNextOnWorker:
        _task->setSchedulingState(kTaskStateWorker);
        break;
    case kTaskStatusDone:
        _task->setSchedulingState(kTaskStateDone);
        break;
    case kTaskStatusFailed:
    case kTaskStatusFailedDone:
        _task->setSchedulingState(kTaskStateFailed);
        break;
    default:
        break;
    }
}

bool AsyncTaskHandle::prepare() {
    if (!_task) {
        return false;
    }
    _task->setSchedulingState(kTaskStatePrepared);
    applyStatus(_task->start());
    return true;
}

bool AsyncTaskHandle::runMainSteps() {
    if (!isMain()) {
        return false;
    }
    applyStatus(_task->step());
    return isMain();
}

bool AsyncTaskHandle::runWorkerSteps() {
    if (!isWorker()) {
        return false;
    }
    applyStatus(_task->step());
    return isWorker();
}

bool AsyncTaskHandle::isMain() const {
    int32_t s = state();
    return s == kTaskStatePrepared || s == kTaskStateMain;
}

bool AsyncTaskHandle::isWorker() const {
    return state() == kTaskStateWorker;
}

bool AsyncTaskHandle::isFinished() const {
    return state() >= kTaskStateDone;
}

void AsyncTaskHandle::finish() {
    if (!_task) {
        return;
    }
    applyStatus(_task->finish());
    _task->setCompleted(true);
}

bool AsyncTaskHandle::runToEnd() {
    if (!_task) {
        return false;
    }
    applyStatus(_task->start());
    while (state() == kTaskStateMain || state() == kTaskStateWorker) {
        applyStatus(_task->step());
    }
    finish();
    return state() == kTaskStateDone;
}

int32_t AsyncTaskHandle::state() const {
    return _task ? _task->schedulingState() : kTaskStateNoTask;
}
