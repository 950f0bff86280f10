// The save-picture dialog: layout, folder mode, the explorer and the save.
#include "screens/capture/SaveImageDialog.h"

#include <algorithm>

#include "core/MapViewWindow.h"
#include "core/Settings.h"
#include "foundation/core/BasicString.h"
#include "foundation/geo/CoordPoint.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewpoint.h"
#include "platform/controls.h"
#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "screens/capture/MapCapture.h"
#include "screens/capture/PictureNames.h"
#include "screens/common/ScreenBox.h"
#include "services/executor/AddressLookup.h"
#include "toolkit/GdiKit.h"
#include "toolkit/ShellFunctions.h"

namespace {

// Runs the save-picture dialog from opening to closing. open copies the map view's picture and
// creates the window, onInitDialog builds the rows, buttons and name field, and onCommand then
// goes by m_folderMode: the same soft keys either save and cancel, or accept and leave the folder
// tree. m_saveFolder joins the parts: the settings or the tree fill it, onPaint shows it,
// openFolder and save use it. save reads the name, finds a free path, has the map view redrawn and
// captures it. WM_DESTROY takes down the menu bar, tree and name field, the destructor the GDI
// objects.
constexpr int kTitleHeight = 47;
// The form's texts: the title and the rows' labels.
constexpr int kRowTextHeight = 26;
constexpr int kButtonWidth = 446;
constexpr int kButtonHeight = 72;
constexpr int kMapCopyWidth = 480;
constexpr int kMapCopyHeight = 621;
// On a client 480 wide the folder row's text box runs from 18 to 462, so this is its full width of
// 444.
constexpr int kWideFolderText = 444;
constexpr UINT kTitleString = 102;
constexpr UINT kNoSpaceString = 130;
const wchar_t* const kSavedText = L"화면에 보이는 지도 이미지를 \r\n %s 에 저장하였습니다.";
const wchar_t* const kFailedText = L"저장하지 못하였습니다.";

RECT rectOf(int left, int top, int right, int bottom) {
    return RECT{left, top, right, bottom};
}

} // namespace

