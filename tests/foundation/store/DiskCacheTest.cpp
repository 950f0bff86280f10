// The response disk cache with the registry's real worker threads and the
// virtual clock: writes and reads, touches, the cleaner's cycle, and keys or
// files that must not lead it astray.
#include <chrono>
#include <thread>

#include "StoreTestSupport.h"
#include "foundation/core/BasicData.h"
#include "foundation/loop/AsyncTaskWorkerRegistry.h"
#include "foundation/loop/BaseAsyncTaskScheduler.h"
#include "foundation/net/NetHeaderMap.h"
#include "foundation/store/DiskCache.h"
#include "real_time.h"

namespace {

class DiskCacheTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        AsyncTaskWorkerRegistry::getInstance()->initialize();
        _table = new DiskCacheTable();
        _cache = new DiskCache(_table);
        ASSERT_TRUE(_cache->init());
    }
    void TearDown() override {
        _cache->release();
        _table->release();
        StoreTest::TearDown();
    }

    // Ticks the cache and the background tasks as the draw loop would, every 0.1 s of the virtual clock for
    // at most maxTicks ticks; after those the clock stays while the background workers (real time) finish.
    template <class Done> bool pumpUntil(Done done, int maxTicks = 400) {
        int ticks = 0;
        return testsupport::waitUntil(done, [&] {
            if (ticks < maxTicks) {
                ++ticks;
                platform::advanceVirtualClock(100);
            }
            _cache->tick();
            AsyncTaskWorkerRegistry::getInstance()->mainLoop();
        });
    }
    void pumpSeconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 10); ++i) {
            platform::advanceVirtualClock(100);
            _cache->tick();
        }
    }

    static DiskCacheEntity* entity(const wchar_t* key, const std::string& body) {
        DiskCacheEntity* e = DiskCacheEntity::create();
        e->setKey(S(key));
        uint8_t* bytes = new uint8_t[body.size()];
        std::copy(body.begin(), body.end(), bytes);
        e->setBody(BasicData::create(bytes, static_cast<int32_t>(body.size())));
        e->size = static_cast<int32_t>(body.size());
        e->type = 7;
        BasicNetHeaderMap* headers = autoreleased(new BasicNetHeaderMap());
        headers->set(L"Content-Type", S(L"image/png"));
        headers->set(L"X-Note", S(L"  spaced  "));
        e->setHeaders(headers);
        return e;
    }
    bool written(const wchar_t* key) { return _table->select(S(key)) != nullptr; }
    std::string cacheDb() const { return cacheFolder() + "/cache.db"; }
    int rows() { return queryInt(cacheDb(), "SELECT count(*) FROM cache_response"); }

    // Rows (and, when asked, their files) with ascending access times: row 0 is
    // the least recently used.
    void addRows(int count, bool withFiles, const std::string& prefix = "k") {
        std::string sql = "BEGIN;";
        for (int i = 0; i < count; ++i) {
            const std::string key = prefix + std::to_string(i);
            sql += "INSERT INTO cache_response (key, size, atime, mtime) VALUES ('" + key + "', 1, " +
                   std::to_string(1000 + i) + ", 0);";
            if (withFiles) {
                std::ofstream(cacheFolder() + "/" + key) << "x";
            }
        }
        ASSERT_TRUE(execSql(cacheDb(), sql + "COMMIT;"));
    }

    DiskCacheTable* _table = nullptr;
    DiskCache* _cache = nullptr;
};

TEST_F(DiskCacheTest, InitMakesTheFolderAndTheDatabase) {
    EXPECT_TRUE(_cache->directory()->equalsChars(L"\\Application Data\\Kivo\\Kivo Maps\\map/cache/0001"));
    EXPECT_TRUE(std::filesystem::exists(cacheDb()));
    EXPECT_TRUE(_cache->cleaner()->started());
    EXPECT_EQ(_cache->cleaner()->interval(), 120.0);
}

TEST_F(DiskCacheTest, WriteThenReadGivesTheSameBytesAndHeaders) {
    _cache->write(entity(L"tile_7_8_9.png", "PNG-BYTES"));
    ASSERT_TRUE(pumpUntil([&] { return written(L"tile_7_8_9.png") && _cache->scheduler()->count() == 0; }));
    EXPECT_EQ(readHostFile(cacheFolder() + "/tile_7_8_9.png"), "PNG-BYTES");
    EXPECT_EQ(queryText(cacheDb(), "SELECT response_header FROM cache_response"),
              "Content-Type: image/png\r\nX-Note:   spaced  \r\n");
    DiskCacheEntity* hit = _cache->read(S(L"tile_7_8_9.png"));
    ASSERT_NE(hit, nullptr);
    ASSERT_EQ(hit->body()->length(), 9);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(hit->body()->bytes()), 9), "PNG-BYTES");
    EXPECT_EQ(hit->size, 9);
    EXPECT_EQ(hit->type, 7);
    BasicNetHeaderMap* headers = dynamic_cast<BasicNetHeaderMap*>(hit->headers());
    ASSERT_NE(headers, nullptr);
    EXPECT_TRUE(headers->get(L"Content-Type")->equalsChars(L"image/png"));
    EXPECT_TRUE(headers->get(L"X-Note")->equalsChars(L"spaced"));
    EXPECT_EQ(_cache->read(S(L"missing.png")), nullptr);
}

