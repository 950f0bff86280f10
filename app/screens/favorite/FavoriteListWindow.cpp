// The favourites list window.
#include "screens/favorite/FavoriteListWindow.h"

#include "core/App.h"
#include "foundation/core/BasicString.h"
#include "foundation/store/Favorites.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "toolkit/ShellFunctions.h"

namespace {

constexpr int kCheckBoxStyle = 10;
constexpr int kCmdLeft = 40003;
constexpr int kCmdRight = 40004;
constexpr UINT kBack = 34;
constexpr UINT kEdit = 36;
constexpr UINT kSelectAll = 45;
constexpr UINT kSelectNone = 46;
constexpr UINT kDone = 89;
constexpr UINT kDelete = 10;
constexpr UINT kTitle = 78;
constexpr UINT kNoFavorites = 85;

} // namespace

FavoriteListWindow::FavoriteListWindow() : PopupListWindow(kFavoriteListTemplate) {}

// Covers a list that afterTearDown() has not already released; that method clears the pointer, so
// the release happens once.
FavoriteListWindow::~FavoriteListWindow() {
    if (m_favorites) {
        m_favorites->release();
    }
}

LRESULT FavoriteListWindow::onInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    SHSipPreference(m_hWnd, SIP_DOWN);
    initDialogFullScreen(m_hWnd, SHIDIF_SIZEDLGFULLSCREEN);
    SHFullScreen(m_hWnd, SHFS_HIDESIPBUTTON);
    App::setSipButtonHidden(1);
    createList(kCheckBoxStyle);
    // Must come before the soft keys are made: whether any rows were added decides the right key's
    // text and whether it is enabled.
    loadFavorites();
    if (!m_table || m_table->getItemCount() == 0) {
        setEmpty();
    }
    setSoftKeys(createMenuBarEx(m_hWnd, kSoftKeyMenuBar, 0), kCmdLeft, loadString(kBack), kCmdRight,
                m_empty ? L"" : loadString(kEdit));
    enableMenuBarItem(m_hWnd, kCmdRight, m_empty ? 0 : 1);
    return 0;
}

void FavoriteListWindow::loadFavorites() {
    FavoriteItemList* all = FavoriteManager::getInstance()->loadAll(kFavoriteListLimit);
    if (!all || !m_table) {
        return;
    }
    // The new list is retained before the old one is released, so receiving the same list again
    // cannot drop its last reference in between.
    all->retain();
    if (m_favorites) {
        m_favorites->release();
    }
    m_favorites = all;
    for (int32_t i = 0; i < all->count(); ++i) {
        FavoriteItem* item = all->objectAt(i);
        // Skipped entries make row numbers differ from list positions, so other methods take the
        // item from the row's data, not from the list by index.
        if (!item) {
            continue;
        }
        const wchar_t* name = item->name() ? item->name()->c_str() : nullptr;
        // The row stores a bare pointer to the item, which is why the window holds on to the list
        // in m_favorites.
        m_table->rows().addTextItem(name ? name : L"", item, 0, 0);
    }
}

// Hides the list and sets m_empty, which the title and the right soft key are chosen by. Callers
// that already have soft keys must refresh them afterwards.
void FavoriteListWindow::setEmpty() {
    if (m_listControl && m_listControl->m_hWnd) {
        m_listControl->ShowWindow(SW_HIDE);
    }
    m_empty = 1;
}

void FavoriteListWindow::close(int result) {
    if (m_isModal) {
        endModal(result);
    } else {
        ::DestroyWindow(m_hWnd);
    }
}

