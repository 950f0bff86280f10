#include "map/drawable/BaseDrawableBuilder.h"

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicData.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "foundation/loop/AsyncTaskWorkerRegistry.h"
#include "map/drawable/DrawableSource.h"
#include "map/drawable/Drawables.h"

BaseDrawableBuilder::~BaseDrawableBuilder() {
    setTask(nullptr);
    releaseAndClear(_drawable);
    releaseAndClear(_secondName);
    releaseAndClear(_bytes);
    releaseAndClear(_resourceName);
}

void BaseDrawableBuilder::setSecondName(BasicString* name) {
    setRetained(_secondName, name);
}

void BaseDrawableBuilder::setBytes(BasicData* bytes) {
    setRetained(_bytes, bytes);
}

void BaseDrawableBuilder::setResourceName(BasicString* name) {
    setRetained(_resourceName, name);
}

void BaseDrawableBuilder::setDrawable(BaseDrawable* drawable) {
    setRetained(_drawable, drawable);
}

void BaseDrawableBuilder::setTask(DrawableSourceTask* task) {
    if (task == _task) {
        return;
    }
    DrawableSourceTask* old = _task;
    _task = task;
    if (task) {
        task->retain();
        task->setParent(this);
    }
    if (old) {
        // The task holds this builder through its parent link: cut it first.
        old->setParent(nullptr);
        old->release();
    }
}

bool BaseDrawableBuilder::transfer(BaseDrawable* drawable, DrawableSource* source) {
    if (!drawable || !source) {
        return false;
    }
    int32_t params = _mipmap ? 2 : 1;
    BasicData* pixels = source->pixels();
    return drawable->build(pixels ? pixels->bytes() : nullptr, source->pixelFormat(), source->textureSize(),
                           source->contentSize(), params);
}

bool BaseDrawableBuilder::build(BaseDrawable* drawable) {
    DrawableSource* source = DrawableSource::createOwned();
    if (!decode(source)) {
        logWarn(L"BaseDrawableBuilder::build failed");
        source->release();
        return false;
    }
    bool built = transfer(drawable, source);
    source->release();
    return built;
}

bool BaseDrawableBuilder::buildAsync(BaseDrawable* drawable) {
    // Keeps this builder alive through the task's finish, which drops the links.
    retain();
    setDrawable(drawable);
    setTask(DrawableSourceTask::create());
    _built = false;
    DrawableSourceTask* task = _task;
    task->retain();
    AsyncTaskWorkerRegistry::getInstance()->runNow(task);
    task->release();
    release();
    return true;
}

void BaseDrawableBuilder::onTaskFinished(DrawableSourceTask* task) {
    _built = task ? transfer(_drawable, task->source()) : false;
    if (_listener) {
        DrawableBuilderListener* listener = _listener;
        _listener = nullptr;
        listener->onDrawableBuilt(this);
    }
    setTask(nullptr);
    setDrawable(nullptr);
}

DrawableSourceTask* DrawableSourceTask::create() {
    DrawableSourceTask* task = new DrawableSourceTask();
    autorelease(task);
    return task;
}

DrawableSourceTask::~DrawableSourceTask() {
    releaseAndClear(_source);
    releaseAndClear(_parent);
}

int32_t DrawableSourceTask::step() {
    if (!_parent) {
        return kTaskStatusFailedDone;
    }
    if (_decoded.load() != 0) {
        return kTaskStatusFailed;
    }
    if (schedulingState() != kTaskStateWorker) {
        return kTaskStatusNextOnWorker;
    }
    releaseAndClear(_source);
    _source = DrawableSource::createOwned();
    if (_parent->decode(_source)) {
        _decoded.exchange(kDecodedProgress);
        setProgress(kDecodedProgress);
        return kTaskStatusDone;
    }
    releaseAndClear(_source);
    return kTaskStatusFailedDone;
}

int32_t DrawableSourceTask::finish() {
    // Keep this task alive while the parent drops its own reference to it.
    retain();
    if (_parent) {
        _parent->onTaskFinished(this);
    } else {
        logWarn(L"parent is null");
    }
    releaseAndClear(_source);
    releaseAndClear(_parent);
    release();
    return kTaskStatusKeep;
}
