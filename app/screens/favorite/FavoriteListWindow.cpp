// The favourites list window.
#include "screens/favorite/FavoriteListWindow.h"

#include "core/App.h"
#include "foundation/core/BasicString.h"
#include "foundation/store/Favorites.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "screens/common/PopupTitle.h"
#include "toolkit/ShellFunctions.h"

namespace {

constexpr int kListTop = 50;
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

FavoriteListWindow::FavoriteListWindow() : BaseWindow(kFavoriteListTemplate) {}

FavoriteListWindow::~FavoriteListWindow() {
    if (m_favorites) {
        m_favorites->release();
    }
}

void FavoriteListWindow::onInitDialog() {
    SHSipPreference(m_hWnd, SIP_DOWN);
    initDialogFullScreen(m_hWnd, SHIDIF_SIZEDLGFULLSCREEN);
    SHFullScreen(m_hWnd, SHFS_HIDESIPBUTTON);
    sipButtonHidden = 1;
    RECT rect;
    ::GetClientRect(m_hWnd, &rect);
    rect.top = kListTop;
    m_listControl = std::make_unique<ListControl>();
    m_table = m_listControl->createWithOnePage(m_hWnd, rect, m_hWnd);
    if (m_table) {
        m_table->setStyle(kCheckBoxStyle);
    }
    loadFavorites();
    if (!m_table || m_table->getItemCount() == 0) {
        setEmpty();
    }
    m_menuBar = createMenuBarEx(m_hWnd, kSoftKeyMenuBar, 0);
    setMenuBarItemText(m_hWnd, kCmdLeft, loadString(kBack));
    setMenuBarItemText(m_hWnd, kCmdRight, m_empty ? L"" : loadString(kEdit));
    enableMenuBarItem(m_hWnd, kCmdRight, m_empty ? 0 : 1);
}

void FavoriteListWindow::loadFavorites() {
    FavoriteItemList* all = FavoriteManager::getInstance()->loadAll(kFavoriteListLimit);
    if (!all || !m_table) {
        return;
    }
    all->retain();
    if (m_favorites) {
        m_favorites->release();
    }
    m_favorites = all;
    for (int32_t i = 0; i < all->count(); ++i) {
        FavoriteItem* item = all->objectAt(i);
        if (!item) {
            continue;
        }
        const wchar_t* name = item->name() ? item->name()->c_str() : nullptr;
        m_table->addTextItem(name ? name : L"", item, 0, 0);
    }
}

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
        m_markedCount += m_table->getItemValue(index) ? 1 : -1;
        const int rows = m_table->getItemCount();
        setMenuBarItemText(m_hWnd, kCmdLeft, loadString(m_markedCount == rows ? kSelectNone : kSelectAll));
        setMenuBarItemText(m_hWnd, kCmdRight, loadString(m_markedCount < 1 ? kDone : kDelete));
        return;
    }
    auto* item = static_cast<FavoriteItem*>(m_table->getSelectedItemData());
    if (!item || m_chosen) {
        return;
    }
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
    if (!m_editMode) {
        m_table->setEditModeAnimated(true);
        setMenuBarItemText(m_hWnd, kCmdLeft, loadString(kSelectAll));
        setMenuBarItemText(m_hWnd, kCmdRight, loadString(kDone));
        m_editMode = 1;
    } else {
        for (int i = 0; i < m_table->getItemCount(); ++i) {
            if (m_table->getItemValue(i)) {
                if (auto* item = static_cast<FavoriteItem*>(m_table->getItemData(i))) {
                    FavoriteManager::getInstance()->remove(item->id);
                }
                --m_markedCount;
            }
        }
        m_table->removeMarkedItems();
        m_markedCount = 0;
        if (m_table->getItemCount() == 0) {
            setEmpty();
        }
        m_table->setEditModeAnimated(false);
        setMenuBarItemText(m_hWnd, kCmdLeft, loadString(kBack));
        setMenuBarItemText(m_hWnd, kCmdRight, m_empty ? L"" : loadString(kEdit));
        enableMenuBarItem(m_hWnd, kCmdRight, m_empty ? 0 : 1);
        m_editMode = 0;
    }
    m_listControl->Invalidate();
}

BOOL FavoriteListWindow::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                              LRESULT& lResult, DWORD dwMsgMapID) {
    lResult = 0;
    switch (uMsg) {
    case WM_INITDIALOG:
        onInitDialog();
        return TRUE;
    case WM_USER:
        onRowTapped(lParam);
        return TRUE;
    case WM_TIMER:
        if (wParam == kFavoritePickTimer && !::IsWindowVisible(hWnd)) {
            ::KillTimer(hWnd, kFavoritePickTimer);
            ::PostMessageW(::GetParent(hWnd), WM_USER, kFavoritePickedMessage, (LPARAM)m_chosen);
            close(1);
            return TRUE;
        }
        if (m_table && m_listControl && m_listControl->m_hWnd) {
            m_table->onTimer(m_listControl->m_hWnd, wParam, lParam);
        }
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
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
        return TRUE;
    case WM_SIZE:
        if (m_listControl && m_listControl->m_hWnd && ::IsWindowVisible(m_listControl->m_hWnd)) {
            RECT client;
            ::GetClientRect(hWnd, &client);
            if (client.right > 0 && client.bottom > 0) {
                ::SetWindowPos(m_listControl->m_hWnd, nullptr, 0, 0, client.right, client.bottom - kListTop,
                               SWP_NOMOVE | SWP_NOZORDER);
                m_listControl->Invalidate();
            }
        }
        return TRUE;
    case WM_CTLCOLORSTATIC:
        ::SetBkMode((HDC)wParam, TRANSPARENT);
        return TRUE;
    case WM_ERASEBKGND:
    case WM_ACTIVATE:
    case WM_SETTINGCHANGE:
        return TRUE;
    case WM_DESTROY:
        m_buffer.reset();
        if (m_listControl && m_listControl->m_hWnd) {
            m_listControl->DestroyWindow();
        }
        if (m_menuBar) {
            ::DestroyWindow(m_menuBar);
            m_menuBar = nullptr;
        }
        if (m_favorites) {
            m_favorites->release();
            m_favorites = nullptr;
        }
        sipButtonHidden = 0;
        return TRUE;
    default:
        return BaseWindow::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
    }
}

void FavoriteListWindow::onPaint(HDC dc) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (!m_buffer) {
        m_buffer = std::make_unique<OffscreenBuffer>();
        m_buffer->create(m_hWnd, client.right, client.bottom);
        paintPopupTitle(m_buffer->dc(), client, loadString(m_empty ? kNoFavorites : kTitle));
    }
    ::BitBlt(dc, 0, 0, client.right, client.bottom, m_buffer->dc(), 0, 0, SRCCOPY);
}

FavoriteItem* showFavoriteList(HWND parent) {
    auto window = std::make_unique<FavoriteListWindow>();
    window->doModal(parent);
    return window->chosen();
}