TEST_F(DiskCacheTest, HeaderTextReadingTrimsAndDropsBlankValues) {
    NetHeaderMap* parsed = DiskCacheTable::parseHeaderText(" A :  1 \r\nno colon\r\nB: \t \r\n:x\r\nC:v:w\n");
    BasicNetHeaderMap* map = dynamic_cast<BasicNetHeaderMap*>(parsed);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->count(), 2);
    EXPECT_TRUE(map->get(L"A")->equalsChars(L"1"));
    EXPECT_EQ(map->get(L"B"), nullptr);
    EXPECT_TRUE(map->get(L"C")->equalsChars(L"v:w"));
}

TEST_F(DiskCacheTest, SizeMismatchIsLoggedAndMissed) {
    addRows(1, false, "short");
    ASSERT_TRUE(execSql(cacheDb(), "UPDATE cache_response SET size=12"));
    std::ofstream(cacheFolder() + "/short0") << "0123456789";
    std::string log = captureConsole([&] { EXPECT_EQ(_cache->read(S(L"short0")), nullptr); });
    EXPECT_NE(log.find("ERROR:cache file size mismatch : file.size=10,db.size=12\n"), std::string::npos)
        << log;
    EXPECT_EQ(rows(), 1);
}

TEST_F(DiskCacheTest, RewritingAKeyReplacesFileAndRowAndTouchRefreshesAccess) {
    _cache->write(entity(L"a.png", "first"));
    ASSERT_TRUE(pumpUntil([&] { return written(L"a.png") && _cache->scheduler()->count() == 0; }));
    const double firstTime = _table->select(S(L"a.png"))->modifyTime()->value();
    platform::advanceVirtualClock(10000);
    _cache->write(entity(L"a.png", "second body"));
    ASSERT_TRUE(pumpUntil([&] { return _table->select(S(L"a.png"))->size == 11; }));
    EXPECT_EQ(readHostFile(cacheFolder() + "/a.png"), "second body");
    EXPECT_EQ(rows(), 1);
    DiskCacheEntity* row = _table->select(S(L"a.png"));
    EXPECT_GT(row->modifyTime()->value(), firstTime);
    const double accessed = row->accessTime()->value();

    platform::advanceVirtualClock(10000);
    DiskCacheEntity* touch = DiskCacheEntity::create();
    touch->setKey(S(L"a.png"));
    _cache->write(touch);
    ASSERT_TRUE(pumpUntil([&] { return _table->select(S(L"a.png"))->accessTime()->value() > accessed; }));
    EXPECT_EQ(_table->select(S(L"a.png"))->modifyTime()->value(), row->modifyTime()->value());
}

TEST_F(DiskCacheTest, InvalidEntitiesAreIgnored) {
    _cache->write(DiskCacheEntity::create()); // no key, no body
    DiskCacheEntity* noSize = entity(L"b.png", "x");
    noSize->size = 0;
    _cache->write(noSize);
    DiskCacheEntity* noHeaders = entity(L"c.png", "x");
    noHeaders->setHeaders(nullptr);
    _cache->write(noHeaders);
    EXPECT_EQ(_cache->scheduler()->count(), 0);
}

TEST_F(DiskCacheTest, CancelAllRunsQueuedWritesAtOnce) {
    _cache->write(entity(L"q1", "one"));
    _cache->write(entity(L"q2", "two"));
    ASSERT_EQ(_cache->scheduler()->count(), 2);
    _cache->cancelAll();
    EXPECT_EQ(_cache->scheduler()->count(), 0);
    EXPECT_TRUE(written(L"q1"));
    EXPECT_EQ(readHostFile(cacheFolder() + "/q2"), "two");
}

// A failed file write must leave no row claiming the entry.
TEST_F(DiskCacheTest, FailedFileWriteRecordsNoRow) {
    std::filesystem::create_directories(cacheFolder() + "/blocked.png"); // a folder where the file goes
    std::string log = captureConsole([&] {
        _cache->write(entity(L"blocked.png", "data"));
        pumpUntil([&] { return _cache->scheduler()->count() == 0; });
    });
    EXPECT_NE(log.find("Failed to write cache file '"), std::string::npos) << log;
    EXPECT_FALSE(written(L"blocked.png"));
    // A full card: the file is cut short, then removed, and no row is written.
    {
        FileSizeLimit card(4);
        log = captureConsole([&] {
            _cache->write(entity(L"full.png", "longer than four bytes"));
            pumpUntil([&] { return _cache->scheduler()->count() == 0; });
        });
    }
    EXPECT_NE(log.find("ERROR:cannot write file : "), std::string::npos) << log;
    EXPECT_FALSE(written(L"full.png"));
    EXPECT_FALSE(std::filesystem::exists(cacheFolder() + "/full.png"));
}