void FavoriteListWindow::onRowTapped(LPARAM row) {
    if ((int)row >= 0) {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    if (!m_table) {
        return;
    }
    if (m_editMode) {
        const int index = m_table->getSelectedIndex();
        // The mark is read in its new state: set adds one, cleared takes one away. With 3 rows and
        // 2 marked, marking the third gives 3, so the left key offers to select none. Clearing the
        // last mark gives 0, and the right key turns from delete to done.
        m_markedCount += m_table->getItemValue(index) ? 1 : -1;
        const int rows = m_table->getItemCount();
        setMenuBarItemText(m_hWnd, kCmdLeft, loadString(m_markedCount == rows ? kSelectNone : kSelectAll));
        setMenuBarItemText(m_hWnd, kCmdRight, loadString(m_markedCount < 1 ? kDone : kDelete));
        return;
    }
    auto* item = static_cast<FavoriteItem*>(m_table->getSelectedItemData());
    // m_chosen blocks a second tap in the time before the timer closes the window.
    if (!item || m_chosen) {
        return;
    }
    // The extra reference keeps the item alive after the window lets go of its list, since the
    // pointer is handed on to the parent and the caller.
    item->retain();
    m_chosen = item;
    FavoriteManager::getInstance()->touch(item->id);
    ::ShowWindow(m_hWnd, SW_HIDE);
    ::SetTimer(m_hWnd, kFavoritePickTimer, 33, nullptr);
}

void FavoriteListWindow::selectAllOrNone() {
    if (!m_table) {
        return;
    }
    const int rows = m_table->getItemCount();
    // A partial selection counts as not all: with 2 of 5 marked the first press marks 5, and the
    // next one clears them.
    if (m_markedCount != rows) {
        m_table->setAllMarks(1);
        setMenuBarItemText(m_hWnd, kCmdLeft, loadString(kSelectNone));
        setMenuBarItemText(m_hWnd, kCmdRight, loadString(kDelete));
        m_markedCount = rows;
    } else {
        m_table->setAllMarks(0);
        setMenuBarItemText(m_hWnd, kCmdLeft, loadString(kSelectAll));
        setMenuBarItemText(m_hWnd, kCmdRight, loadString(kDone));
        m_markedCount = 0;
    }
    m_listControl->Invalidate();
}

void FavoriteListWindow::editOrDelete() {
    if (!m_table) {
        return;
    }
    // The first press enters edit mode. The second deletes what is marked and leaves the mode;
    // with nothing marked it only leaves.
    if (!m_editMode) {
        m_table->setEditModeAnimated(true);
        setMenuBarItemText(m_hWnd, kCmdLeft, loadString(kSelectAll));
        setMenuBarItemText(m_hWnd, kCmdRight, loadString(kDone));
        m_editMode = 1;
    } else {
        // Favourites are removed from the store while the rows are still in place. Removing rows
        // inside this loop would shift the indexes, so removeMarkedItems() follows it.
        for (int i = 0; i < m_table->getItemCount(); ++i) {
            if (m_table->getItemValue(i)) {
                if (auto* item = static_cast<FavoriteItem*>(m_table->getItemData(i))) {
                    FavoriteManager::getInstance()->remove(item->id);
                }
                --m_markedCount;
            }
        }
        m_table->removeMarkedItems();
        // Makes the next edit start from zero, whatever the running count was.
        m_markedCount = 0;
        if (m_table->getItemCount() == 0) {
            setEmpty();
        }
        // After the mode ends both keys go back to their normal texts. If the last row was
        // deleted, the right one is blank and disabled.
        m_table->setEditModeAnimated(false);
        setMenuBarItemText(m_hWnd, kCmdLeft, loadString(kBack));
        setMenuBarItemText(m_hWnd, kCmdRight, m_empty ? L"" : loadString(kEdit));
        enableMenuBarItem(m_hWnd, kCmdRight, m_empty ? 0 : 1);
        m_editMode = 0;
    }
    m_listControl->Invalidate();
}

LRESULT FavoriteListWindow::onUser(UINT, WPARAM, LPARAM lParam, BOOL&) {
    onRowTapped(lParam);
    return 0;
}

LRESULT FavoriteListWindow::onTimer(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    // The second half of a pick: the window was hidden when the row was tapped, and this timer
    // finishes the job. The timer is stopped so it fires once, and the message is posted to the
    // parent while the window still exists to ask for it.
    if (wParam == kFavoritePickTimer && !::IsWindowVisible(m_hWnd)) {
        ::KillTimer(m_hWnd, kFavoritePickTimer);
        ::PostMessageW(::GetParent(m_hWnd), WM_USER, kFavoritePickedMessage, (LPARAM)m_chosen);
        close(1);
        return 0;
    }
    // Other timers belong to the table and are passed on while its window exists.
    if (m_table && m_listControl && m_listControl->m_hWnd) {
        m_table->onTimer(m_listControl->m_hWnd, wParam, lParam);
    }
    return 0;
}

LRESULT FavoriteListWindow::onCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
    switch (LOWORD(wParam)) {
    // Cancel and the left key share one path, so in edit mode cancelling toggles the marks instead
    // of closing the window.
    case IDCANCEL:
    case 40000:
    case kCmdLeft:
        if (m_editMode) {
            selectAllOrNone();
        } else {
            close(2);
        }
        break;
    case kCmdRight:
        editOrDelete();
        break;
    default:
        break;
    }
    return 0;
}

LRESULT FavoriteListWindow::onCtlColorStatic(UINT, WPARAM wParam, LPARAM, BOOL&) {
    ::SetBkMode((HDC)wParam, TRANSPARENT);
    return 0;
}

void FavoriteListWindow::afterTearDown() {
    if (m_favorites) {
        m_favorites->release();
        // Cleared so that the destructor does not release the list a second time.
        m_favorites = nullptr;
    }
    // Undoes the setting made in onInitDialog().
    App::setSipButtonHidden(0);
}

void FavoriteListWindow::onPaint(HDC dc) {
    paintKeptTitle(dc, loadString(m_empty ? kNoFavorites : kTitle));
}

FavoriteItem* showFavoriteList(HWND parent) {
    auto window = std::make_unique<FavoriteListWindow>();
    window->doModal(parent);
    // Read before the window object is destroyed on return; the item itself survives through the
    // reference taken when it was tapped.
    return window->chosen();
}
