// The favourite name dialog.
#include "screens/favorite/FavoriteNameDialog.h"

#include <cwchar>

#include "core/MainFrame.h"
#include "foundation/core/BasicString.h"
#include "foundation/store/Favorites.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewpoint.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "screens/ScreenFactories.h"
#include "screens/common/EditField.h"
#include "screens/common/ScreenBox.h"
#include "toolkit/ShellFunctions.h"

namespace {

// The ids the soft-key bar reports for its two keys; onInitDialog labels them and onCommand
// answers them, so the three places must agree.
constexpr int kCmdCancel = 40003;
constexpr int kCmdConfirm = 40004;
constexpr int kFieldX = 17;
constexpr int kFieldY = 59;
constexpr int kFieldHeight = 32;

} // namespace

FavoriteNameDialog::FavoriteNameDialog() : BaseWindow(kFavoriteNameTemplate) {}

FavoriteNameDialog::~FavoriteNameDialog() = default;

LRESULT FavoriteNameDialog::onInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_menuBar = createMenuBar(m_hWnd, kSoftKeyMenuBar);
    setMenuBarItemText(m_hWnd, kCmdCancel, L"취소");
    setMenuBarItemText(m_hWnd, kCmdConfirm, L"확인");
    initDialogFullScreen(m_hWnd, SHIDIF_SIZEDLGFULLSCREEN);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // The width follows the client area, which is why the window is made full screen first: at 480
    // pixels wide the field is 480 - 2 * 17 = 446. The field id is passed in the menu parameter,
    // as Windows expects for a child window.
    m_edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                               kFieldX, kFieldY, client.right - 2 * kFieldX, kFieldHeight, m_hWnd,
                               (HMENU)(INT_PTR)kFavoriteNameFieldId, ::GetModuleHandleW(nullptr), nullptr);
    if (m_edit) {
        ::SendMessageW(m_edit, WM_SETFONT, (WPARAM)EditField::textFont(), 0);
        ::SetFocus(m_edit);
    }
    SHSipPreference(m_hWnd, SIP_UP);
    return 0;
}

// Both ways out of the dialog pass through here. The name must be copied before the window goes,
// because the edit field is its child and is destroyed with it. GetWindowTextW counts the
// terminator, so at most 511 characters are kept. On cancel m_name stays as it was initialised,
// empty.
void FavoriteNameDialog::finish(int result) {
    if (result == kFavoriteNameConfirmed && m_edit) {
        ::GetWindowTextW(m_edit, m_name, kFavoriteNameLength);
    }
    // Stored in the object as well, since askFavoriteName reads it from there after the window is
    // gone.
    m_result = result;
    if (m_isModal) {
        endModal(result);
    } else {
        ::DestroyWindow(m_hWnd);
    }
}

LRESULT FavoriteNameDialog::onActivateMessage(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    // The main frame's input panel record goes with the main frame's window.
    SHHandleWMActivate(mainFrameWindow(), wParam, lParam, MainFrame::activateInfo(), 0);
    return 0;
}

LRESULT FavoriteNameDialog::onCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
    // Command ids and results are separate numbers: 40000 arriving as a command cancels, while
    // 40000 as a result means confirmed.
    switch (LOWORD(wParam)) {
    case kCmdConfirm:
        finish(kFavoriteNameConfirmed);
        break;
    case IDCANCEL:
    case 40000:
    case kCmdCancel:
        finish(kFavoriteNameCancelled);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT FavoriteNameDialog::onCtlColorEdit(UINT, WPARAM wParam, LPARAM, BOOL&) {
    ::SetBkMode((HDC)wParam, TRANSPARENT);
    ::SetTextColor((HDC)wParam, RGB(0, 0, 0));
    return 1;
}

LRESULT FavoriteNameDialog::onDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    // The panel raised for the name goes down with the dialog: the map and the screens opened next are
    // laid out without it.
    SHSipPreference(m_hWnd, SIP_DOWN);
    m_buffer.reset();
    if (m_menuBar) {
        ::DestroyWindow(m_menuBar);
        // Cleared so that a second pass through here can't destroy the bar twice.
        m_menuBar = nullptr;
    }
    return 0;
}

void FavoriteNameDialog::onPaint(HDC dc) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // The background is drawn once, on the first paint, and later paints only copy it. Anything
    // that changes the size or the look has to reset m_buffer, or the old picture stays.
    if (!m_buffer) {
        m_buffer = std::make_unique<OffscreenBuffer>();
        m_buffer->create(m_hWnd, client.right, client.bottom);
        HDC out = m_buffer->dc();
        // Under the frame's picture, white, so that a missing bitmap still leaves a readable window.
        fillRect(out, client, RGB(255, 255, 255));
        RECT frame{0, 0, client.right, 312};
        RECT title{0, 0, client.right, 47};
        {
            FontSelector font(out);
            font.select(26, FW_BOLD);
            ::SetTextColor(out, RGB(255, 255, 255));
            drawThreePartImage(out, frame, title, L"즐겨찾기 등록", DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                               524, 523, 522);
        }
        // The drawn frame surrounds the real edit control: it spans y 47 to 99, and the control
        // sits inside it from 59 to 91, starting 6 pixels in from the left.
        RECT field{11, 47, client.right - 11, 99};
        drawThreePartImage(out, field, field, nullptr, 0, 391, 388, 390);
        // Painted after the frame picture, so it covers whatever that left from y 110 down; the
        // order matters.
        fillRect(out, RECT{0, 110, client.right, client.bottom}, RGB(255, 255, 255));
        BitmapDC picture;
        picture.load(out, 534);
        picture.draw(16, 124);
    }
    ::BitBlt(dc, 0, 0, client.right, client.bottom, m_buffer->dc(), 0, 0, SRCCOPY);
}

int askFavoriteName(HWND parent, wchar_t* name, int length) {
    auto dialog = std::make_unique<FavoriteNameDialog>();
    dialog->doModal(parent);
    if (name && length > 0) {
        // wcsncpy writes no terminator when the name fills the count, hence the explicit one: with
        // a length of 260, 259 characters are copied and index 259 is set to zero. A null buffer
        // or a length of zero or less skips the copy, and the result is still returned.
        std::wcsncpy(name, dialog->name(), static_cast<size_t>(length - 1));
        name[length - 1] = L'\0';
    }
    return dialog->result();
}

void addCentreToFavorites(HWND parent) {
    // Only a zero answer goes on to the name; every other value ends the command with nothing
    // stored.
    if (screenMessageBox(loadString(677), nullptr, 2) != 0) {
        return;
    }
    wchar_t name[260] = {};
    if (askFavoriteName(parent, name, 260) != kFavoriteNameConfirmed) {
        return;
    }
    // Read after the dialog has closed, so it is the centre displayed at that time, converted with
    // toWcong before it is stored. The name goes on as typed, an empty one included.
    CoordPoint centre = MapCamera::instance()->displayed()->getCenter().toWcong();
    FavoriteManager::getInstance()->addFavorite(BasicString::create(name), centre);
}
