// The settings window: rows, scrolling, taps, applying the choices and the reset.
#include "screens/settings/SettingsWindow.h"

#include <algorithm>

#include "core/App.h"
#include "core/DatabaseFiles.h"
#include "core/RegistryHelpers.h"
#include "core/Settings.h"
#include "core/VersionHelpers.h"
#include "foundation/core/BasicData.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/JoinPath.h"
#include "foundation/net/NetHeaderMap.h"
#include "foundation/store/DiskCache.h"
#include "foundation/store/Favorites.h"
#include "foundation/store/RouteHistory.h"
#include "foundation/store/StorePlatform.h"
#include "foundation/store/WordHistory.h"
#include "map/layer/LayerRegistry.h"
#include "map/tile/TileInfo.h"
#include "map/view/MapViewManager.h"
#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "screens/capture/SaveImageDialog.h"
#include "screens/common/ScreenBox.h"
#include "screens/settings/AboutWindow.h"
#include "screens/settings/SettingsLinks.h"
#include "toolkit/GdiKit.h"
#include "toolkit/ShellFunctions.h"

namespace {

// Rows scroll below this band, which stays fixed. The first row starts at 61, 14 pixels under it.
constexpr int kTitleHeight = 47;
constexpr int kDragSlop = 5;
// The horizontal alignment comes from each row's own format; 0 there means DT_LEFT, so the text
// starts at textLeft.
constexpr UINT kRowFormat = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;

void drawMark(HDC dc, const SettingsRow& row, int scroll) {
    UINT bitmap = 0;
    int x = 0;
    if (row.flags & kRowCheckBox) {
        bitmap = (row.flags & kRowChecked) ? 548 : 549;
        x = 49;
    } else if (row.flags & kRowRadio) {
        bitmap = (row.flags & kRowChecked) ? 551 : 550;
        x = 55;
    } else {
        // Headers and plain command rows have no mark.
        return;
    }
    BitmapDC mark;
    mark.load(dc, bitmap);
    // Row positions are kept unscrolled and shifted when drawn: a row at top 130 with a scroll of
    // 40 gets its mark at y = 108.
    mark.draw(x, row.row.top + 18 - scroll);
}

} // namespace

SettingsLinks& settingsLinks() {
    // Created on the first call and shared by all callers. Until the program fills them the
    // functions are empty, and calling an empty std::function throws, so each use tests it first.
    static SettingsLinks links;
    return links;
}

int showSettingsWindow(HWND parent) {
    App::setOwnPopupShown(0);
    auto* window = new SettingsWindow();
    // The result tells the caller how the window ended: cancelled, confirmed or with an update
    // requested.
    const int result = window->doModal(parent);
    delete window;
    return result;
}

SettingsWindow::SettingsWindow() : BaseWindow(kSettingsTemplate) {}

SettingsWindow::~SettingsWindow() = default;

// Gives null for a command without a row. onRowTapped and applyRows use the result unchecked, so
// buildRows has to keep a row for each command they ask about. The pointer is valid until m_rows
// is built again.
const SettingsRow* SettingsWindow::rowOf(UINT command) const {
    for (const SettingsRow& row : m_rows) {
        if (row.command == command) {
            return &row;
        }
    }
    return nullptr;
}

SettingsRow* SettingsWindow::findRow(UINT command) {
    // Casting const away is allowed because this method is not const, so the rows themselves are
    // not const either.
    return const_cast<SettingsRow*>(rowOf(command));
}

