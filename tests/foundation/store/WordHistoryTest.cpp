// The word history over the shipped template: suggestions, touching, trimming, the current-location
// entry, the item limit, and user text that must stay text.
#include <algorithm>
#include <set>

#include "StoreTestSupport.h"
#include "foundation/store/DatabaseFiles.h"
#include "foundation/store/WordHistory.h"

namespace {

class WordHistoryTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        installDatabaseFiles();
        _words = std::make_unique<WordHistory>();
        _words->open();
        ASSERT_TRUE(_words->table()->isOpen());
    }
    void TearDown() override {
        _words.reset();
        StoreTest::TearDown();
    }

    void addUserWord(const wchar_t* word, float x = 0.0f) {
        _words->addOrTouch(S(word), S(L"주소"), CoordPoint(x, 0.0, kCoordSystemWcong));
        platform::advanceVirtualClock(1000); // each word a second later
    }
    static std::vector<std::wstring> keys(WordHistoryEntityList* list) {
        std::vector<std::wstring> out;
        for (int32_t i = 0; list && i < list->count(); ++i) {
            out.push_back(list->objectAt(i)->key()->c_str());
        }
        return out;
    }
    int rows(const std::string& where) {
        return queryInt(historyFile(), "SELECT count(*) FROM word_history WHERE " + where);
    }

    std::unique_ptr<WordHistory> _words;
};

TEST_F(WordHistoryTest, InitialConsonantsSuggestRecentUserWordsThenSeeds) {
    addUserWord(L"명지대"); // ᄆᄌ, older
    addUserWord(L"마장동"); // ᄆᄌ, newer
    addUserWord(L"모래내"); // ᄆᄅ: another key
    std::vector<std::wstring> found = keys(_words->search(S(L"ㅁㅈ"), true));
    ASSERT_GE(found.size(), 3u);
    EXPECT_EQ(found[0], L"마장동");
    EXPECT_EQ(found[1], L"명지대");
    EXPECT_NE(std::find(found.begin(), found.end(), L"맛집"), found.end());
    EXPECT_EQ(std::find(found.begin(), found.end(), L"모래내"), found.end());
    // Seeds come by priority: 200 before 400.
    auto seed = std::find(found.begin(), found.end(), L"맛집");
    auto station = std::find(found.begin(), found.end(), L"명지대역");
    if (station != found.end()) {
        EXPECT_LT(seed, station);
    }
}

TEST_F(WordHistoryTest, WholeJamoMustMatchAndVowelsCannotStart) {
    std::vector<std::wstring> mak = keys(_words->search(S(L"막"), true));
    EXPECT_EQ(std::find(mak.begin(), mak.end(), L"맛집"), mak.end());
    WordHistoryEntityList* vowel = _words->search(S(L"ㅏ"), true);
    ASSERT_NE(vowel, nullptr);
    EXPECT_EQ(vowel->count(), 0);
    EXPECT_EQ(_words->search(S(L""), false)->count(), 0);
}

TEST_F(WordHistoryTest, TouchingASeedKeepsItASeed) {
    _words->addOrTouch(S(L"맛집"), S(L""), CoordPoint(0.0, 0.0, kCoordSystemWcong));
    const double now = platform::fileTimeNow() * 1e-7 - 11644473600.0;
    EXPECT_EQ(rows("key='맛집'"), 1);
    EXPECT_EQ(queryInt(historyFile(), "SELECT wordType FROM word_history WHERE key='맛집'"), 0);
    EXPECT_EQ(queryInt(historyFile(), "SELECT hitcount FROM word_history WHERE key='맛집'"), 2);
    EXPECT_EQ(queryInt(historyFile(), "SELECT priority FROM word_history WHERE key='맛집'"), 1);
    EXPECT_NEAR(
        std::atof(queryText(historyFile(), "SELECT updatetime FROM word_history WHERE key='맛집'").c_str()),
        now, 1.0);
    // The same word at another place is a user word of its own.
    _words->addOrTouch(S(L"맛집"), S(L"종로"), CoordPoint(5.0, 6.0, kCoordSystemWcong));
    EXPECT_EQ(rows("key='맛집' AND wordType=1 AND posX=5.0 AND priority=1 AND hitcount=1"), 1);
}

TEST_F(WordHistoryTest, TrimKeepsTheNewest500UserWordsAndEverySeed) {
    for (int i = 0; i < 501; ++i) {
        addUserWord((L"단어" + std::to_wstring(i)).c_str());
    }
    EXPECT_EQ(rows("wordType=1"), 501);
    WordHistory next;
    next.open(); // the next start trims
    EXPECT_EQ(rows("wordType=1"), 500);
    EXPECT_EQ(rows("key='단어0'"), 0);
    EXPECT_EQ(rows("key='단어500'"), 1);
    EXPECT_EQ(rows("wordType=0"), 752);
}

