// The folder tree: items are folders only, each shown as one that can be opened until it was read.
#include "screens/capture/FolderBrowser.h"

#include <vector>

#include "platform/debug.h"
#include "platform/fs.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/resources.h"
#include "platform/shell.h"

namespace {

// Outlives the tree windows, since destroy leaves it alone. It is empty after resetChosenFolder
// and also after a tap on the root, whose path is the empty string.
std::wstring gChosenFolder;

bool isCard(HWND tree, HTREEITEM item) {
    TVITEMW info{};
    info.mask = TVIF_HANDLE | TVIF_PARAM;
    info.hItem = item;
    // insertFolder stores just this attribute bit in the item's lParam. Windows CE marks storage
    // cards as folders with the temporary attribute, so the bit tells a card from an ordinary
    // folder.
    return SendMessageW(tree, TVM_GETITEMW, 0, (LPARAM)&info) && (info.lParam & FILE_ATTRIBUTE_TEMPORARY);
}

void setImages(HWND tree, HTREEITEM item, int image) {
    // A card keeps its own image, whether the caller asks for the open or the closed one.
    if (isCard(tree, item)) {
        image = kFolderImageCard;
    }
    TVITEMW info{};
    info.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    info.hItem = item;
    info.iImage = image;
    // The tree draws iSelectedImage for the selected item, so both fields get the same image or
    // the icon would change on selection.
    info.iSelectedImage = image;
    SendMessageW(tree, TVM_SETITEMW, 0, (LPARAM)&info);
}

std::wstring itemText(HWND tree, HTREEITEM item) {
    wchar_t text[MAX_PATH] = {};
    TVITEMW info{};
    info.mask = TVIF_HANDLE | TVIF_TEXT;
    info.hItem = item;
    info.pszText = text;
    info.cchTextMax = MAX_PATH;
    SendMessageW(tree, TVM_GETITEMW, 0, (LPARAM)&info);
    return text;
}

// Only folders, never "." or "..".
HTREEITEM insertFolder(HWND tree, HTREEITEM parent, const wchar_t* name, DWORD attributes) {
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0) {
        return nullptr;
    }
    const int image = (attributes & FILE_ATTRIBUTE_TEMPORARY) ? kFolderImageCard : kFolderImageClosed;
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent ? parent : TVI_ROOT;
    // Siblings are sorted by text, so the order in which the file system reports them does not
    // matter.
    insert.hInsertAfter = TVI_SORT;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
    insert.item.pszText = const_cast<wchar_t*>(name);
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    // Claims children without looking, so the tree offers to open the folder; the disk is read
    // only when that happens, and readFolder sets 0 if it finds nothing.
    insert.item.cChildren = 1;
    insert.item.lParam = (LPARAM)(attributes & FILE_ATTRIBUTE_TEMPORARY);
    return (HTREEITEM)SendMessageW(tree, TVM_INSERTITEMW, 0, (LPARAM)&insert);
}

void readFolder(HWND tree, HTREEITEM item) {
    std::wstring folder = folderPathOf(tree, item);
    // The root's path is empty and gives "\*.*"; a folder "\A" gives "\A\*.*".
    std::wstring pattern = folder.empty() ? L"\\*.*" : folder + L"\\*.*";
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    (void)previous;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        // Read straight after the failed call, before another call can replace the error code.
        const DWORD error = GetLastError();
        // The handset reports an empty folder as no more files; the layer as no match.
        if (error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND) {
            TVITEMW info{};
            info.mask = TVIF_HANDLE | TVIF_CHILDREN;
            info.hItem = item;
            info.cChildren = 0;
            if (!SendMessageW(tree, TVM_SETITEMW, 0, (LPARAM)&info)) {
                OutputDebugStringW(L"ERROR: setting item for no children.\r\n");
            }
        } else {
            OutputDebugStringW(L"FindFirstFile returned invalid handle");
        }
    } else {
        do {
            // Files match the pattern too and are passed over here.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !insertFolder(tree, item, found.cFileName, found.dwFileAttributes)) {
                break;
            }
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    SetCursor(nullptr);
}