TEST_F(DiskCacheTest, CleanerRemovesTheOldestBeyond1000ThenWaits) {
    addRows(1005, true);
    std::string log = captureConsole([&] {
        pumpSeconds(119.5);
        EXPECT_EQ(rows(), 1005); // nothing happens during the first wait
        pumpSeconds(4.0);
    });
    EXPECT_NE(log.find("INFO :*** cache file deletion started.\n"), std::string::npos) << log;
    EXPECT_EQ(rows(), 1000);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(std::filesystem::exists(cacheFolder() + "/k" + std::to_string(i)));
        EXPECT_EQ(
            queryInt(cacheDb(), "SELECT count(*) FROM cache_response WHERE key='k" + std::to_string(i) + "'"),
            0);
    }
    EXPECT_TRUE(std::filesystem::exists(cacheFolder() + "/k5"));
    pumpSeconds(2.0);
    EXPECT_EQ(_cache->cleaner()->current(), 0); // back in the long wait
    addRows(3, true, "late");                   // three more rows beyond the newest 1000
    pumpSeconds(100.0);
    EXPECT_EQ(rows(), 1003);
    pumpSeconds(25.0);
    EXPECT_EQ(rows(), 1000);
}

TEST_F(DiskCacheTest, CleanerDropsRowsWhoseFilesAreGone) {
    addRows(1025, false); // no file for any row
    pumpSeconds(130.0);
    EXPECT_EQ(rows(), 1000);
    EXPECT_EQ(_cache->cleaner()->current(), 0);
}

// Keys are file names inside the cache folder; a cache.db changed by another
// program must not make the cleaner delete anything outside it.
TEST_F(DiskCacheTest, KeysThatLeaveTheCacheFolderAreRefused) {
    const std::string outside = platform::nativePath(std::wstring(kDocumentFolder) + L"\\map/cache/keep.txt");
    std::ofstream(outside) << "keep";
    const std::string sibling = platform::nativePath(std::wstring(kDocumentFolder) + L"\\map/data");
    std::filesystem::create_directories(sibling);
    std::ofstream(sibling + "/history.db") << "keep";
    for (const wchar_t* key : {L"../keep.txt", L"..", L"sub/x", L"a\\b", L"C:x", L"\\map/data\\history.db"}) {
        EXPECT_EQ(_cache->filePath(S(key)), nullptr) << platform::toUtf8(key);
        _cache->write(entity(key, "evil"));
    }
    EXPECT_EQ(_cache->scheduler()->count(), 0);
    addRows(1000, true, "n");
    ASSERT_TRUE(execSql(cacheDb(), "INSERT INTO cache_response (key, size, atime) VALUES ('../keep.txt', 1, "
                                   "1);"
                                   "INSERT INTO cache_response (key, size, atime) VALUES "
                                   "('../../map/data/history.db', 1, 2);"
                                   "INSERT INTO cache_response (key, size, atime) VALUES ('..', 1, 3);"));
    pumpSeconds(125.0);
    EXPECT_EQ(readHostFile(outside), "keep");
    EXPECT_EQ(readHostFile(sibling + "/history.db"), "keep");
    EXPECT_EQ(rows(), 1000);
}

TEST_F(DiskCacheTest, CorruptCacheDatabaseIsOverwritten) {
    DiskCacheTable* table = new DiskCacheTable();
    DiskCache* cache = new DiskCache(table);
    std::filesystem::remove(cacheDb());
    std::ofstream(cacheDb(), std::ios::binary) << std::string(2048, 'z');
    std::string log = captureConsole([&] { EXPECT_TRUE(cache->init()); });
    EXPECT_NE(log.find("ERROR:overwriting db: message="), std::string::npos) << log;
    EXPECT_EQ(queryInt(cacheDb(), "SELECT schema_version FROM cache_schema_version"), 1);
    cache->release();
    table->release();
}

TEST_F(DiskCacheTest, NoSecondaryDirectoryTurnsTheCacheOffForGood) {
    _core->setDocumentDirectory(nullptr);
    DiskCacheTable* table = new DiskCacheTable();
    DiskCache* cache = new DiskCache(table);
    std::string log = captureConsole([&] {
        EXPECT_FALSE(cache->init());
        EXPECT_EQ(cache->read(S(L"x")), nullptr);
    });
    EXPECT_NE(log.find("ERROR:secondaryDocumentDirectory is NULL\n"), std::string::npos);
    _core->setDocumentDirectory(kDocumentFolder);
    EXPECT_FALSE(cache->init());
    EXPECT_TRUE(cache->failed());
    cache->release();
    table->release();
}

} // namespace
