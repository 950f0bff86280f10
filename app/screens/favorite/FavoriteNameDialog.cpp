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
#include "screens/common/ScreenBox.h"
#include "toolkit/ShellFunctions.h"

namespace {

constexpr int kCmdCancel = 40003;
constexpr int kCmdConfirm = 40004;
constexpr int kFieldX = 17;
constexpr int kFieldY = 59;
constexpr int kFieldHeight = 32;

} // namespace

FavoriteNameDialog::FavoriteNameDialog() : BaseWindow(kFavoriteNameTemplate) {}

FavoriteNameDialog::~FavoriteNameDialog() = default;

void FavoriteNameDialog::onInitDialog() {
    m_menuBar = createMenuBar(m_hWnd, kSoftKeyMenuBar);
    setMenuBarItemText(m_hWnd, kCmdCancel, L"취소");
    setMenuBarItemText(m_hWnd, kCmdConfirm, L"확인");
    initDialogFullScreen(m_hWnd, SHIDIF_SIZEDLGFULLSCREEN);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    m_edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                               kFieldX, kFieldY, client.right - 2 * kFieldX, kFieldHeight, m_hWnd,
                               (HMENU)(INT_PTR)kFavoriteNameFieldId, ::GetModuleHandleW(nullptr), nullptr);
    if (m_edit) {
        ::SetFocus(m_edit);
    }
    SHSipPreference(m_hWnd, SIP_UP);
}

void FavoriteNameDialog::finish(int result) {
    if (result == kFavoriteNameConfirmed && m_edit) {
        ::GetWindowTextW(m_edit, m_name, kFavoriteNameLength);
    }
    m_result = result;
    if (m_isModal) {
        endModal(result);
    } else {
        ::DestroyWindow(m_hWnd);
    }
}

BOOL FavoriteNameDialog::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                              LRESULT& lResult, DWORD dwMsgMapID) {
    switch (uMsg) {
    case WM_INITDIALOG:
        onInitDialog();
        lResult = 0;
        return TRUE;
    case WM_ACTIVATE:
        // The main frame's input panel record goes with the main frame's window.
        SHHandleWMActivate(mainFrameWindow(), wParam, lParam, MainFrame::activateInfo(), 0);
        lResult = 0;
        return TRUE;
    case WM_COMMAND:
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
        lResult = 0;
        return TRUE;
    case WM_CTLCOLOREDIT:
        ::SetBkMode((HDC)wParam, TRANSPARENT);
        ::SetTextColor((HDC)wParam, RGB(0, 0, 0));
        lResult = 1;
        return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_ERASEBKGND:
    case WM_SIZE:
        lResult = 0;
        return TRUE;
    case WM_DESTROY:
        // The panel raised for the name goes down with the dialog: the map and the screens opened next
        // are laid out without it.
        SHSipPreference(hWnd, SIP_DOWN);
        m_buffer.reset();
        if (m_menuBar) {
            ::DestroyWindow(m_menuBar);
            m_menuBar = nullptr;
        }
        lResult = 0;
        return TRUE;
    default:
        return BaseWindow::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
    }
}

void FavoriteNameDialog::onPaint(HDC dc) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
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
        RECT field{11, 47, client.right - 11, 99};
        drawThreePartImage(out, field, field, nullptr, 0, 391, 388, 390);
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
        std::wcsncpy(name, dialog->name(), static_cast<size_t>(length - 1));
        name[length - 1] = L'\0';
    }
    return dialog->result();
}

void addCentreToFavorites(HWND parent) {
    if (screenMessageBox(loadString(677), nullptr, 2) != 0) {
        return;
    }
    wchar_t name[260] = {};
    if (askFavoriteName(parent, name, 260) != kFavoriteNameConfirmed) {
        return;
    }
    CoordPoint centre = MapCamera::instance()->displayed()->getCenter().toWcong();
    FavoriteManager::getInstance()->addFavorite(BasicString::create(name), centre);
}
