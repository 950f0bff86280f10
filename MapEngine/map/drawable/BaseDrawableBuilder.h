// Turns encoded image bytes (or a named resource) into a built drawable, at once or as a background task.
// The platform's builder supplies decode.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/core/BaseObject.h"
#include "foundation/loop/AsyncTask.h"

class BaseDrawable;
class BaseDrawableBuilder;
class BasicData;
class BasicString;
class DrawableSource;

class DrawableBuilderListener {
public:
    // An asynchronous build has ended; isBuilt says how.
    virtual void onDrawableBuilt(BaseDrawableBuilder* builder) = 0;

protected:
    ~DrawableBuilderListener() = default;
};

class DrawableSourceTask;

class BaseDrawableBuilder : public BaseObject {
public:
    virtual void setMipmap(bool mipmap) { _mipmap = mipmap; }
    virtual void setSecondName(BasicString* name);
    virtual void setBytes(BasicData* bytes);
    virtual void setResourceName(BasicString* name);
    virtual void setListener(DrawableBuilderListener* listener) { _listener = listener; }
    virtual bool isBuilt() const { return _built; }
    // Decodes here and builds the drawable.
    virtual bool build(BaseDrawable* drawable);
    // Decodes in a background task (run to its end at once by the task registry); the drawable is built
    // in the task's finish step, on the calling thread.
    virtual bool buildAsync(BaseDrawable* drawable);
    virtual void setDrawable(BaseDrawable* drawable);
    virtual void setTask(DrawableSourceTask* task);
    virtual void onTaskFinished(DrawableSourceTask* task);
    // Fills the source with the decoded pixels; may run on a worker thread.
    virtual bool decode(DrawableSource* source) = 0;

    bool mipmap() const { return _mipmap; }
    BasicString* secondName() const { return _secondName; }
    BasicData* bytes() const { return _bytes; }
    BasicString* resourceName() const { return _resourceName; }
    BaseDrawable* drawable() const { return _drawable; }
    DrawableSourceTask* task() const { return _task; }

protected:
    BaseDrawableBuilder() = default;
    ~BaseDrawableBuilder() override;

    // The source's pixels into the drawable, LINEAR or (with the mipmap flag) MIPMAP.
    bool transfer(BaseDrawable* drawable, DrawableSource* source);

private:
    bool _mipmap = false;
    BasicString* _secondName = nullptr;
    BasicData* _bytes = nullptr;
    BasicString* _resourceName = nullptr;
    DrawableBuilderListener* _listener = nullptr;
    BaseDrawable* _drawable = nullptr;
    DrawableSourceTask* _task = nullptr;
    bool _built = false;
};

class DrawableSourceTask : public AsyncTask {
    KIVO_RUNTIME_INFO(DrawableSourceTask)

public:
    static constexpr int32_t kDecodedProgress = 10000;

    static DrawableSourceTask* create(); // autoreleased

    int32_t start() override { return kTaskStatusNextOnWorker; }
    int32_t step() override;
    int32_t finish() override;
    int32_t cancel() override { return kTaskStatusFailedDone; }

    void setParent(BaseDrawableBuilder* parent) { setRetained(_parent, parent); }
    BaseDrawableBuilder* parent() const { return _parent; }
    DrawableSource* source() const { return _source; }

protected:
    DrawableSourceTask() = default;
    ~DrawableSourceTask() override;

private:
    BaseDrawableBuilder* _parent = nullptr;
    DrawableSource* _source = nullptr;
    std::atomic<int32_t> _decoded{0};
};
