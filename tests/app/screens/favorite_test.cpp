// Favourites: the name dialog, the centre stored under a name, and the list (pick, edit, delete).
#include <gtest/gtest.h>

#include <string>

#include "core/DatabaseFiles.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "foundation/store/Favorites.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewpoint.h"
#include "platform/shell.h"
#include "screen_support.h"
#include "screens/favorite/FavoriteListWindow.h"
#include "screens/favorite/FavoriteNameDialog.h"
#include "toolkit/ShellFunctions.h"

namespace {

using screentest::ScreenTest;

// Takes favourites from the name dialog through the store to the list window, with a real store
// file in each test's own handset root. SetUp installs the map core and the database files before
// the store is reopened; TearDown empties and closes the store while that root still exists. The
// name dialog blocks in its own modal loop, so a test must hand its actions to whileModal before
// it opens the dialog. List tests tap rows or post soft key commands, pump, and then compare the
// rows, the key labels and the stored names.
class Favorites : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        setMapViewWindow(_frame);
        auto* core = new MapCorePlatformAbstractionWin();
        MapCore::getInstance()->set(core);
        // Gives up the creator's reference; the one held by MapCore keeps the object until
        // TearDown sets null.
        core->release();
        installDatabaseFiles();
        // Every test has a handset root of its own: the store opens this one's file.
        FavoriteManager::getInstance()->database()->terminate();
        FavoriteManager::getInstance()->install();
        clearStore();
        _helper = _spy->create(WS_POPUP, 0, 0, 1, 1);
    }
    void TearDown() override {
        // Needs the store open, so it comes before terminate().
        clearStore();
        FavoriteManager::getInstance()->database()->terminate();
        MapCore::getInstance()->set(nullptr);
        ScreenTest::TearDown();
    }
    static void clearStore() {
        // The loop walks a list loaded beforehand and removes from the store by id, so the index
        // can simply count on. A null list counts as empty.
        FavoriteItemList* all = FavoriteManager::getInstance()->loadAll(1000);
        for (int32_t i = 0; all && i < all->count(); ++i) {
            FavoriteManager::getInstance()->remove(all->objectAt(i)->id);
        }
    }
    static std::vector<std::wstring> storedNames() {
        std::vector<std::wstring> names;
        FavoriteItemList* all = FavoriteManager::getInstance()->loadAll(1000);
        for (int32_t i = 0; all && i < all->count(); ++i) {
            // The names are copied, so the result does not depend on how long the loaded items
            // live.
            names.emplace_back(all->objectAt(i)->name()->c_str());
        }
        return names;
    }
    static void store(const std::wstring& name, double x = 500000, double y = 1100000) {
        FavoriteManager::getInstance()->addFavorite(BasicString::createFromStdString(name),
                                                    CoordPoint(x, y, kCoordSystemWcong));
    }
    // Runs what once the modal loop is up: the helper window gets a posted message first thing.
    void whileModal(std::function<void()> what) {
        // The handler keeps its own copy of what, since it runs after whileModal has returned.
        // Locals that what captures by reference must last until the dialog closes. Other messages
        // get nullopt and take their usual way.
        _spy->setHandler(_helper, [what](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_USER + 7) {
                what();
                return 0;
            }
            return std::nullopt;
        });
        // Posted, so it waits in the queue until the dialog's loop fetches it; by then the dialog
        // is the active window.
        PostMessageW(_helper, WM_USER + 7, 0, 0);
    }
    // Auto-delete stays off, so the object outlives its window and a test can still ask it for
    // chosen(). The caller has to destroy the window and delete the object.
    FavoriteListWindow* openList() {
        auto* window = new FavoriteListWindow();
        window->m_autoDelete = 0;
        EXPECT_NE(window->create(_frame, 0), nullptr);
        ShowWindow(window->m_hWnd, SW_SHOW);
        testui::pump();
        return window;
    }
    static void tapRow(HWND window, int row) {
        RECT r{};
        GetWindowRect(window, &r);
        // The rows begin 50 pixels below the window's top and are 80 high, and 40 more reaches the
        // middle: row 1 is tapped at 50 + 80 + 40 = 170.
        testui::tap(r.left + 200, r.top + 50 + 80 * row + 40);
    }
    // Reads the label and state of the menu bar button with this command id. A button that is not
    // enabled gets "(disabled)" in front, so one comparison covers both; a disabled button without
    // a label gives exactly "(disabled)".
    static std::wstring softKey(HWND window, int command) {
        HWND bar = SHFindMenuBar(window);
        wchar_t text[64] = {};
        TBBUTTONINFOW info{sizeof info, TBIF_TEXT | TBIF_STATE, 0, 0, 0, 0, 0, 0, text, 64};
        SendMessageW(bar, TB_GETBUTTONINFOW, (WPARAM)command, (LPARAM)&info);
        return (info.fsState & TBSTATE_ENABLED) ? std::wstring(text) : L"(disabled)" + std::wstring(text);
    }
    // The lParam of a pick is the address of the chosen item, so the result can be compared with
    // the pointer from chosen().
    std::vector<LPARAM> picksAtFrame() const {
        std::vector<LPARAM> out;
        for (const auto& e : _spy->entries()) {
            if (e.hwnd == _frame && e.message == WM_USER && e.wParam == kFavoritePickedMessage) {
                out.push_back(e.lParam);
            }
        }
        return out;
    }
    HWND _helper = nullptr;
};

