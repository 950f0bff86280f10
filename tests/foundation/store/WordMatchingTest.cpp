// Initial-consonant keys, the jamo matcher, the seed word list and the small text helpers.
#include <map>
#include <set>
#include <sstream>

#include "StoreTestSupport.h"
#include "foundation/store/JamoText.h"
#include "foundation/store/TextHelpers.h"
#include "foundation/store/WordHistory.h"

namespace {

class WordMatchingTest : public StoreTest {};

TEST_F(WordMatchingTest, ChosungKeyKeepsInitialConsonantsAndEverythingThatIsNoJamo) {
    struct Case {
        const wchar_t* text;
        const wchar_t* key;
    } cases[] = {
        {L"맛집", L"\u1106\u110C"},
        {L"LPG충전소", L"LPG\u110E\u110C\u1109"},
        {L"영화 전시", L"\u110B\u1112 \u110C\u1109"},
        {L"ㄱㄴ", L"\u1100\u1102"},               // compatibility jamo typed on a keyboard
        {L"2호선 A역", L"2\u1112\u1109 A\u110B"}, // digits, blanks and Latin stay in place
        {L"ㅏ", L""},                             // a lone vowel leaves nothing
        {L"", L""},
    };
    for (const Case& c : cases) {
        BasicString* key = makeChosungKey(S(c.text));
        ASSERT_NE(key, nullptr) << platform::toUtf8(c.text);
        EXPECT_EQ(std::wstring(key->c_str()), c.key) << platform::toUtf8(c.text);
    }
    EXPECT_EQ(makeChosungKey(nullptr), nullptr);
}

TEST_F(WordMatchingTest, JamoMatchFollowsTypedJamoThroughTheKey) {
    struct Case {
        const wchar_t* key;
        const wchar_t* typed;
        bool match;
    } cases[] = {
        {L"가나", L"ㄱㄴ", true},
        {L"맛집", L"ㅁㅈ", true},
        {L"맛집", L"맛", true},
        {L"맛집", L"맛지", true},
        {L"맛집", L"막", false}, // the final consonants differ
        {L"갑자기", L"갑", true},
        {L"가방", L"갑", false}, // ᆸ is a final, not the next syllable's ᄇ
        {L"아침", L"ㅏ", false}, // typed text starting with a vowel
        {L"아침", L"", false},
        {L"", L"ㅇ", false},
        {L"서울역", L"ㅇ", true}, // the first typed unit may match further in
        {L"서울역", L"ㅅㅇㅇ", true},
        {L"서울역", L"ㅅㅇㄱ", false},
        {L"LPG충전소", L"LPG", true},
        {L"LPG충전소", L"lpg", false},          // Latin letters compare exactly
        {L"현재 위치", L"현재 위치에서", true}, // a key that runs out while matching still counts
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jamoMatch(S(c.key), S(c.typed)), c.match)
            << platform::toUtf8(c.key) << " / " << platform::toUtf8(c.typed);
    }
    EXPECT_FALSE(jamoMatch(nullptr, S(L"ㄱ")));
    EXPECT_FALSE(jamoMatch(S(L"가"), nullptr));
}

TEST_F(WordMatchingTest, NfkdStringCountsUtf16Units) {
    NfkdUnicodeString* text = NfkdUnicodeString::create(S(L"각A"));
    ASSERT_FALSE(text->isNull());
    ASSERT_EQ(text->length(), 4);
    EXPECT_EQ(text->charAt(0), u'\u1100');
    EXPECT_EQ(text->charAt(1), u'\u1161');
    EXPECT_EQ(text->charAt(2), u'\u11A8');
    EXPECT_EQ(text->charAt(3), u'A');
    EXPECT_EQ(text->charAt(4), u'\0');
    EXPECT_TRUE(NfkdUnicodeString::create(nullptr)->isNull());
}

