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

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;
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
    HFONT m_fieldFont = nullptr;
    MapViewWindow* m_mapView = nullptr;
};

// The picture folder with "\Kivo Maps\", created when missing.
std::wstring defaultPictureFolder();