TEST_F(Favorites, TheNameDialogGivesTheTypedNameCutToTheBufferOrNothingOnCancel) {
    // Filled while the dialog is up and checked after it has closed, when its windows can no
    // longer be measured.
    RECT field{};
    RECT client{};
    whileModal([&] {
        HWND dialog = GetActiveWindow();
        HWND edit = GetDlgItem(dialog, kFavoriteNameFieldId);
        GetWindowRect(edit, &field);
        // A null source window means screen coordinates; the two points are the corners of the
        // rectangle, now relative to the dialog.
        MapWindowPoints(nullptr, dialog, (POINT*)&field, 2);
        GetClientRect(dialog, &client);
        // 300 characters are more than the 260 places of the buffer, so 259 and the closing zero
        // must remain.
        SetWindowTextW(edit, std::wstring(300, L'가').c_str());
        // This code runs inside a message handler, so no paint message is fetched before the
        // picture is taken. UpdateWindow paints at once.
        UpdateWindow(dialog);
        UpdateWindow(edit);
        UpdateWindow(SHFindMenuBar(dialog));
        testui::saveScreen("favorite_name.png");
        // Posted so that this handler can return before the dialog begins to close.
        PostMessageW(dialog, WM_COMMAND, 40004, 0);
    });
    wchar_t name[260];
    ASSERT_EQ(askFavoriteName(_frame, name, 260), kFavoriteNameConfirmed);
    EXPECT_EQ(std::wstring(name), std::wstring(259, L'가'));
    EXPECT_EQ(field.left, 17);
    EXPECT_EQ(field.top, 59);
    // 34 is the left margin of 17 taken twice, so the field stretches with the dialog.
    EXPECT_EQ(field.right - field.left, client.right - 34);

    // The left soft key and IDCANCEL must both cancel, even with a name already typed.
    for (int command : {40003, IDCANCEL}) {
        whileModal([command] {
            HWND dialog = GetActiveWindow();
            SetWindowTextW(GetDlgItem(dialog, kFavoriteNameFieldId), L"집");
            PostMessageW(dialog, WM_COMMAND, (WPARAM)command, 0);
        });
        // The old text shows that a cancel empties the buffer and does not just leave it alone.
        wcscpy(name, L"old");
        EXPECT_EQ(askFavoriteName(_frame, name, 260), kFavoriteNameCancelled);
        EXPECT_STREQ(name, L"");
    }
}

TEST_F(Favorites, TheMapCentreIsStoredUnderTheNameOnlyWhenTheUserAgreesAndConfirms) {
    // The displayed viewpoint is where addCentreToFavorites takes its position from.
    MapCamera::instance()->displayed()->setCenter(CoordPoint(512345, 1123456, kCoordSystemWcong));
    answer = 1; // "no" to the question: no dialog, nothing stored
    addCentreToFavorites(_frame);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"지도에서 선택한 위치를 즐겨찾기 목록에 추가 하시겠습니까?");
    EXPECT_EQ(boxes[0].style, 2);
    EXPECT_TRUE(storedNames().empty());

    answer = 0;
    whileModal([] {
        HWND dialog = GetActiveWindow();
        SetWindowTextW(GetDlgItem(dialog, kFavoriteNameFieldId), L"회사");
        PostMessageW(dialog, WM_COMMAND, 40004, 0);
    });
    addCentreToFavorites(_frame);
    FavoriteItemList* all = FavoriteManager::getInstance()->loadAll(10);
    ASSERT_EQ(all->count(), 1);
    EXPECT_STREQ(all->objectAt(0)->name()->c_str(), L"회사");
    ASSERT_EQ(all->objectAt(0)->positions.size(), 1u);
    EXPECT_NEAR(all->objectAt(0)->positions[0].x, 512345, 1);
    EXPECT_NEAR(all->objectAt(0)->positions[0].y, 1123456, 1);

    // The question is still answered with 0 here, but the dialog is cancelled, so the count stays
    // at one.
    whileModal([] { PostMessageW(GetActiveWindow(), WM_COMMAND, 40003, 0); });
    addCentreToFavorites(_frame);
    EXPECT_EQ(storedNames().size(), 1u);
}

