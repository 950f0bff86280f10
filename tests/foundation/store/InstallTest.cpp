// First-run installation of the store files and the database base: folders, templates, schema checks,
// resets and the faults a handset meets (full card, folders that cannot be written, corrupt files).
#include <unistd.h>

#include "StoreTestSupport.h"
#include "foundation/store/DatabaseFiles.h"
#include "foundation/store/Favorites.h"
#include "foundation/store/RouteHistory.h"
#include "foundation/store/WordHistory.h"

namespace {

class InstallTest : public StoreTest {
protected:
    int userWords(const std::string& file) {
        return queryInt(file, "SELECT count(*) FROM word_history WHERE wordType=1");
    }
};

TEST_F(InstallTest, EmptyHandsetGetsFoldersTemplatesAndOpenStores) {
    installDatabaseFiles();
    EXPECT_EQ(readHostFile(historyFile()), readHostFile(templatePath("history.db")));
    EXPECT_EQ(readHostFile(favoriteFile()), readHostFile(templatePath("favorite.db")));
    EXPECT_EQ(readHostFile(cacheFolder() + "/cache.db"), readHostFile(templatePath("cache.db")));

    WordHistory words;
    words.open();
    EXPECT_TRUE(words.table()->isOpen());
    EXPECT_EQ(words.table()->countSeedWords(), 752);
    RouteHistory routes;
    EXPECT_TRUE(routes.install());
    EXPECT_TRUE(routes.table()->isOpen());
    FavoriteManager favorites;
    EXPECT_TRUE(favorites.install());
    EXPECT_TRUE(favorites.database()->isOpen());
}

TEST_F(InstallTest, TemplateDatabasesHaveTheirSchemaPageSizeAndEncoding) {
    for (const char* name : {"history.db", "favorite.db", "cache.db"}) {
        EXPECT_EQ(queryInt(templatePath(name), "PRAGMA page_size"), 1024) << name;
        EXPECT_EQ(queryText(templatePath(name), "PRAGMA encoding"), "UTF-8") << name;
    }
    const std::string history = templatePath("history.db");
    EXPECT_EQ(queryInt(history, "SELECT schema_version FROM word_history_schema_version"), 4);
    EXPECT_EQ(queryInt(history, "SELECT schema_version FROM route_history_schema_version"), 2);
    EXPECT_EQ(queryInt(templatePath("favorite.db"), "SELECT schema_version FROM favorite_schema_version"), 1);
    EXPECT_EQ(queryInt(templatePath("cache.db"), "SELECT schema_version FROM cache_schema_version"), 1);
    EXPECT_EQ(queryInt(history,
                       "SELECT count(*) FROM word_history WHERE wordType=0 AND hitcount=1 AND reserved=1 "
                       "AND updatetime=946080000.0 AND address='' AND posX=0.0 AND posY=0.0"),
              752);
    EXPECT_EQ(queryInt(history, "SELECT count(*) FROM route_history"), 0);
    EXPECT_EQ(queryText(history, "SELECT hex(chosungKey) FROM word_history WHERE key='맛집'"),
              "E18486E1848C");
    EXPECT_EQ(queryInt(history, "SELECT priority FROM word_history WHERE key='대구역'"), 600);
}

TEST_F(InstallTest, ExistingFileIsLeftAlone) {
    std::filesystem::create_directories(dataFolder());
    { std::ofstream(favoriteFile(), std::ios::binary) << "mine"; }
    installDatabaseFiles();
    EXPECT_EQ(readHostFile(favoriteFile()), "mine");
    EXPECT_TRUE(std::filesystem::exists(historyFile()));
}

TEST_F(InstallTest, StoreOnAValidFileNeitherCopiesNorResets) {
    installDatabaseFiles();
    {
        WordHistory words;
        words.open();
        words.addOrTouch(S(L"우리집"), S(L""), CoordPoint(1.0, 2.0, kCoordSystemWcong));
    }
    WordHistory again;
    again.open();
    EXPECT_EQ(userWords(historyFile()), 1);
}

TEST_F(InstallTest, DatabasePathsFollowTheDocumentDirectory) {
    _core->setDocumentDirectory(L"\\App");
    WordHistory words;
    EXPECT_TRUE(words.table()->dbDirectory()->equalsChars(L"\\App\\map/data"));
    words.table()->copyTemplate(false);
    EXPECT_TRUE(words.table()->path()->equalsChars(L"\\App\\map/data\\history.db"));
}

TEST_F(InstallTest, OldWordSchemaReplacesHistoryAndItsRoutes) {
    installDatabaseFiles();
    ASSERT_TRUE(execSql(historyFile(), "UPDATE word_history_schema_version SET schema_version=3;"
                                       "INSERT INTO word_history (key, chosungKey, wordType, updatetime) "
                                       "VALUES ('옛날', 'x', 1, 5.0);"
                                       "INSERT INTO route_history (startPoint, endPoint, updatetime) "
                                       "VALUES ('가', '나', 5.0);"));
    WordHistory words;
    words.open();
    EXPECT_EQ(queryInt(historyFile(), "SELECT schema_version FROM word_history_schema_version"), 4);
    EXPECT_EQ(userWords(historyFile()), 0);
    EXPECT_EQ(queryInt(historyFile(), "SELECT count(*) FROM route_history"), 0);
    EXPECT_FALSE(std::filesystem::exists(historyFile() + ".new"));
}

// The route table holds its own connection on history.db; a reset by the word table must not leave it
// writing into a file that is no longer there.
TEST_F(InstallTest, ResetReopensTheOtherTableOnTheSameFile) {
    installDatabaseFiles();
    RouteHistory routes;
    ASSERT_TRUE(routes.install());
    ASSERT_TRUE(execSql(historyFile(), "UPDATE word_history_schema_version SET schema_version=3"));
    WordHistory words;
    words.open();
    ASSERT_TRUE(routes.table()->isOpen());
    RouteHistoryEntity* route = RouteHistoryEntity::create();
    route->setStartName(S(L"서울역"));
    route->setEndName(S(L"강남역"));
    routes.table()->insert(route);
    EXPECT_EQ(queryInt(historyFile(), "SELECT count(*) FROM route_history"), 1);
}

TEST_F(InstallTest, CorruptHistoryIsReplacedByTheTemplate) {
    std::filesystem::create_directories(dataFolder());
    { std::ofstream(historyFile(), std::ios::binary) << std::string(3000, 'x'); }
    WordHistory words;
    words.open();
    EXPECT_TRUE(words.table()->isOpen());
    EXPECT_EQ(words.table()->countSeedWords(), 752);
}

// A busy database says nothing about its schema: the user's history stays.
TEST_F(InstallTest, BusyHistoryIsNotReset) {
    installDatabaseFiles();
    ASSERT_TRUE(execSql(historyFile(), "INSERT INTO word_history (key, chosungKey, wordType, updatetime) "
                                       "VALUES ('우리집', 'x', 1, 5.0)"));
    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open(historyFile().c_str(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    WordHistoryTable* table = new WordHistoryTable();
    std::string log = captureConsole([&] { table->installDatabase(); });
    sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
    EXPECT_NE(log.find("not readable now"), std::string::npos) << log;
    EXPECT_EQ(userWords(historyFile()), 1);
    table->release();
}

// A reset copies the template beside the file first; without a template the old file stays in use.
TEST_F(InstallTest, FailedResetKeepsTheOldFileOpen) {
    installDatabaseFiles();
    WordHistoryTable* table = new WordHistoryTable();
    table->installDatabase();
    table->insert([] {
        WordHistoryEntity* e = WordHistoryEntity::create();
        e->setKey(S(L"우리집"));
        e->setChosungKey(S(L"x"));
        e->wordType = kWordTypeUser;
        return e;
    }());
    std::filesystem::remove(platform::nativePath(std::wstring(kProgramFolder) + L"\\history.db"));
    EXPECT_FALSE(table->reset());
    EXPECT_TRUE(table->isOpen());
    EXPECT_EQ(userWords(historyFile()), 1);
    _core->setResourceDirectory(nullptr);
    std::string log = captureConsole([&] { EXPECT_FALSE(table->reset()); });
    EXPECT_NE(log.find("ERROR:resourceDirectory is NULL\n"), std::string::npos);
    EXPECT_EQ(userWords(historyFile()), 1);
    table->release();
}

// A full storage card: the written template is cut short, and must not stay behind as the store.
TEST_F(InstallTest, TemplateWrittenShortIsDeleted) {
    std::string log;
    {
        FileSizeLimit card(16 * 1024); // history.db is larger; favorite.db and cache.db fit
        log = captureConsole([] { installDatabaseFiles(); });
    }
    EXPECT_NE(log.find("ERROR:cannot write file : "), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(historyFile()));
    EXPECT_EQ(readHostFile(favoriteFile()), readHostFile(templatePath("favorite.db")));
    // The next start installs it whole.
    installDatabaseFiles();
    EXPECT_EQ(readHostFile(historyFile()), readHostFile(templatePath("history.db")));
}

TEST_F(InstallTest, FolderThatCannotBeMadeIsLoggedNotFatal) {
    // A plain file where the folder "map" should be: nothing below it can be created or written.
    std::filesystem::create_directories(platform::nativePath(kDocumentFolder));
    { std::ofstream(platform::nativePath(std::wstring(kDocumentFolder) + L"\\map")) << "in the way"; }
    std::string log = captureConsole([&] {
        installDatabaseFiles();
        WordHistory words;
        words.open();
        EXPECT_EQ(words.search(S(L"ㅁ"), true), nullptr);
        words.addOrTouch(S(L"맛집"), S(L""), CoordPoint());
        FavoriteManager favorites;
        favorites.install();
        favorites.addFavorite(S(L"집"), CoordPoint(1, 2, kCoordSystemWcong));
        EXPECT_EQ(favorites.loadAll(10), nullptr);
    });
    EXPECT_NE(log.find("ERROR:cannot create directory : "), std::string::npos) << log;
    EXPECT_NE(log.find("cannot write file : "), std::string::npos) << log;
    EXPECT_NE(log.find("Failed to open db"), std::string::npos) << log;
}

} // namespace
