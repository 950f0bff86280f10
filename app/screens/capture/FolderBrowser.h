// The folder tree of the save-picture dialog: a tree view of the handset's folders from "\", read a level
// at a time as folders are opened and forgotten when closed. The folder tapped last is program-wide, so a
// later folder mode that is confirmed without a tap takes it again.
#pragma once

#include <string>

#include "platform/controls.h"
#include "platform/win.h"

constexpr int kFolderTreeId = 103;
constexpr UINT kFolderImagesBitmap = 627;
// Images of the list: open folder, closed folder, storage card, and a fourth.
constexpr int kFolderImageOpen = 0;
constexpr int kFolderImageClosed = 1;
constexpr int kFolderImageCard = 2;

class FolderBrowser {
public:
    FolderBrowser() = default;
    ~FolderBrowser() = default;
    FolderBrowser(const FolderBrowser&) = delete;
    FolderBrowser& operator=(const FolderBrowser&) = delete;

    bool create(HWND parent);
    bool init();
    void destroy();
    // The parent's WM_NOTIFY from the tree.
    LRESULT onNotify(LPARAM lParam);

    HWND tree() const { return m_tree; }

    // The folder tapped last (no final "\"); empty until one was tapped.
    static const std::wstring& chosenFolder();
    static void resetChosenFolder();

private:
    HWND m_tree = nullptr;
    HIMAGELIST m_images = nullptr;
    HINSTANCE m_instance = nullptr;
};

// The path of a tree item: the texts from the root item down, joined by "\" (the root "\" adds nothing).
std::wstring folderPathOf(HWND tree, HTREEITEM item);