TEST_F(Favorites, APickGoesToTheParentWithItsItemAndRenewsItsAccessTime) {
    store(L"집");
    store(L"회사", 600000, 1200000);
    FavoriteListWindow* window = openList();
    HWND handle = window->m_hWnd;
    ASSERT_EQ(window->table()->getItemCount(), 2);
    EXPECT_STREQ(window->table()->getItemCellText(1), L"회사");
    EXPECT_EQ(softKey(handle, 40003), L"이전");
    EXPECT_EQ(softKey(handle, 40004), L"편집");
    const double before = FavoriteManager::getInstance()->loadAll(10)->objectAt(1)->accessTime;

    tapRow(handle, 1);
    // The tap hides the window at once, while its destruction waits for the test clock to move on.
    EXPECT_FALSE(IsWindowVisible(handle));
    testui::advance(40);
    EXPECT_FALSE(IsWindow(handle));
    FavoriteItem* chosen = window->chosen();
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->name()->c_str(), L"회사");
    // Exactly one pick arrives, and it carries the same object that the window remembers.
    EXPECT_EQ(picksAtFrame(), std::vector<LPARAM>{(LPARAM)chosen});
    // Not strictly greater, because both times may fall on the same clock reading.
    EXPECT_GE(FavoriteManager::getInstance()->loadAll(10)->objectAt(1)->accessTime, before);
    chosen->release(); // the message's reference
    delete window;
}

TEST_F(Favorites, EditModeMarksAllOrNoneAndDeletesTheMarkedOnesFromTheStore) {
    for (const wchar_t* n : {L"하나", L"둘", L"셋"}) {
        store(n);
    }
    FavoriteListWindow* window = openList();
    HWND handle = window->m_hWnd;
    // Command 40004 changes its meaning with the state: it starts editing, finishes when nothing
    // is marked, and deletes when something is. The labels checked below follow it.
    PostMessageW(handle, WM_COMMAND, 40004, 0); // "편집"
    testui::pump();
    ASSERT_TRUE(window->inEditMode());
    EXPECT_EQ(softKey(handle, 40003), L"모두 선택");
    EXPECT_EQ(softKey(handle, 40004), L"완료");

    tapRow(handle, 1); // marks "둘"
    EXPECT_EQ(window->markedCount(), 1);
    EXPECT_EQ(softKey(handle, 40004), L"삭제");
    // "이전" in edit mode marks every row, then none; the window stays.
    PostMessageW(handle, WM_COMMAND, 40003, 0);
    testui::pump();
    EXPECT_TRUE(IsWindow(handle));
    // All three rows are marked, not just the two that were free: the key completes a partial
    // selection before it clears one.
    EXPECT_EQ(window->markedCount(), 3);
    EXPECT_EQ(softKey(handle, 40003), L"선택 해제");
    PostMessageW(handle, WM_COMMAND, 40003, 0);
    testui::pump();
    EXPECT_EQ(window->markedCount(), 0);
    EXPECT_EQ(softKey(handle, 40004), L"완료");

    // The marks were cleared above, so this tap marks row 1 alone and the first and third names
    // survive.
    tapRow(handle, 1);
    PostMessageW(handle, WM_COMMAND, 40004, 0); // "삭제"
    testui::pump();
    EXPECT_FALSE(window->inEditMode());
    EXPECT_EQ(storedNames(), (std::vector<std::wstring>{L"하나", L"셋"}));
    EXPECT_EQ(window->table()->getItemCount(), 2);
    EXPECT_EQ(softKey(handle, 40004), L"편집");

    // Everything marked and deleted: the list goes and the right key is disabled.
    PostMessageW(handle, WM_COMMAND, 40004, 0);
    // The three posted commands are handled in order by one pump: enter edit mode, mark every row,
    // delete. None of them may rely on a pump in between.
    PostMessageW(handle, WM_COMMAND, 40003, 0);
    PostMessageW(handle, WM_COMMAND, 40004, 0);
    testui::pump();
    EXPECT_TRUE(storedNames().empty());
    EXPECT_TRUE(window->isEmpty());
    EXPECT_FALSE(IsWindowVisible(window->list()->m_hWnd));
    EXPECT_EQ(softKey(handle, 40004), L"(disabled)");
    testui::saveScreen("favorites_emptied.png");
    DestroyWindow(handle);
    testui::pump();
    delete window;
}

TEST_F(Favorites, TheStoresLimitedAnswerIsListedAndAnEmptyStoreSaysSo) {
    FavoriteListWindow* window = openList();
    EXPECT_TRUE(window->isEmpty());
    EXPECT_EQ(softKey(window->m_hWnd, 40004), L"(disabled)");
    DestroyWindow(window->m_hWnd);
    testui::pump();
    delete window;

    for (int i = 0; i < 150; ++i) {
        store(L"곳 " + std::to_wstring(i));
    }
    // Opened after the storing, since the first window was created on an empty store.
    window = openList();
    // The list shows what the store's limited answer holds, not all 150.
    EXPECT_EQ(window->table()->getItemCount(),
              FavoriteManager::getInstance()->loadAll(kFavoriteListLimit)->count());
    // Keeps the comparison above from passing if neither side were limited, in which case both
    // would be 150.
    EXPECT_LT(window->table()->getItemCount(), 110);
    testui::saveScreen("favorites_list.png");
    DestroyWindow(window->m_hWnd);
    testui::pump();
    delete window;
}

} // namespace
