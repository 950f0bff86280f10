// The place search screen before any search: the hint, typing into it, the suggestions the word history
// offers as the keyword grows (whole syllables and initial consonants alike), the rule that a syllable
// still being composed does not refresh them, and the categories coming back when the field is cleared.
#include <filesystem>

#include "StoreTestSupport.h"
#include "foundation/store/WordHistory.h"
#include "platform/controls.h"
#include "screens/common/ScreenBox.h"
#include "screens/search/PlaceSearchInput.h"
#include "services/model/SearchModels.h"
#include "services/search/SearchManager.h"
#include "ui_harness.h"

namespace {

class SearchInput : public testui::UiTest {
protected:
    void SetUp() override {
        testui::UiTest::SetUp();
        _pool = std::make_unique<AutoreleasePoolScope>();
        _core = new FakeCorePlatform();
        _core->setResourceDirectory(kProgramFolder);
        _core->setDocumentDirectory(kDocumentFolder);
        MapCore::getInstance()->set(_core);
        const std::string folder = platform::nativePath(kProgramFolder);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::string(KIVO_TEST_DB_TEMPLATE_DIR) + "/history.db",
                                   folder + "/history.db", std::filesystem::copy_options::overwrite_existing);
        setModuleInstance(GetModuleHandleW(nullptr));
        LocalizedTextTable::instance()->initialize();
        WordHistory::getInstance()->open();
        WordHistory::getInstance()->addOrTouch(BasicString::create(L"서울숲"), BasicString::create(L"성동구"),
                                               CoordPoint(0.0, 0.0, kCoordSystemWcong));
        screen = PlaceSearchInput::open(nullptr);
        ASSERT_NE(screen, nullptr);
        testui::pump();
    }
    void TearDown() override {
        if (PlaceSearchInput::current()) {
            ::DestroyWindow(PlaceSearchInput::current()->m_hWnd);
            testui::pump();
        }
        MapCore::getInstance()->set(nullptr);
        _core->release();
        setModuleInstance(nullptr);
        _pool.reset();
        testui::UiTest::TearDown();
    }

    std::wstring fieldText() const {
        wchar_t text[300] = {};
        GetWindowTextW(screen->keywordWindow(), text, 300);
        return text;
    }
    std::vector<std::wstring> rows() const {
        std::vector<std::wstring> out;
        TableViewWindow* list = screen->suggestionList()->currentPage();
        for (int i = 0; i < list->getItemCount(); ++i) {
            const wchar_t* cell = list->getItemCellText(i);
            out.push_back(cell ? cell : L"");
        }
        return out;
    }
    bool categoriesShown() const { return IsWindowVisible(screen->categoryButton(0)->m_hWnd) != 0; }
    static bool has(const std::vector<std::wstring>& list, const std::wstring& word) {
        return std::find(list.begin(), list.end(), word) != list.end();
    }

    PlaceSearchInput* screen = nullptr;
    std::unique_ptr<AutoreleasePoolScope> _pool;
    FakeCorePlatform* _core = nullptr;
};

TEST_F(SearchInput, TheFieldShowsTheKeywordTheManagerSetsWhileTheScreenIsOpen) {
    SearchManager* manager = SearchManager::instance();
    manager->setKeyword(BasicString::create(L"시청"));
    EXPECT_EQ(fieldText(), L"시청");
    ::DestroyWindow(screen->m_hWnd);
    testui::pump();
    EXPECT_EQ(manager->keywordListener(), nullptr);
    manager->setKeyword(BasicString::create(L"명동"));
}

