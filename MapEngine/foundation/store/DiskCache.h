// The HTTP response disk cache: each answer's body in a file of its own in "map/cache/0001" below the
// secondary document directory, and a row with its key, size, headers and times in cache.db beside the
// files. Rows are read and written on the UI thread; the body files are written on a worker thread.
// A cleaner keeps the 1000 most recently used rows and deletes the files and rows beyond them.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "foundation/core/BaseObject.h"
#include "foundation/core/RetainedList.h"
#include "foundation/loop/AsyncTask.h"
#include "foundation/loop/DrawLoopSeams.h"
#include "foundation/store/SqliteDatabase.h"

class BasicData;
class BasicString;
class NetHeaderMap;
class BaseAsyncTaskScheduler;
class DiskCache;

class DiskCacheEntity : public BaseObject {
    KIVO_RUNTIME_INFO(DiskCacheEntity)

public:
    static DiskCacheEntity* create(); // autoreleased; dir is the empty string
    DiskCacheEntity();

    // A non-empty key, a size of at least 1, a body with data and headers.
    bool isValid() const;
    // A key and no body: a request to refresh the row's access time.
    bool isTouchRequest() const;

    BasicString* key() const { return _key; }
    BasicString* dir() const { return _dir; }
    BasicData* body() const { return _body; }
    NetHeaderMap* headers() const { return _headers; }
    DoubleValue* accessTime() const { return _accessTime; }
    DoubleValue* modifyTime() const { return _modifyTime; }
    void setKey(BasicString* key) { setRetained(_key, key); }
    void setDir(BasicString* dir) { setRetained(_dir, dir); }
    void setBody(BasicData* body) { setRetained(_body, body); }
    void setHeaders(NetHeaderMap* headers) { setRetained(_headers, headers); }
    void setAccessTime(DoubleValue* time) { setRetained(_accessTime, time); }
    void setModifyTime(DoubleValue* time) { setRetained(_modifyTime, time); }

    int32_t type = 0;
    int32_t size = 0;

protected:
    ~DiskCacheEntity() override;

private:
    BasicString* _key = nullptr;
    BasicString* _dir = nullptr;
    BasicData* _body = nullptr;
    NetHeaderMap* _headers = nullptr;
    DoubleValue* _accessTime = nullptr;
    DoubleValue* _modifyTime = nullptr;
};

class DiskCacheEntityList : public RetainedList<DiskCacheEntity> {
    KIVO_RUNTIME_INFO(DiskCacheEntityList)

public:
    static DiskCacheEntityList* create(); // autoreleased
};

class DiskCacheTable : public SqliteDatabase {
public:
    static DiskCacheTable* getInstance();
    DiskCacheTable(); // "cache.db"; the folder is set by the cache

    // Once: a cache.db whose table cannot be read is replaced by the template ("overwriting db").
    bool checkSchema() override;

    DiskCacheEntity* select(BasicString* key); // autoreleased, or null
    void touch(BasicString* key);
    void remove(BasicString* key);
    void update(DiskCacheEntity* entity);
    // The new row id; -1 when the row was not added; 0 when the statement cannot be prepared.
    int32_t insert(DiskCacheEntity* entity);
    void upsert(DiskCacheEntity* entity);
    // Rows by access time, newest first, from offset; no headers. Autoreleased (empty on failure).
    DiskCacheEntityList* selectOldest(int32_t offset, int32_t count);

    // "Name: value\r\n" per entry with a name and a value, in name order.
    static BasicString* headerText(NetHeaderMap* headers);
    // A new autoreleased header map from such a text: lines split at LF, names and values trimmed.
    static NetHeaderMap* parseHeaderText(const char* text);

protected:
    ~DiskCacheTable() override = default;

private:
    bool _schemaChecked = false;
};