// The shipped list: its size, its priorities, its repeated words and the rows the stores rely on.
TEST_F(WordMatchingTest, SeedWordListHasTheShippedShape) {
    const std::string list = readHostFile(KIVO_TEST_SEED_LIST);
    EXPECT_EQ(list.size(), 12259u);
    EXPECT_NE(static_cast<unsigned char>(list[0]), 0xEF) << "no byte-order mark";
    std::istringstream lines(list);
    std::string line;
    std::map<std::string, int> priorities;
    std::map<std::string, int> seen;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        const size_t comma = line.rfind(',');
        ASSERT_NE(comma, std::string::npos) << line;
        ++priorities[line.substr(comma + 1)];
        ++seen[line.substr(0, comma)];
    }
    EXPECT_EQ(count, 757);
    EXPECT_EQ(list.back(), '\n');
    EXPECT_EQ(priorities["200"], 203);
    EXPECT_EQ(priorities["400"], 388);
    EXPECT_EQ(priorities["600"], 166);
    int repeated = 0;
    for (const auto& [word, n] : seen) {
        repeated += n > 1 ? 1 : 0;
        EXPECT_LE(n, 2) << word;
    }
    EXPECT_EQ(repeated, 5);
    for (const char* row :
         {"맛집,200\n", "은행,200\n", "종로구,200\n", "서울역,400\n", "대구역,600\n", "LPG충전소,200\n"}) {
        EXPECT_NE(list.find(row), std::string::npos) << row;
    }
}

TEST_F(WordMatchingTest, SeedWordListLoadsFromItsResource) {
    WordHistoryEntityList* words = loadSeedWordList();
    ASSERT_NE(words, nullptr);
    ASSERT_EQ(words->count(), 757);
    WordHistoryEntity* first = words->objectAt(0);
    EXPECT_TRUE(first->key()->equalsChars(L"맛집"));
    EXPECT_EQ(first->priority, 200);
    EXPECT_EQ(first->wordType, kWordTypeSeed);
    EXPECT_TRUE(first->address()->equalsChars(L""));
}

TEST_F(WordMatchingTest, SeedWordListParsingPairsTokens) {
    const char text[] = "가,200\r\n나,400\n\n다,6x\n라";
    std::vector<SeedWord> words = parseSeedWordList(text, sizeof(text) - 1);
    ASSERT_EQ(words.size(), 3u); // "라" has no priority: the walk stops
    EXPECT_EQ(words[0].word, "가");
    EXPECT_EQ(words[1].priority, 400);
    EXPECT_EQ(words[2].priority, 6);
}

TEST_F(WordMatchingTest, SeedLoadingStopsWithoutItsResource) {
    setModuleInstance(nullptr); // the test program's own module has no database resources
    WordHistoryEntityList* words = nullptr;
    std::string log = captureConsole([&] { words = loadSeedWordList(); });
    EXPECT_EQ(words, nullptr);
    EXPECT_NE(log.find("ERROR:cannot call ::FindResource\n"), std::string::npos) << log;
}

TEST_F(WordMatchingTest, EllipsizeCutsToTheGivenLength) {
    EXPECT_TRUE(ellipsize(S(L"가나다라마"), 3)->equalsChars(L"가나..."));
    BasicString* three = S(L"가나다");
    EXPECT_EQ(ellipsize(three, 3), three);
    BasicString* blank = S(L"   ");
    EXPECT_EQ(ellipsize(blank, 1), blank);
    EXPECT_EQ(ellipsize(nullptr, 3), nullptr);
    EXPECT_TRUE(ellipsize(S(L"가나"), 0)->equalsChars(L"..."));
}

struct AlertCall {
    std::wstring text;
    bool titleNull;
    int style;
};
std::vector<AlertCall> gAlerts;
int recordAlert(const wchar_t* text, const wchar_t* title, int style, void*) {
    gAlerts.push_back({text ? text : L"<null>", title == nullptr, style});
    return 0;
}

TEST_F(WordMatchingTest, ShowAlertUsesTheHookWithOneButton) {
    gAlerts.clear();
    showAlert(S(L"none yet")); // no hook: nothing happens
    alertParts.messageBox.set(recordAlert);
    showAlert(S(L"검색어를 입력하세요"));
    showAlert(nullptr);
    alertParts.messageBox.clear();
    ASSERT_EQ(gAlerts.size(), 2u);
    EXPECT_EQ(gAlerts[0].text, L"검색어를 입력하세요");
    EXPECT_TRUE(gAlerts[0].titleNull);
    EXPECT_EQ(gAlerts[0].style, 1);
    EXPECT_EQ(gAlerts[1].text, L"<null>");
}

} // namespace