// The path ends with "\" as the save needs it. CreateDirectoryW also fails when the folder is
// already there, so its result is not looked at.
std::wstring defaultPictureFolder() {
    wchar_t pictures[MAX_PATH] = {};
    SHGetSpecialFolderPath(nullptr, pictures, CSIDL_MYPICTURES, TRUE);
    std::wstring folder = std::wstring(pictures) + L"\\Kivo Maps\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

SaveImageDialog::SaveImageDialog() : BaseWindow(kSaveImageTemplate) {}

SaveImageDialog::~SaveImageDialog() {
    EditField::tearDown(m_nameField);
    m_changeFolderButton.destroy();
    m_openFolderButton.destroy();
    if (m_buttonFont) {
        DeleteObject(m_buttonFont);
    }
    if (m_mapCopy) {
        DeleteObject(m_mapCopy);
    }
}

// m_autoDelete stays 0 while the window is created, so that after a failure the delete here is the
// only one. It becomes 1 once creation has worked, and from then on the caller must not delete the
// dialog.
SaveImageDialog* SaveImageDialog::open(HWND parent, MapViewWindow* mapView) {
    auto* dialog = new SaveImageDialog();
    // Comes before create, so that the copy is taken while this dialog cannot yet cover the map.
    dialog->setMapView(mapView);
    dialog->m_autoDelete = 0;
    if (!dialog->create(parent, 0)) {
        delete dialog;
        return nullptr;
    }
    dialog->m_autoDelete = 1;
    ::ShowWindow(dialog->m_hWnd, SW_SHOW);
    return dialog;
}

void SaveImageDialog::setMapView(MapViewWindow* mapView) {
    m_mapView = mapView;
    if (!mapView || !mapView->m_hWnd) {
        return;
    }
    HDC source = ::GetDC(mapView->m_hWnd);
    HDC copy = CreateCompatibleDC(source);
    m_mapCopy = CreateCompatibleBitmap(source, kMapCopyWidth, kMapCopyHeight);
    HGDIOBJ previous = SelectObject(copy, m_mapCopy);
    BitBlt(copy, 0, 0, kMapCopyWidth, kMapCopyHeight, source, 0, 0, SRCCOPY);
    SelectObject(copy, previous);
    DeleteDC(copy);
    ::ReleaseDC(mapView->m_hWnd, source);
}

bool SaveImageDialog::setSaveFolder(const std::wstring& folder) {
    std::wstring value = folder;
    // A folder of 254 characters without a final separator grows to 255 and is kept; one of 255
    // grows to 256 and is refused, with m_saveFolder untouched. An empty folder becomes "\", the
    // root.
    if (value.empty() || (value.back() != L'\\' && value.back() != L'/')) {
        value.push_back(L'\\');
    }
    if (value.size() > kSaveFolderMax) {
        return false;
    }
    m_saveFolder = value;
    return true;
}

// Fills m_rows in client coordinates from top to bottom. Each row starts where the one before ends
// (61, 130, 199, 268, 374), so that the images join without a gap. image is where the picture
// goes, text the box for the label.
void SaveImageDialog::buildRows() {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    const int w = client.right;
    m_rows.clear();
    m_rows.push_back({rectOf(16, 61, w - 16, 130),
                      rectOf(16, 61, w - 16, 130),
                      {494, 493, 491},
                      L"파일 이름",
                      DT_CENTER,
                      false});
    // Has no label because the name field lies over it: the field's 151 to 198 falls inside this
    // row's 130 to 199.
    m_rows.push_back({rectOf(16, 130, w - 16, 199),
                      rectOf(121, 130, w - 16, 199),
                      {495, 626, 495},
                      L"",
                      DT_CENTER,
                      false});
    m_rows.push_back({rectOf(16, 199, w - 16, 268),
                      rectOf(16, 199, w - 16, 268),
                      {495, 493, 495},
                      L"저장 위치",
                      DT_CENTER,
                      false});
    // The label stays empty since onPaint puts m_saveFolder in its place; the folder flag marks
    // the row for that.
    m_rows.push_back({rectOf(16, 268, w - 16, 374),
                      rectOf(18, 268, w - 18, 374),
                      {495, 496, 495},
                      L"",
                      DT_CENTER | DT_WORDBREAK,
                      true});
    m_rows.push_back({rectOf(16, 374, w - 16, 382), rectOf(0, 0, 0, 0), {500, 499, 498}, L"", 0, false});
}

void SaveImageDialog::onInitDialog() {
    initDialogFullScreen(m_hWnd, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR);
    buildRows();
    if (Settings::instance()->m_fullScreen == 0) {
        m_menuBar = createMenuBar(m_hWnd, kSoftKeyMenuBar);
        setMenuBarItemText(m_hWnd, kSoftKeyLeft, L"취소");
        setMenuBarItemText(m_hWnd, kSoftKeyRight, L"이미지 저장하기");
    }
    const RECT button{0, 0, kButtonWidth, kButtonHeight};
    m_changeFolderButton.create(m_hWnd, button, L"저장 위치 변경", kCmdChangeFolder);
    m_openFolderButton.create(m_hWnd, button, L"저장 폴더 열기", kCmdOpenFolder);
    // The captions in the size of the form's own texts; the buttons' default, the stock font, is half as
    // high.
    m_buttonFont = createKitFont(kRowTextHeight, FW_BOLD);
    for (CImgBtn* b : {&m_changeFolderButton, &m_openFolderButton}) {
        b->setCaptionFont(m_buttonFont);
        b->setTextColors(RGB(0, 0, 0), RGB(255, 255, 255));
        b->setThreePartBitmaps(479, 487, 481, 480, 478, 486);
    }
    const std::wstring& stored = Settings::instance()->imageSavePath();
    if (stored.empty() || !setSaveFolder(stored)) {
        setSaveFolder(defaultPictureFolder());
    }
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // The shared edit field: the input panel comes up on a tap and key-downs reach this dialog.
    m_nameField = new EditField();
    const HWND field = m_nameField->create(m_hWnd, 25, 151, client.right - 46, 47, kNameFieldId);
    ::SendMessageW(field, EM_LIMITTEXT, 259, 0);
    CoordPoint centre = MapCamera::instance()->displayed()->getCenter();
    BasicString* address = lookupAddressAtPoint(centre.toCong());
    // Without an address the name is built from an empty string, which gives "nonamed.jpg".
    std::wstring proposed = proposedPictureName(address ? std::wstring(address->c_str()) : std::wstring());
    // The flag is up only while the text is set from code, which sets this change apart from
    // typing.
    m_nameField->programmaticChange = 1;
    ::SetWindowTextW(field, proposed.c_str());
    m_nameField->programmaticChange = 0;
    ::SetFocus(field);
    onSize(); // the buttons exist only now; the sizing above came before them
}

void SaveImageDialog::onSize() {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    const int x = (client.right - kButtonWidth) / 2;
    ::SetWindowPos(m_changeFolderButton.m_hWnd, nullptr, x, 440, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::SetWindowPos(m_openFolderButton.m_hWnd, nullptr, x, 540, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // In folder mode the buttons must stay hidden, or a resize would bring them back while the
    // tree is open.
    if (!m_folderMode) {
        ::ShowWindow(m_changeFolderButton.m_hWnd, SW_SHOW);
        ::ShowWindow(m_openFolderButton.m_hWnd, SW_SHOW);
    }
}

// Draws the title band straight to dc and the rest into an off-screen buffer, which is copied in
// one step so that the rows do not flicker. In folder mode the area below the band is plain
// background. If the buffer cannot be made, just the band is painted.
void SaveImageDialog::onPaint(HDC dc) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    RECT clip;
    GetClipBox(dc, &clip);
    const RECT band{0, 0, client.right, kTitleHeight};
    RECT overlap;
    if (IntersectRect(&overlap, &clip, &band)) {
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        FontSelector font(dc);
        font.select(kRowTextHeight, FW_BOLD);
        drawThreePartImage(dc, band, band, loadString(kTitleString), DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                           403, 401, 404);
    }
    // The band is left out of the copy below (the layer's DCs have no clip exclusion).
    clip.top = std::max<LONG>(clip.top, band.bottom);
    OffscreenBuffer buffer;
    if (!buffer.create(m_hWnd, client.right, client.bottom)) {
        return;
    }
    HDC out = buffer.dc();
    fillRect(out, client, RGB(248, 249, 250));
    SetBkMode(out, TRANSPARENT);
    if (!m_folderMode) {
        for (const Row& row : m_rows) {
            if (!IntersectRect(&overlap, &clip, &row.image)) {
                continue;
            }
            FontSelector font(out);
            RECT text = row.text;
            UINT format = row.format;
            const wchar_t* label = row.label.c_str();
            if (row.folder) {
                font.select(23, 400);
                SetTextColor(out, RGB(47, 52, 73));
                label = m_saveFolder.c_str();
                // DT_CALCRECT changes the rectangle it is given, so a copy is measured and text
                // keeps the row's box.
                RECT measure = text;
                DrawTextW(out, label, -1, &measure, format | DT_CALCRECT | DT_NOPREFIX | DT_VCENTER);
                // Text that fills the box starts 15 pixels below the row's top; shorter text asks
                // for vertical centring.
                if (measure.right - measure.left >= kWideFolderText) {
                    text.top += 15;
                } else {
                    format |= DT_VCENTER;
                }
            } else {
                font.select(kRowTextHeight, FW_BOLD);
                SetTextColor(out, RGB(0, 0, 0));
                format |= DT_VCENTER | (row.label.empty() ? 0 : DT_SINGLELINE);
            }
            drawThreePartImageStretched(out, row.image, text, *label ? label : nullptr, format,
                                        row.bitmaps[0], row.bitmaps[1], row.bitmaps[2]);
        }
    }
    BitBlt(dc, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, out, clip.left, clip.top,
           SRCCOPY);
}

void SaveImageDialog::enterFolderMode() {
    if (m_folderBrowser) {
        return;
    }
    // The member is set before create runs, so onNotify can already pass on what the tree sends
    // while it is being built.
    m_folderBrowser = std::make_unique<FolderBrowser>();
    m_folderMode = 1;
    ::ShowWindow(m_changeFolderButton.m_hWnd, SW_HIDE);
    ::ShowWindow(m_openFolderButton.m_hWnd, SW_HIDE);
    ::ShowWindow(nameField(), SW_HIDE);
    setMenuBarItemText(m_hWnd, kSoftKeyRight, L"완료");
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    if (m_folderBrowser->create(m_hWnd)) {
        m_folderBrowser->init();
    }
}

// Serves both accepting and cancelling. It takes over no folder itself; onCommand has done that
// beforehand when the choice counts.
void SaveImageDialog::leaveFolderMode() {
    m_folderMode = 0;
    ::ShowWindow(m_changeFolderButton.m_hWnd, SW_SHOW);
    ::ShowWindow(m_openFolderButton.m_hWnd, SW_SHOW);
    ::ShowWindow(nameField(), SW_SHOW);
    setMenuBarItemText(m_hWnd, kSoftKeyRight, L"이미지 저장하기 ");
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    if (m_folderBrowser) {
        m_folderBrowser->destroy();
        m_folderBrowser.reset();
    }
}

void SaveImageDialog::openFolder() {
    // One argument: the folder without its final "\" (which would escape a closing quote), quoted.
    std::wstring folder = m_saveFolder;
    // "\Maps\" becomes "\Maps"; a lone "\" is kept, since stripping it would leave no folder name
    // at all.
    while (folder.size() > 1 && folder.back() == L'\\') {
        folder.pop_back();
    }
    std::wstring parameters = L"\"" + folder + L"\"";
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = m_hWnd;
    info.lpVerb = L"open";
    info.lpFile = L"fexplore.exe";
    info.lpParameters = parameters.c_str();
    info.lpDirectory = L"\\Windows";
    info.nShow = SW_SHOW;
    ShellExecuteExW(&info);
}

// Past the space check, a refused name, no free path and a failed capture all end in the same
// message and leave the dialog open for another try. Only a success stores the folder and closes.
void SaveImageDialog::save() {
    const wchar_t* title = loadString(kTitleString);
    ULARGE_INTEGER freeBytes{};
    // If the free space cannot be read, the save is tried all the same.
    if (GetDiskFreeSpaceExW(m_saveFolder.c_str(), nullptr, nullptr, &freeBytes) &&
        freeBytes.QuadPart < kSaveMinimumFreeBytes) {
        MessageBoxOptions options;
        options.firstButtonText = L"확인";
        options.lastButtonText = L"탐색기 실행";
        if (screenMessageBox(loadString(kNoSpaceString), title, kMessageBoxTwoButtons, &options) == 2) {
            openFolder();
        }
        return;
    }
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // Room for the 259 characters the field accepts and the closing zero.
    wchar_t typed[261] = {};
    ::GetWindowTextW(nameField(), typed, 261);
    CreateDirectoryW(m_saveFolder.c_str(), nullptr);
    std::wstring stem;
    std::wstring path;
    m_nameCounter = 1;
    // On a refused name path stays empty, and the test before captureMapJpeg then skips the
    // capture.
    if (pictureStem(typed, stem)) {
        path = uniquePicturePath(m_saveFolder, stem);
    }
    if (m_mapView) {
        m_mapView->drawForReading(); // the last frame shown left out what other windows covered
    }
    const bool saved = !path.empty() && captureMapJpeg(path.c_str());
    SetCursor(nullptr);
    if (!saved) {
        screenMessageBox(kFailedText, title, kMessageBoxOneButton);
        return;
    }
    // Stored only now, so a folder picked in the tree before a cancelled save does not become the
    // next default.
    Settings::instance()->setImageSavePath(m_saveFolder);
    wchar_t text[512];
    _snwprintf(text, 512, kSavedText, m_saveFolder.c_str());
    // The box runs while the dialog still exists. The destroy call must stay last, as the dialog
    // may be deleted along with its window and no member may be touched after that.
    screenMessageBox(text, title, kMessageBoxOneButton);
    ::DestroyWindow(m_hWnd);
}

void SaveImageDialog::onCommand(UINT command) {
    switch (command) {
    case kCmdChangeFolder:
        enterFolderMode();
        break;
    case kCmdOpenFolder:
        openFolder();
        break;
    case kSoftKeyRight:
        if (m_folderMode) {
            // Without a folder tapped the folder stays as it was, not the root.
            if (!FolderBrowser::chosenFolder().empty()) {
                setSaveFolder(FolderBrowser::chosenFolder());
            }
            leaveFolderMode();
        } else {
            save();
        }
        break;
    // IDOK is handled as a cancel: outside folder mode it closes the dialog without saving.
    case IDOK:
    case IDCANCEL:
    case kSoftKeyAltLeft:
    case kSoftKeyLeft:
        if (m_folderMode) {
            leaveFolderMode();
        } else {
            ::DestroyWindow(m_hWnd);
        }
        break;
    default:
        break;
    }
}

LRESULT SaveImageDialog::onNotify(UINT, WPARAM, LPARAM lParam, BOOL&) {
    return m_folderBrowser ? m_folderBrowser->onNotify(lParam) : 0;
}

LRESULT SaveImageDialog::onCtlColorEdit(UINT, WPARAM wParam, LPARAM, BOOL&) {
    SetBkMode((HDC)wParam, TRANSPARENT);
    SetTextColor((HDC)wParam, RGB(0, 0, 0));
    // The row's white behind the name: without a brush a shorter name would leave the old glyphs standing
    // (the field does not erase on its own).
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

LRESULT SaveImageDialog::onDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    SHSipPreference(m_hWnd, SIP_DOWN);
    if (m_menuBar) {
        ::DestroyWindow(m_menuBar);
        m_menuBar = nullptr;
    }
    // Taken down directly, as leaveFolderMode would also show controls and set menu text on a
    // window that is going away.
    if (m_folderBrowser) {
        m_folderBrowser->destroy();
        m_folderBrowser.reset();
    }
    EditField::tearDown(m_nameField);
    return 0;
}