TEST_F(SearchInput, TypingIntoTheHintTakesItAwayAndLosesNoCharacter) {
    EXPECT_EQ(fieldText(), L"장소 또는 주소를 입력해주세요");
    EXPECT_TRUE(categoriesShown());
    EXPECT_FALSE(screen->suggestionsVisible());
    // The screen has the focus: the whole word, typed at once, goes into the emptied field.
    testui::typeText(L"서울");
    EXPECT_EQ(GetFocus(), screen->keywordWindow());
    EXPECT_EQ(fieldText(), L"서울");
    // Once the field holds a keyword, what reaches the screen with the focus stays out of it.
    SetFocus(screen->m_hWnd);
    testui::typeText(L"역");
    EXPECT_EQ(fieldText(), L"서울");
    EXPECT_EQ(GetFocus(), screen->m_hWnd);
}

TEST_F(SearchInput, SuggestionsFollowTheKeywordByWholeSyllablesAndInitialConsonants) {
    testui::typeText(L"x"); // the first request only arms the list; the categories stay
    SetWindowTextW(screen->keywordWindow(), L"");
    testui::pump();
    struct Case {
        std::wstring typed;
        std::wstring expected;
        std::wstring absent;
    } cases[] = {
        {L"서울", L"서울역", L"명동"},
        {L"ㅅㅇㅇ", L"서울역", L"서울숲"}, // initial consonants of 서울역, not of 서울숲
        {L"ㅅㅇㅅ", L"서울숲", L"서울역"}, // a word the user searched before
        {L"퀗퀗퀗", L"추천 검색어가 없습니다.", L"서울역"},
    };
    for (const Case& c : cases) {
        SetWindowTextW(screen->keywordWindow(), c.typed.c_str());
        testui::pump();
        const std::vector<std::wstring> found = rows();
        EXPECT_TRUE(has(found, c.expected)) << "typed " << platform::toUtf8(c.typed);
        EXPECT_FALSE(has(found, c.absent)) << "typed " << platform::toUtf8(c.typed);
        EXPECT_TRUE(screen->suggestionsVisible());
        EXPECT_FALSE(categoriesShown()) << "the list takes the categories' place";
    }
    SetWindowTextW(screen->keywordWindow(), L"");
    testui::pump();
    EXPECT_TRUE(categoriesShown()) << "a cleared field shows the categories again";
    EXPECT_FALSE(screen->suggestionsVisible());
}

TEST_F(SearchInput, ASyllableStillComposedDoesNotRefreshTheList) {
    testui::typeText(L"서");
    SetWindowTextW(screen->keywordWindow(), L"서울");
    testui::pump();
    const std::vector<std::wstring> before = rows();
    ASSERT_TRUE(has(before, L"서울역"));
    // A change in the middle of a composition (its last flags without CS_INSERTCHAR) is skipped ...
    HWND field = screen->keywordWindow();
    SendMessageW(field, WM_IME_COMPOSITION, L'ㅁ', GCS_COMPSTR);
    SetWindowTextW(field, L"퀗퀗");
    testui::pump();
    EXPECT_EQ(rows(), before);
    // ... the next one refreshes.
    SetWindowTextW(field, L"퀗퀗퀗");
    testui::pump();
    EXPECT_EQ(rows(), std::vector<std::wstring>{L"추천 검색어가 없습니다."});
}

// A search whose answer failed (none, or one that could not be read) says so; one that succeeded without
// results does not.
TEST_F(SearchInput, AFailedSearchShowsTheFailureTextNotNoResults) {
    std::vector<std::wstring> boxes;
    setScreenBoxHook([&](const wchar_t* text, const wchar_t*, int, MessageBoxOptions*) {
        boxes.push_back(text ? text : L"");
        return 0;
    });
    SearchRequest* failed = SearchRequest::create(kSearchKindPlace);
    screen->onSearchDone(failed, false);
    testui::pump();
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"장소검색을 실패 하였습니다."}));

    boxes.clear();
    SearchRequest* empty = SearchRequest::create(kSearchKindPlace);
    PlaceSearchResult* answer = new PlaceSearchResult();
    empty->adoptAnswer(answer);
    answer->release();
    screen->onSearchDone(empty, true);
    testui::pump();
    EXPECT_TRUE(boxes.empty());
    setScreenBoxHook(nullptr);
}

} // namespace