TEST_F(WordHistoryTest, CurrentLocationComesFirstInPlaceMode) {
    addUserWord(L"한진빌딩"); // ᄒᄌ as well
    std::vector<std::wstring> place = keys(_words->search(S(L"ㅎㅈ"), false));
    ASSERT_GE(place.size(), 2u);
    EXPECT_EQ(place[0], L"현재 위치");
    EXPECT_EQ(place[1], L"한진빌딩");
    std::vector<std::wstring> distinct = keys(_words->search(S(L"ㅎㅈ"), true));
    EXPECT_EQ(std::find(distinct.begin(), distinct.end(), L"현재 위치"), distinct.end());
}

TEST_F(WordHistoryTest, ListsEndOneEntryPastTheirLimit) {
    for (int i = 0; i < 60; ++i) {
        addUserWord((L"한집" + std::to_wstring(i)).c_str(), 0.0f);
        addUserWord((L"한집" + std::to_wstring(i)).c_str(), 1.0f); // the same word elsewhere
    }
    WordHistoryEntityList* distinct = _words->search(S(L"ㅎㅈ"), true);
    ASSERT_EQ(distinct->count(), 51);
    std::vector<std::wstring> found = keys(distinct);
    EXPECT_EQ(std::set<std::wstring>(found.begin(), found.end()).size(), 51u);
    EXPECT_EQ(distinct->objectAt(0)->address(), nullptr); // distinct words carry no place
    // Place mode: 50 rows with their places behind the current-location entry.
    WordHistoryEntityList* place = _words->search(S(L"ㅎㅈ"), false);
    ASSERT_EQ(place->count(), 51);
    EXPECT_TRUE(place->objectAt(0)->key()->equalsChars(L"현재 위치"));
    EXPECT_TRUE(place->objectAt(1)->key()->equalsChars(L"한집59"));
    EXPECT_TRUE(place->objectAt(1)->address()->equalsChars(L"주소"));
    EXPECT_FLOAT_EQ(place->objectAt(1)->posX, 1.0f);
    // Without a current-location match the place list holds 50.
    EXPECT_EQ(_words->search(S(L"한"), false)->count(), 50);
}

// Typed text reaches SQL only as bound values and as a literal prefix: quotes, '%' and '_' match
// themselves.
TEST_F(WordHistoryTest, UserTextNeverChangesTheSql) {
    const wchar_t* tricky[] = {L"맛집' OR '1'='1", L"x'); DROP TABLE word_history; --", L"a_b", L"abc"};
    for (const wchar_t* word : tricky) {
        addUserWord(word);
    }
    EXPECT_EQ(rows("wordType=1"), 4);
    EXPECT_EQ(rows("wordType=0"), 752);
    EXPECT_EQ(rows("key='맛집'' OR ''1''=''1'"), 1);
    // As wildcards, '_' would let "abc" through and '%' every word starting with ᄆ.
    EXPECT_EQ(keys(_words->search(S(L"a_"), true)), std::vector<std::wstring>{L"a_b"});
    EXPECT_EQ(keys(_words->search(S(L"ㅁ%"), true)), std::vector<std::wstring>{});
    EXPECT_EQ(keys(_words->search(S(L"맛집'"), true)).front(), L"맛집' OR '1'='1");
}

TEST_F(WordHistoryTest, ClosedTableAnswersNothing) {
    _words->table()->close();
    EXPECT_EQ(_words->search(S(L"ㅁ"), true), nullptr);
    EXPECT_EQ(_words->table()->countSeedWords(), 0);
    EXPECT_FALSE(_words->table()->exists(S(L"맛집"), CoordPoint()));
    _words->addOrTouch(S(L"맛집"), S(L""), CoordPoint());
    EXPECT_EQ(rows("key='맛집'"), 1);
}

// Seeds are added to a history that lacks them, once per distinct word.
TEST_F(WordHistoryTest, SeedsFillAnEmptiedHistoryOnce) {
    ASSERT_TRUE(_words->table()->exec("DELETE FROM word_history WHERE wordType=0") == SQLITE_OK);
    _words->open();
    EXPECT_EQ(rows("wordType=0"), 752);
    EXPECT_EQ(rows("key='신도림역'"), 1);
    EXPECT_EQ(queryText(historyFile(), "SELECT hex(chosungKey) FROM word_history WHERE key='맛집'"),
              "E18486E1848C");
    // Without the resource nothing is added and nothing breaks.
    ASSERT_TRUE(_words->table()->exec("DELETE FROM word_history WHERE wordType=0") == SQLITE_OK);
    setModuleInstance(nullptr);
    std::string log = captureConsole([&] { _words->open(); });
    EXPECT_NE(log.find("cannot call ::FindResource"), std::string::npos);
    EXPECT_EQ(rows("wordType=0"), 0);
}

} // namespace
