/*
 * Runs the life of a search input screen, from opening to self-deletion. openOne either brings
 * forward the screen already held in the slot m_open refers to, or puts the new one there and
 * creates its window. onInitDialog then builds the soft keys and calls the derived screen's
 * createControls, prefill and attach. onDestroy undoes this in reverse, starting with detach, and
 * the slot is emptied as the screen goes.
 */
#include "screens/common/SearchInputScreen.h"

#include "core/App.h"
#include "platform/shell.h"
#include "toolkit/GdiKit.h"
#include "toolkit/ShellFunctions.h"

namespace {

constexpr UINT kSoftKeyBar = 339;
constexpr UINT kCancelText = 3;
constexpr UINT kSearchText = 4;

} // namespace

SearchInputScreen::SearchInputScreen(WORD templateId, SearchInputScreen*& open, int listTop)
    : BaseWindow(templateId), m_open(open), m_listTop(listTop) {}

SearchInputScreen::~SearchInputScreen() {
    forgetOpen();
}

// Only the screen held in the slot may empty it. A second screen that openOne rejects and deletes
// also comes through here from its destructor, and must leave the open one registered.
void SearchInputScreen::forgetOpen() {
    if (m_open == this) {
        m_open = nullptr;
    }
}

SearchInputScreen* SearchInputScreen::openOne(SearchInputScreen* screen, HWND parent, bool repaintOpenOne) {
    // This refers to the slot outside the screen, not to a member's own storage, so it can still
    // be used after screen is deleted below.
    SearchInputScreen*& open = screen->m_open;
    // A slot whose window no longer exists counts as free and is overwritten.
    if (open && open->m_hWnd && ::IsWindow(open->m_hWnd)) {
        delete screen;
        if (repaintOpenOne) {
            ::InvalidateRect(open->m_hWnd, nullptr, TRUE);
        }
        ::SetForegroundWindow(open->m_hWnd);
        return open;
    }
    // Filled before create, so the screen is already registered while its initialisation runs.
    open = screen;
    App::setOwnPopupShown(0);
    // Self-deletion stays off during create, so a failure leaves exactly one delete, the one
    // below. It is turned on once the window exists, and from then on the caller must not delete
    // the screen.
    screen->m_autoDelete = 0;
    if (!screen->create(parent, 0)) {
        delete screen; // forgets itself
        return nullptr;
    }
    screen->m_autoDelete = 1;
    ::ShowWindow(screen->m_hWnd, SW_SHOW);
    ::UpdateWindow(screen->m_hWnd);
    if (App* app = App::instance()) {
        app->setFullScreen(false); // the task bar and the input-panel button are wanted for typing
    }
    return screen;
}

void SearchInputScreen::onFinalMessage(HWND) {
    forgetOpen();
}

// Works on a partly built screen as well: onInitDialog calls it before anything is made, and
// onDestroy calls it at the end. Each handle is checked and then cleared, so a second call finds
// nothing to destroy.
void SearchInputScreen::releaseControls() {
    releaseOwnControls();
    if (m_list) {
        if (m_list->m_hWnd && ::IsWindow(m_list->m_hWnd)) {
            m_list->DestroyWindow();
        }
        m_list.reset();
    }
    if (m_menuBar && ::IsWindow(m_menuBar)) {
        ::DestroyWindow(m_menuBar);
    }
    m_menuBar = nullptr;
}

LRESULT SearchInputScreen::onInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    releaseControls();
    m_menuBar = createMenuBar(m_hWnd, kSoftKeyBar);
    setMenuBarItemText(m_hWnd, kCancelKey, loadString(kCancelText));
    setMenuBarItemText(m_hWnd, kSearchKey, loadString(kSearchText));
    initDialogFullScreen(m_hWnd, 2);
    createControls();
    prefill();
    attach();
    App::setSipButtonHidden(0);
    SHSipPreference(m_hWnd, SIP_UP);
    return 0;
}

TableViewWindow* SearchInputScreen::createSuggestionList() {
    RECT client;
    GetClientRect(&client);
    m_list = std::make_unique<ListControl>();
    const RECT listRect{client.left, m_listTop, client.right, client.bottom};
    TableViewWindow* page = m_list->createWithOnePage(m_hWnd, listRect, m_hWnd);
    if (page) {
        page->setStyle(0);
    }
    return page;
}

LRESULT SearchInputScreen::onSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const int w = LOWORD(lParam), h = HIWORD(lParam);
    // A size of zero in either direction leaves the list as it was.
    if (w >= 1 && h >= 1 && m_list && m_list->m_hWnd) {
        ::SetWindowPos(m_list->m_hWnd, nullptr, 0, 0, w, h - (m_listTop - 1), SWP_NOZORDER | SWP_NOMOVE);
        ::InvalidateRect(m_list->m_hWnd, nullptr, TRUE);
    }
    return 0;
}

LRESULT SearchInputScreen::onTyped(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    onTypedToScreen(message, wParam, lParam);
    return 0;
}

// The menu bar's keys are switched separately because disabling the screen's window does not grey
// them.
void SearchInputScreen::enableControls(bool enable) {
    EnableWindow(enable ? TRUE : FALSE);
    enableMenuBarItem(m_hWnd, kCancelKey, enable ? 1 : 0);
    enableMenuBarItem(m_hWnd, kSearchKey, enable ? 1 : 0);
}

LRESULT SearchInputScreen::onDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    // Detaching comes first, while the fields still exist, so the managers are let go before any
    // control they might reach is destroyed.
    detach();
    releaseControls();
    SHSipPreference(m_hWnd, SIP_DOWN);
    afterClosing();
    // The slot is freed here already, so another screen of this kind can be opened before
    // onFinalMessage arrives.
    forgetOpen();
    return 0;
}

void SearchInputScreen::onPaint(HDC dc) {
    RECT client;
    GetClientRect(&client);
    const int w = client.right, h = client.bottom;
    OffscreenBuffer buffer;
    // Without a buffer nothing is drawn in this pass.
    if (!buffer.create(m_hWnd, w, h)) {
        return;
    }
    HDC back = buffer.dc();
    fillRect(back, client, 0xFFFFFF);
    {
        FontSelector font(back);
        font.select(26, FW_BOLD);
        SetBkMode(back, TRANSPARENT);
        // The background was just filled white, so paintTitle has to lay its title band before
        // writing the white text.
        SetTextColor(back, 0xFFFFFF);
        paintTitle(back, w);
    }
    for (const RECT& frame : fieldFrames(w)) {
        drawThreePartImage(back, frame, frame, nullptr, 0, 391, 388, 390);
    }
    BitBlt(dc, 0, 0, w, h, back, 0, 0, SRCCOPY);
}

void SearchInputScreen::onActivate(WPARAM wParam, LPARAM lParam) {
    // Both handlers pass the same record, since the shell keeps the input panel's state in it
    // between activation and setting changes.
    SHHandleWMActivate(m_hWnd, wParam, lParam, &sharedActivateInfo(), SHA_INPUTDIALOG);
}

void SearchInputScreen::onSettingChange(WPARAM wParam, LPARAM lParam) {
    SHHandleWMSettingChange(m_hWnd, wParam, lParam, &sharedActivateInfo());
}