void dropChildren(HWND tree, HTREEITEM item) {
    // Asks for the first child again after each deletion, because the handle just used is no
    // longer valid. Deleting an item removes everything below it as well.
    while (HTREEITEM child = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)item)) {
        SendMessageW(tree, TVM_DELETEITEM, 0, (LPARAM)child);
    }
}

LRESULT CALLBACK treeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The tree would open or close the item itself on a double click, on top of the toggle already
    // done by the button press.
    if (message == WM_LBUTTONDBLCLK) {
        return 0;
    }
    if (message == WM_LBUTTONDOWN) {
        TVHITTESTINFO hit{};
        hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        HTREEITEM item = (HTREEITEM)SendMessageW(hwnd, TVM_HITTEST, 0, (LPARAM)&hit);
        // Only a hit on the icon, label or state icon toggles and chooses a folder; other presses,
        // such as one on blank space, just go on to the tree's own procedure.
        if (item && (hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON))) {
            SendMessageW(hwnd, TVM_SELECTITEM, TVGN_CARET, (LPARAM)item);
            TVITEMW state{};
            state.mask = TVIF_HANDLE | TVIF_STATE;
            state.hItem = item;
            state.stateMask = 0xFFFF;
            SendMessageW(hwnd, TVM_GETITEMW, 0, (LPARAM)&state);
            // TVIS_EXPANDED is 0x20, TVIS_EXPANDEDONCE 0x40 and TVIS_SELECTED 0x02. A new item has
            // 0x02 and a closed one that was open before has 0x42, both below 0x60, so they open;
            // an open one has 0x62 and closes.
            if (state.state < (TVIS_EXPANDED | TVIS_EXPANDEDONCE)) {
                SendMessageW(hwnd, TVM_EXPAND, TVE_EXPAND, (LPARAM)item);
                // Set here as well as in onNotify, because a tree view sends no expand notices for
                // TVM_EXPAND once the item has its expanded-once state.
                setImages(hwnd, item, kFolderImageOpen);
            } else {
                SendMessageW(hwnd, TVM_EXPAND, TVE_COLLAPSE, (LPARAM)item);
                setImages(hwnd, item, kFolderImageClosed);
            }
            gChosenFolder = folderPathOf(hwnd, item);
        }
    }
    // The tree's own procedure, kept in its user data when it was subclassed.
    return CallWindowProcW((WNDPROC)GetWindowLongW(hwnd, GWL_USERDATA), hwnd, message, wParam, lParam);
}

} // namespace

// Collects names from the item up to the root and then joins them in reverse. For "Pics" inside
// "Docs" the names are "Pics", "Docs", "\", which gives "\Docs\Pics".
std::wstring folderPathOf(HWND tree, HTREEITEM item) {
    std::vector<std::wstring> names;
    for (HTREEITEM at = item; at;
         at = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT, (LPARAM)at)) {
        names.push_back(itemText(tree, at));
    }
    std::wstring path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (*it == L"\\") {
            continue; // the root adds nothing
        }
        path += L"\\" + *it;
    }
    return path;
}

const std::wstring& FolderBrowser::chosenFolder() {
    return gChosenFolder;
}

void FolderBrowser::resetChosenFolder() {
    gChosenFolder.clear();
}

// Must come before init, which uses the window and the instance set here. The tree starts at x 20
// and is 20 narrower than the screen, so it ends at the right edge; with top 47 and height less
// 151 it leaves 104 pixels below.
bool FolderBrowser::create(HWND parent) {
    m_instance = GetModuleHandleW(nullptr);
    const int width = GetSystemMetrics(SM_CXSCREEN) - 20;
    const int height = GetSystemMetrics(SM_CYSCREEN) - 151;
    m_tree =
        CreateWindowExW(0, WC_TREEVIEW, L"folder Browser Control", WS_VISIBLE | WS_CHILD | TVS_HASLINES, 20,
                        47, width, height, parent, (HMENU)(INT_PTR)kFolderTreeId, m_instance, nullptr);
    if (!m_tree) {
        return false;
    }
    // The old procedure is stored before treeProc is put in place, since treeProc reads it from
    // the user data from its first message on.
    SetWindowLongW(m_tree, GWL_USERDATA, GetWindowLongW(m_tree, GWL_WNDPROC));
    SetWindowLongW(m_tree, GWL_WNDPROC, (LONG_PTR)treeProc);
    return true;
}

