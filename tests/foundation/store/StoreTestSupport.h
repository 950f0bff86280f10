// Shared fixture of the store tests: a handset root of its own, the virtual clock, an autorelease scope,
// a core platform part whose folders lie below that root, the database templates beside the "program",
// and the map program's database resources in a module of their own.
#pragma once

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/LocalizedTextTable.h"
#include "foundation/engine/EngineGlobals.h"
#include "foundation/engine/MapEngine.h"
#include "handset_fixture.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/resources.h"
#include "platform/text.h"

inline const wchar_t* kProgramFolder = L"\\Program Files\\Kivo Maps";
inline const wchar_t* kDocumentFolder = L"\\Application Data\\Kivo\\Kivo Maps";

// The core part of the tests: only the three folders; the factories answer null.
class FakeCorePlatform : public MapCorePlatformAbstraction {
public:
    void setResourceDirectory(const wchar_t* folder) { setRetained(_resources, folderString(folder)); }
    void setDocumentDirectory(const wchar_t* folder) { setRetained(_documents, folderString(folder)); }

    BasicString* resourceDirectory() override { return _resources; }
    BasicString* documentDirectory() override { return _documents; }
    BasicString* secondaryDocumentDirectory() override { return _documents; }
    seam::MapCoreViewFactory* createViewFactory() override { return nullptr; }
    NetConnection* createNetConnection() override { return nullptr; }
    BaseDrawableBuilder* createDrawableBuilder() override { return nullptr; }
    TextRasterizerSettings* createTextRasterizer() override { return nullptr; }
    NetConnection* createSyncNetConnection() override { return nullptr; }

protected:
    ~FakeCorePlatform() override {
        releaseAndClear(_resources);
        releaseAndClear(_documents);
    }

private:
    static BasicString* folderString(const wchar_t* folder) {
        return folder ? BasicString::create(folder) : nullptr;
    }

    BasicString* _resources = nullptr;
    BasicString* _documents = nullptr;
};

inline std::string readHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string templatePath(const char* name) {
    return std::string(KIVO_TEST_DB_TEMPLATE_DIR) + "/" + name;
}

class StoreTest : public testsupport::HandsetTest {
protected:
    void SetUp() override {
        _pool = std::make_unique<AutoreleasePoolScope>();
        _core = new FakeCorePlatform();
        _core->setResourceDirectory(kProgramFolder);
        _core->setDocumentDirectory(kDocumentFolder);
        MapCore::getInstance()->set(_core);
        installTemplatesBesideProgram();
        setModuleInstance(platform::resourceModule(L"store-test"));
        ASSERT_NE(moduleInstance(), nullptr);
        LocalizedTextTable::instance()->initialize();
    }

    void TearDown() override {
        MapCore::getInstance()->set(nullptr);
        _core->release();
        setModuleInstance(nullptr);
        _pool.reset();
    }

    void installTemplatesBesideProgram() {
        const std::string folder = platform::nativePath(kProgramFolder);
        std::filesystem::create_directories(folder);
        for (const char* name : {"history.db", "favorite.db", "cache.db"}) {
            std::filesystem::copy_file(templatePath(name), folder + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }

    // Host paths of the store files.
    std::string dataFolder() const {
        return platform::nativePath(std::wstring(kDocumentFolder) + L"\\map/data");
    }
    std::string historyFile() const { return dataFolder() + "/history.db"; }
    std::string favoriteFile() const { return dataFolder() + "/favorite.db"; }
    std::string cacheFolder() const {
        return platform::nativePath(std::wstring(kDocumentFolder) + L"\\map/cache/0001");
    }

    // One value of a query on a file, through a connection of the test's own.
    static std::string queryText(const std::string& file, const std::string& sql) {
        sqlite3* db = nullptr;
        std::string result;
        if (sqlite3_open(file.c_str(), &db) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0)) {
                result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return result;
    }
    static int queryInt(const std::string& file, const std::string& sql) {
        return std::atoi(queryText(file, sql).c_str());
    }
    static bool execSql(const std::string& file, const std::string& sql) {
        sqlite3* db = nullptr;
        bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    }

    std::unique_ptr<AutoreleasePoolScope> _pool;
    FakeCorePlatform* _core = nullptr;
};

// Stands in for a full storage card while it lives: writes past the given size fail (EFBIG).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &_old);
        _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = _old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &_old);
        std::signal(SIGXFSZ, _oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit _old{};
    void (*_oldHandler)(int) = nullptr;
};

inline BasicString* S(const wchar_t* text) {
    return BasicString::create(text);
}

// Runs body with the console captured and answers what was written.
template <class F> std::string captureConsole(F body) {
    platform::beginConsoleCapture();
    body();
    return platform::endConsoleCapture();
}