// Writes one entry: the body file on a worker thread, then the row on the UI thread. A key-only entity
// refreshes the row's access time.
class DiskCacheWriteTask : public AsyncTask {
public:
    static constexpr int32_t kPhaseNew = 0;
    static constexpr int32_t kPhaseFileWritten = 1;
    static constexpr int32_t kPhaseFinished = 10000;

    // The file path is worked out on the UI thread: the worker touches only the body and that file.
    DiskCacheWriteTask(DiskCacheEntity* entity, BasicString* filePath, DiskCacheTable* table);

    int32_t start() override;
    int32_t step() override;
    int32_t phase() const { return _phase.load(); }

protected:
    ~DiskCacheWriteTask() override;

private:
    DiskCacheEntity* _entity;
    BasicString* _filePath;
    DiskCacheTable* _table;
    std::atomic<int32_t> _phase{kPhaseNew};
};

class CacheCleaner;

// One step of the cleaning cycle: a delay before it runs, and the index of the step that follows.
class CacheCleanerStep : public BaseObject {
public:
    CacheCleanerStep(CacheCleaner* cleaner, double delay) : _cleaner(cleaner), _delay(delay) {}
    virtual double delay() const { return _delay; }
    virtual int32_t run() = 0;

protected:
    CacheCleaner* _cleaner;
    double _delay;
};

class CacheCleaner : public BaseObject {
public:
    static constexpr int32_t kKeptRows = 1000;
    static constexpr int32_t kRowsPerPass = 10;

    explicit CacheCleaner(DiskCache* cache);

    void start();
    // Runs the current step once its delay has passed (nowSeconds).
    void step();

    bool started() const { return _started; }
    double interval() const { return _interval; }
    void setInterval(double seconds) { _interval = seconds; }
    int32_t current() const { return _current; }
    DiskCacheEntityList* pending() const { return _pending; }
    void setPending(DiskCacheEntityList* pending) { setRetained(_pending, pending); }
    DiskCache* cache() const { return _cache; }

protected:
    ~CacheCleaner() override;

private:
    DiskCache* _cache;
    bool _started = false;
    DiskCacheEntityList* _pending = nullptr;
    double _interval = 120.0;
    std::vector<CacheCleanerStep*> _steps;
    int32_t _current = 0;
    double _nextTime = 0.0;
};

class DiskCache : public BaseObject, public seam::DiskUpkeep {
public:
    // The singleton, registered with the draw loop's disk-cache job; nothing touches the disk yet.
    static DiskCache* getInstance();
    // The cache over a table of its own (tests); null takes the table singleton.
    explicit DiskCache(DiskCacheTable* table = nullptr);

    // Folder, database and cleaner on first use; a failure turns the cache off for good.
    bool init();
    // The body file of a key, or null when the cache is off or the key is not a plain file name (a key
    // with a separator, a drive or root, or "." / ".." could reach outside the cache folder).
    BasicString* filePath(BasicString* key);
    // Queues a valid entity, or a key-only touch request; anything else is ignored.
    void write(DiskCacheEntity* entity);

    virtual void tick() override;
    // Autoreleased entity with body, or null on a miss (no row, no file, or sizes that differ).
    virtual DiskCacheEntity* read(BasicString* key);
    // Every queued write task to its end at once on the calling thread.
    virtual void cancelAll();

    bool initialised() const { return _initialised; }
    bool failed() const { return _failed; }
    BaseAsyncTaskScheduler* scheduler() const { return _scheduler; }
    DiskCacheTable* table() const { return _table; }
    CacheCleaner* cleaner() const { return _cleaner; }
    BasicString* directory() const { return _directory; }

    static constexpr int32_t kMaxQueuedWrites = 128;

protected:
    ~DiskCache() override;

private:
    bool _initialised = false;
    bool _failed = false;
    BaseAsyncTaskScheduler* _scheduler;
    DiskCacheTable* _table;
    CacheCleaner* _cleaner;
    BasicString* _directory = nullptr;
    double _lastStart = 0.0;
};