bool FolderBrowser::init() {
    m_images = ImageList_Create(32, 24, ILC_MASK, 4, 0);
    HBITMAP bitmap = m_images ? LoadBitmapW(m_instance, MAKEINTRESOURCEW(kFolderImagesBitmap)) : nullptr;
    // Pure green becomes transparent. The strip is cut into pieces 32 pixels wide, so it takes at
    // least 128 pixels to give the four images required.
    bool ok = bitmap && ImageList_AddMasked(m_images, bitmap, RGB(0, 255, 0)) >= 0 &&
              ImageList_GetImageCount(m_images) >= 4;
    if (bitmap) {
        // The image list holds its own copy of the pixels, so the bitmap goes whether or not
        // adding it worked.
        DeleteObject(bitmap);
    }
    if (ok) {
        SendMessageW(m_tree, TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)m_images);
        ok = insertFolder(m_tree, nullptr, L"\\", FILE_ATTRIBUTE_DIRECTORY) != nullptr;
    }
    if (!ok) {
        // A failure takes the tree window down too, so create has to be called again before
        // another init.
        destroy();
    }
    return ok;
}

// The owner has to call this, as the destructor frees nothing. The image list is detached from the
// tree before it is destroyed, and the tree gets its own procedure back before its window goes.
// Handles are set to null, so a second call does nothing.
void FolderBrowser::destroy() {
    if (m_images) {
        if (m_tree) {
            SendMessageW(m_tree, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
        }
        ImageList_Destroy(m_images);
        m_images = nullptr;
    }
    if (m_tree) {
        SetWindowLongW(m_tree, GWL_WNDPROC, GetWindowLongW(m_tree, GWL_USERDATA));
        DestroyWindow(m_tree);
        m_tree = nullptr;
    }
}

LRESULT FolderBrowser::onNotify(LPARAM lParam) {
    const NMHDR* header = (const NMHDR*)lParam;
    if (!header || header->hwndFrom != m_tree) {
        return 0;
    }
    if (header->code == TVN_ITEMEXPANDINGW) {
        const NMTREEVIEWW* note = (const NMTREEVIEWW*)lParam;
        HTREEITEM item = note->itemNew.hItem;
        if (note->action & TVE_EXPAND) {
            setImages(m_tree, item, kFolderImageOpen);
            // Runs before the tree opens the item, so the new rows are in place when it does;
            // returning 0 lets the opening go ahead.
            readFolder(m_tree, item);
        } else if (note->action & TVE_COLLAPSE) {
            setImages(m_tree, item, kFolderImageClosed);
        }
        return 0;
    }
    if (header->code == TVN_ITEMEXPANDEDW) {
        const NMTREEVIEWW* note = (const NMTREEVIEWW*)lParam;
        if (note->action == TVE_COLLAPSE) {
            // readFolder only adds rows, so without this the next expanding notice would list the
            // same folders twice.
            dropChildren(m_tree, note->itemNew.hItem);
        }
        return 0;
    }
    if (header->code == NM_CUSTOMDRAW) {
        NMTVCUSTOMDRAW* draw = (NMTVCUSTOMDRAW*)lParam;
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
            // Without this answer the tree sends no notices for single items, and the colours
            // below would not be applied.
            return CDRF_NOTIFYITEMDRAW;
        }
        if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            // Compares the whole state, so an item that is selected but lacks the focus, or has a
            // further flag set, is drawn in plain black on white.
            const bool chosen = draw->nmcd.uItemState == (CDIS_SELECTED | CDIS_FOCUS);
            draw->clrText = chosen ? RGB(255, 255, 255) : RGB(0, 0, 0);
            draw->clrTextBk = chosen ? GetSysColor(COLOR_HIGHLIGHT) : RGB(255, 255, 255);
        }
        return CDRF_DODEFAULT;
    }
    return 0;
}