// Copies the current settings into row flags. From then on the flags hold the user's pending
// choices, and applyRows compares them with the settings on confirmation.
void SettingsWindow::buildRows() {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    const int w = client.right;
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    wchar_t own[64] = L"";
    const uint64_t ownVersion = fileVersionNumber(module, own, 64);
    wchar_t recorded[261] = {};
    regGetString(HKEY_CURRENT_USER, kAppRegistryKey, L"updater.app.version", own, recorded, 261);
    // The versions are compared as numbers, and an equal one is not newer: the update row is then
    // disabled and shows another label.
    const bool newer = parseVersion(recorded) > ownVersion;
    Settings* s = Settings::instance();
    auto box = [](bool on) { return kRowCheckBox | (on ? kRowChecked : 0); };
    auto radio = [](bool on) { return kRowRadio | (on ? kRowChecked : 0); };
    struct RowLayout {
        const wchar_t* label;
        uint32_t flags;
        UINT command;
        int top, bottom, textLeft;
        UINT left, middle, right;
        UINT format;
    };
    // The rows lie edge to edge: each bottom is the next top, 69 pixels apart up to 958, followed
    // by a closing strip of 8. A new row means shifting all rows below it and adjusting
    // kSettingsContentHeight to match. Headers and the strip carry command 0, which the tap
    // handling treats as nothing pressed.
    const RowLayout layouts[] = {
        {L"GPS 설정", kRowHeader, 0, 61, 130, 16, 494, 493, 491, DT_CENTER},
        {L"GPS 사용하기", box(s->isGpsEnabled()), kCmdGps, 130, 199, 121, 495, 626, 495, 0},
        {L"업데이트 설정", kRowHeader, 0, 199, 268, 14, 495, 493, 495, DT_CENTER},
        {L"최신버전 확인시 알림", box(s->isUpdateCheckEnabled()), kCmdUpdateNotice, 268, 337, 121, 495, 496,
         495, 0},
        {newer ? loadString(88) : loadString(97), newer ? 0u : kRowDisabled, kCmdUpdate, 337, 406, 16, 495,
         626, 495, DT_CENTER},
        {L"확대 축소 버튼 위치", kRowHeader, 0, 406, 475, 14, 495, 493, 495, DT_CENTER},
        {L"왼쪽", radio(s->isZoomControlLeft()), kCmdZoomLeft, 475, 544, 121, 495, 496, 495, 0},
        {L"오른쪽", radio(!s->isZoomControlLeft()), kCmdZoomRight, 544, 613, 121, 495, 626, 495, 0},
        {L"기타설정", kRowHeader, 0, 613, 682, 16, 495, 493, 495, DT_CENTER},
        {L"지도 하단 버튼 감추기", box(!s->isMenuShown()), kCmdHideBottomButtons, 682, 751, 121, 495, 496,
         495, 0},
        {L"Kivo 지도 초기화", 0, kCmdReset, 751, 820, 16, 495, 626, 495, DT_CENTER},
        {L"프로그램 정보", kRowHeader, 0, 820, 889, 16, 495, 493, 495, DT_CENTER},
        {L"About", 0, kCmdAbout, 889, 958, 16, 495, 626, 495, DT_CENTER},
        {L"", kRowClosing, 0, 958, 966, 16, 500, 499, 498, 0},
    };
    m_rows.clear();
    for (const RowLayout& layout : layouts) {
        SettingsRow row;
        row.flags = layout.flags;
        // Both sides keep a margin of 16: a client 480 wide gives rows from 16 to 464.
        row.row = RECT{16, layout.top, w - 16, layout.bottom};
        row.text = RECT{layout.textLeft, layout.top, w - 16, layout.bottom};
        row.bitmaps[0] = layout.left;
        row.bitmaps[1] = layout.middle;
        row.bitmaps[2] = layout.right;
        row.label = layout.label;
        row.format = layout.format;
        row.command = layout.command;
        m_rows.push_back(row);
    }
    // A client taller than the content does not scroll (never a negative limit).
    m_maxScroll = std::max(0, kSettingsContentHeight - (int)client.bottom);
}

void SettingsWindow::onInitDialog() {
    SHSipPreference(m_hWnd, SIP_DOWN);
    m_menuBar = createMenuBarEx(m_hWnd, kSoftKeyMenuBar, 0);
    setMenuBarItemText(m_hWnd, kSoftKeyLeft, loadString(3));
    setMenuBarItemText(m_hWnd, kSoftKeyRight, loadString(89));
    initDialogFullScreen(m_hWnd, SHIDIF_SIZEDLGFULLSCREEN);
    SHFullScreen(m_hWnd, SHFS_HIDESIPBUTTON);
    // Comes after the window has been sized to full screen, because the row widths and the scroll
    // limit are taken from the client area.
    buildRows();
}

