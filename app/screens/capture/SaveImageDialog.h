// The save-picture dialog: a proposed file name (the address at the map's centre), the folder the picture
// goes to, a folder tree to pick another one, the file explorer on the folder, and the save itself with
// the map capture. Modeless; it destroys itself after a save or a cancel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "screens/capture/FolderBrowser.h"
#include "screens/common/EditField.h"
#include "toolkit/BaseWindow.h"
#include "toolkit/ImageButton.h"

class MapViewWindow;

constexpr WORD kSaveImageTemplate = 133;
constexpr UINT kCmdChangeFolder = 13000;
constexpr UINT kCmdOpenFolder = 13001;
constexpr int kNameFieldId = 1000;
// Below this many free bytes nothing is saved.
constexpr uint64_t kSaveMinimumFreeBytes = 50000;

class SaveImageDialog : public BaseWindow {
public:
    SaveImageDialog();
    ~SaveImageDialog() override;

    BEGIN_MSG_MAP(SaveImageDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, onInitDialogMessage)
    MESSAGE_HANDLER(WM_COMMAND, onCommandMessage)
    MESSAGE_HANDLER(WM_SIZE, onSizeMessage)
    MESSAGE_HANDLER(WM_NOTIFY, onNotify)
    MESSAGE_HANDLER(WM_CTLCOLOREDIT, onCtlColorEdit)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, onIgnored)
    MESSAGE_HANDLER(WM_ACTIVATE, onIgnored)
    MESSAGE_HANDLER(WM_SETTINGCHANGE, onIgnored)
    MESSAGE_HANDLER(WM_USER, onIgnored)
    MESSAGE_HANDLER(WM_DESTROY, onDestroy)
    CHAIN_MSG_MAP(BaseWindow)
    END_MSG_MAP()

    void onPaint(HDC dc) override;

    // Keeps a copy of the map view's picture; the save reads the map view's frame with its context.
    void setMapView(MapViewWindow* mapView);

    // The main frame's command: a new dialog over the parent, shown.
    static SaveImageDialog* open(HWND parent, MapViewWindow* mapView);

    const std::wstring& saveFolder() const { return m_saveFolder; }
    bool inFolderMode() const { return m_folderMode != 0; }
    FolderBrowser* folderBrowser() const { return m_folderBrowser.get(); }
    HWND nameField() const { return m_nameField ? m_nameField->window() : nullptr; }

    struct Row {
        RECT image;
        RECT text;
        UINT bitmaps[3];
        std::wstring label;
        UINT format;
        bool folder;
    };

private:
    LRESULT onInitDialogMessage(UINT, WPARAM, LPARAM, BOOL&) {
        onInitDialog();
        return 0;
    }
    LRESULT onCommandMessage(UINT, WPARAM wParam, LPARAM, BOOL&) {
        onCommand(LOWORD(wParam));
        return 0;
    }
    LRESULT onSizeMessage(UINT, WPARAM, LPARAM, BOOL&) {
        onSize();
        return 0;
    }
    LRESULT onNotify(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT onCtlColorEdit(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT onIgnored(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onDestroy(UINT, WPARAM, LPARAM, BOOL&);
    void onInitDialog();
    void onCommand(UINT command);
    void onSize();
    void buildRows();
    void enterFolderMode();
    void leaveFolderMode();
    void openFolder();
    void save();
    // Sets the folder (a final "\" added) when it fits; false leaves the folder as it was.
    bool setSaveFolder(const std::wstring& folder);

    std::unique_ptr<FolderBrowser> m_folderBrowser;
    EditField* m_nameField = nullptr; // owned; torn down on WM_DESTROY
    CImgBtn m_openFolderButton;
    CImgBtn m_changeFolderButton;
    HWND m_menuBar = nullptr;
    std::vector<Row> m_rows;
    std::wstring m_saveFolder;
    uint8_t m_folderMode = 0;
    int m_nameCounter = 1;
    HBITMAP m_mapCopy = nullptr;
    HFONT m_buttonFont = nullptr;
    MapViewWindow* m_mapView = nullptr;
};

// The picture folder with "\Kivo Maps\", created when missing.
std::wstring defaultPictureFolder();