void SettingsWindow::onPaint(HDC dc) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    RECT clip;
    GetClipBox(dc, &clip);
    const RECT band{0, 0, client.right, kTitleHeight};
    RECT overlap;
    // The title is drawn straight to the window, and only when the area to repaint touches it.
    // Scrolling invalidates just the part below, so the title is not redrawn on each move.
    if (IntersectRect(&overlap, &clip, &band)) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        FontSelector font(dc);
        font.select(26, 700);
        drawThreePartImage(dc, band, band, loadString(31),
                           DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, 403, 401, 404);
    }
    clip.top = std::max<LONG>(clip.top, band.bottom); // the band stays as drawn
    if (clip.bottom <= clip.top) {
        return;
    }
    OffscreenBuffer buffer;
    // The buffer has the size of the whole client so that window coordinates can be used in it
    // unchanged.
    if (!buffer.create(m_hWnd, client.right, client.bottom)) {
        return;
    }
    HDC out = buffer.dc();
    // Only the clip area is filled, and the copy at the end takes the same area; anything outside
    // it in the buffer is not painted.
    fillRect(out, clip, RGB(0xF8, 0xF9, 0xFA));
    FontSelector font(out);
    font.select(26, 700);
    SetBkMode(out, TRANSPARENT);
    for (const SettingsRow& row : m_rows) {
        RECT scrolled = row.row;
        OffsetRect(&scrolled, 0, -m_scroll);
        // Rows outside the area to repaint are skipped. With a scroll of 400 the row from 475 to
        // 544 lies at 75 to 144.
        if (!IntersectRect(&overlap, &clip, &scrolled)) {
            continue;
        }
        SetTextColor(out, (row.flags & kRowDisabled) ? RGB(0x80, 0x80, 0x80) : RGB(0, 0, 0));
        RECT text = row.text;
        OffsetRect(&text, 0, -m_scroll);
        drawThreePartImage(out, scrolled, text, row.label.empty() ? nullptr : row.label.c_str(),
                           kRowFormat | row.format, row.bitmaps[0], row.bitmaps[1], row.bitmaps[2]);
        drawMark(out, row, m_scroll);
    }
    BitBlt(dc, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, out, clip.left, clip.top,
           SRCCOPY);
}

// Disabled rows are returned too; onLButtonDown sorts them out. PtInRect excludes the bottom edge,
// so a shared edge belongs to the lower row: without scrolling, y = 337 hits the update row and
// not the one above it.
SettingsRow* SettingsWindow::hitTest(int x, int y) {
    POINT p{x, y};
    for (SettingsRow& row : m_rows) {
        RECT scrolled = row.row;
        OffsetRect(&scrolled, 0, -m_scroll);
        if (!(row.flags & kRowHeader) && PtInRect(&scrolled, p)) {
            return &row;
        }
    }
    return nullptr;
}

void SettingsWindow::onLButtonDown(int x, int y) {
    SettingsRow* row = hitTest(x, y);
    if (row && !(row->flags & kRowDisabled)) {
        m_pressed = row->command;
    }
    // The last position drives the scrolling step by step, while the scroll at the press is kept
    // to tell a drag from a tap. The capture below keeps moves and the release coming when the
    // stylus leaves the window.
    m_lastY = y;
    m_pressScroll = m_scroll;
    ::SetCapture(m_hWnd);
}

void SettingsWindow::onMouseMove(int y) {
    // Dragging up scrolls down: from y = 300 to 280 with a scroll of 10 gives 30. The clamp stops
    // at both ends of the content.
    m_scroll = std::clamp(m_scroll + m_lastY - y, 0, m_maxScroll);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    RECT below{0, kTitleHeight, client.right, client.bottom};
    ::InvalidateRect(m_hWnd, &below, FALSE);
    // Updated even when the clamp swallowed the movement, so dragging back from an end scrolls at
    // once.
    m_lastY = y;
    // Measures how far the content has moved since the press, not the single step: 5 pixels still
    // count as a tap, 6 do not. Once cleared, the press does not return if the content is dragged
    // back.
    if (std::abs(m_scroll - m_pressScroll) > kDragSlop) {
        m_pressed = 0; // a scroll, not a tap
    }
}

void SettingsWindow::onLButtonUp(int x, int y) {
    ::ReleaseCapture();
    SettingsRow* row = hitTest(x, y);
    const UINT pressed = m_pressed;
    // Cleared before the tap is handled, as the tap may open a modal box or window and should
    // leave no press behind.
    m_pressed = 0;
    // A tap counts when the release hits the row that was pressed. A pressed value of 0 means
    // none, which also rules out the closing strip with its command 0.
    if (row && pressed && row->command == pressed) {
        onRowTapped(pressed);
    }
}

// Draws the mark directly, without waiting for a paint. If the mark would reach into the title
// band, the window is repainted instead, where the band is kept clear: for a row at top 130 that
// begins with a scroll of 102, as 130 + 18 - 102 = 46 is less than 47.
void SettingsWindow::redrawMark(const SettingsRow& row) {
    HDC dc = ::GetDC(m_hWnd);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // Below the title band only.
    if (row.row.top + 18 - m_scroll >= kTitleHeight) {
        drawMark(dc, row, m_scroll);
    } else {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    ::ReleaseDC(m_hWnd, dc);
}

void SettingsWindow::setMark(UINT command, bool checked) {
    if (SettingsRow* row = findRow(command)) {
        // The flags are rebuilt from the kind of mark and the checked bit, so other flags, such as
        // disabled, are dropped. Use it for check box and radio rows.
        const uint32_t kind = row->flags & (kRowCheckBox | kRowRadio);
        row->flags = kind | (checked ? kRowChecked : 0);
        redrawMark(*row);
    }
}

void SettingsWindow::onRowTapped(UINT command) {
    switch (command) {
    case kCmdGps:
    case kCmdUpdateNotice:
    case kCmdHideBottomButtons:
        // Changes the row alone; the setting follows in applyRows if the user confirms.
        setMark(command, !(rowOf(command)->flags & kRowChecked));
        break;
    case kCmdZoomLeft:
    case kCmdZoomRight:
        // The pair is kept exclusive by hand: one is set and the other cleared, so tapping the
        // chosen side again changes nothing.
        setMark(command, true);
        setMark(command == kCmdZoomLeft ? kCmdZoomRight : kCmdZoomLeft, false);
        break;
    case kCmdUpdate:
        if (screenMessageBox(loadString(47), loadString(88), kMessageBoxTwoButtons) == 0) {
            // Closes without applyRows, so choices made but not confirmed are dropped. The update
            // itself is left to the caller, who sees this result.
            endModal(kSettingsUpdateRequested);
        }
        break;
    case kCmdReset:
        reset();
        break;
    case kCmdAbout:
        showAboutWindow(m_hWnd);
        break;
    default:
        break;
    }
}

void SettingsWindow::applyRows() {
    Settings* s = Settings::instance();
    SettingsLinks& links = settingsLinks();
    // Each setting below is written, and its link called, only when the row differs from the
    // stored value, so confirming without changes leaves them alone.
    auto checked = [this](UINT command) { return (rowOf(command)->flags & kRowChecked) != 0; };
    if (checked(kCmdGps) != s->isGpsEnabled()) {
        // The link exists for switching off only; switching on just stores the setting.
        if (!checked(kCmdGps) && links.switchGpsOff) {
            links.switchGpsOff();
        }
        s->setGpsEnabled(checked(kCmdGps));
    }
    if (checked(kCmdUpdateNotice) != s->isUpdateCheckEnabled()) {
        s->setUpdateCheckEnabled(checked(kCmdUpdateNotice));
    }
    // The left row is enough, because the right one holds the opposite.
    if (checked(kCmdZoomLeft) != s->isZoomControlLeft()) {
        s->setZoomControlLeft(checked(kCmdZoomLeft));
        if (links.moveZoomControl) {
            links.moveZoomControl(checked(kCmdZoomLeft));
        }
    }
    // The row offers hiding while the setting stores showing, so the mark is inverted: checked
    // means not shown.
    const bool shown = !checked(kCmdHideBottomButtons);
    if (shown != s->isMenuShown()) {
        s->setMenuShown(shown);
        if (links.setMenuShown) {
            links.setMenuShown(shown);
        }
    }
}

// Removes the folder with the program's data below the document folder. The databases in it have
// to be closed first, as reset does. False means that the path was refused or the deletion failed.
bool deleteDataFolder() {
    // A relative or empty document folder would make the join name some other folder: refuse it.
    BasicString* documents = store::documentDirectory();
    if (!documents || documents->length() == 0) {
        return false;
    }
    const std::wstring folder = documents->c_str();
    if (folder[0] != L'\\' && folder[0] != L'/') {
        return false;
    }
    BasicString* data = joinPath(documents, L"map\\");
    return data && deletePath(nullptr, data->c_str());
}

// After the user agrees, the stores are shut down, the data folder is deleted and the databases
// are set up afresh; then the rows and the map layers go back to their defaults. The data and map
// changes take effect at once, while the five marked choices wait for applyRows.
void SettingsWindow::reset() {
    MessageBoxOptions options;
    options.firstButtonText = loadString(91);
    options.lastButtonText = loadString(3);
    if (screenMessageBox(loadString(23), loadString(1), kMessageBoxTwoButtons, &options) != 0) {
        return;
    }
    // The stores are terminated before the folder is deleted, since Windows does not normally
    // delete a file that is still open.
    DiskCacheTable::getInstance()->terminate();
    if (WordHistoryTable* words = WordHistory::getInstance()->table()) {
        words->terminate();
    }
    RouteHistory::getInstance()->terminate();
    if (FavoriteDB* favourites = FavoriteManager::getInstance()->database()) {
        favourites->terminate();
    }
    // The result is kept for the message only. The files are installed and the stores opened again
    // even when the deletion failed, because the program needs them to go on.
    const bool deleted = deleteDataFolder();
    installDatabaseFiles();
    DiskCacheTable::getInstance()->installDatabase();
    WordHistory::getInstance()->open();
    RouteHistory::getInstance()->install();
    FavoriteManager::getInstance()->install();
    if (deleted) {
        screenMessageBox(loadString(24), nullptr, kMessageBoxOneButton);
    }
    // These calls set marks, not settings: leaving with cancel afterwards keeps the stored values
    // of these five rows.
    setMark(kCmdGps, false);
    setMark(kCmdUpdateNotice, true);
    setMark(kCmdZoomLeft, false);
    setMark(kCmdZoomRight, true);
    setMark(kCmdHideBottomButtons, false);
    regSetDword(HKEY_CURRENT_USER, kAppRegistryKey, L"updater.app.usenetwork", 0);
    Settings* s = Settings::instance();
    s->setImageSavePath(defaultPictureFolder());
    // Collects whether the base map or a layer was switched, so the tiles are refreshed once at
    // the end, or not at all if everything was at its default.
    bool changed = false;
    // The three flags exclude each other in the default state, so a wrong value in one of them
    // resets all three together with the registry's base type.
    if (!s->isNormalMap() || s->isAerialMap() || s->isHybridMap()) {
        s->setNormalMap(1);
        s->setAerialMap(0);
        s->setHybridMap(0);
        LayerRegistry::instance()->setBaseSubType(1);
        changed = true;
    }
    // With the panorama layer already on, this block is skipped and the traffic setting stays as
    // it is.
    if (!s->isPanoramaLayer()) {
        s->setLayerNone(0);
        s->setTrafficLayer(0);
        s->setPanoramaLayer(1);
        LayerRegistry::instance()->setLayerEnabled(kMapTypeBase, true);
        // The layers' services switch their tiles: traffic's legend and refresh go, the panorama comes.
        SettingsLinks& links = settingsLinks();
        if (links.setTrafficLayer) {
            links.setTrafficLayer(false);
        }
        if (links.setPanoramaLayer) {
            links.setPanoramaLayer(true);
        }
        changed = true;
    }
    if (changed) {
        MapViewManager::getInstance()->refreshTiles();
    }
}

void SettingsWindow::onCommand(UINT command) {
    switch (command) {
    case IDCANCEL:
    case kSoftKeyAltLeft:
    case kSoftKeyLeft:
        // Closes without applyRows, so the marks are discarded.
        endModal(kSettingsCancelled);
        break;
    case kSoftKeyRight:
        applyRows();
        // Called on each confirmation, whether or not a row changed, and before the window ends.
        if (settingsLinks().applyPanoramaLayer) {
            settingsLinks().applyPanoramaLayer();
        }
        endModal(kSettingsConfirmed);
        break;
    default:
        break;
    }
}

LRESULT SettingsWindow::onStylus(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    switch (message) {
    case WM_LBUTTONDOWN:
        // The GET_X and GET_Y macros keep the sign. While the stylus is captured it may be left of
        // or above the window, where LOWORD would turn -3 into 65533.
        onLButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    case WM_MOUSEMOVE:
        // Moves without the button held are ignored, as m_lastY would then belong to an earlier
        // press.
        if (wParam & MK_LBUTTON) {
            onMouseMove(GET_Y_LPARAM(lParam));
        }
        break;
    default:
        onLButtonUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    }
    return 0;
}

LRESULT SettingsWindow::onCommandMessage(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    const UINT id = LOWORD(wParam);
    // Only the closing commands are taken; with handled set to FALSE the others go on through the
    // message map.
    if (id == IDCANCEL || id == kSoftKeyAltLeft || id == kSoftKeyLeft || id == kSoftKeyRight) {
        onCommand(id);
    } else {
        handled = FALSE;
    }
    return 0;
}

LRESULT SettingsWindow::onDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_menuBar) {
        ::DestroyWindow(m_menuBar);
        // Cleared so that the destroyed bar's handle is not used again.
        m_menuBar = nullptr;
    }
    return 0;
}
