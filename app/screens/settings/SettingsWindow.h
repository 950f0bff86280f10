// The settings screen: a modal full-screen window with a scrollable column of rows (GPS, update
// notification and the update itself, the zoom buttons' side, the map's bottom buttons, the reset and the
// program information). Choices reach the settings only with "완료"; the reset acts at once.
#pragma once

#include "screens/common/RowFlags.h"

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/BaseWindow.h"

constexpr WORD kSettingsTemplate = 180;
// Results of showSettingsWindow.
constexpr int kSettingsCancelled = 0;
constexpr int kSettingsConfirmed = 1;
constexpr int kSettingsUpdateRequested = 2;

// Row commands.
constexpr UINT kCmdGps = 32788;
constexpr UINT kCmdUpdateNotice = 32876;
constexpr UINT kCmdUpdate = 32911;
constexpr UINT kCmdZoomLeft = 32905;
constexpr UINT kCmdZoomRight = 32907;
constexpr UINT kCmdHideBottomButtons = 32909;
constexpr UINT kCmdReset = 32790;
constexpr UINT kCmdAbout = 32811;

constexpr int kSettingsContentHeight = 976;

struct SettingsRow {
    uint32_t flags;
    RECT row;
    RECT text;
    UINT bitmaps[3];
    std::wstring label;
    UINT format;
    UINT command;
};

class SettingsWindow : public BaseWindow {
public:
    SettingsWindow();
    ~SettingsWindow() override;

    BEGIN_MSG_MAP(SettingsWindow)
    MESSAGE_HANDLER(WM_INITDIALOG, onInitDialogMessage)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, onStylus)
    MESSAGE_HANDLER(WM_MOUSEMOVE, onStylus)
    MESSAGE_HANDLER(WM_LBUTTONUP, onStylus)
    MESSAGE_HANDLER(WM_COMMAND, onCommandMessage)
    MESSAGE_HANDLER(WM_ERASEBKGND, onEraseBackground)
    MESSAGE_HANDLER(WM_ACTIVATE, onIgnored)
    MESSAGE_HANDLER(WM_SETTINGCHANGE, onIgnored)
    MESSAGE_HANDLER(WM_DESTROY, onDestroy)
    CHAIN_MSG_MAP(BaseWindow)
    END_MSG_MAP()
    void onPaint(HDC dc) override;

    const std::vector<SettingsRow>& rows() const { return m_rows; }
    const SettingsRow* rowOf(UINT command) const;
    int scrollOffset() const { return m_scroll; }
    int maxScroll() const { return m_maxScroll; }

private:
    LRESULT onInitDialogMessage(UINT, WPARAM, LPARAM, BOOL&) {
        onInitDialog();
        return 0;
    }
    LRESULT onStylus(UINT message, WPARAM wParam, LPARAM lParam, BOOL&);
    // The window's own commands: cancel and the soft keys; the others go to the base.
    LRESULT onCommandMessage(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT onIgnored(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onDestroy(UINT, WPARAM, LPARAM, BOOL&);
    void onInitDialog();
    void buildRows();
    SettingsRow* hitTest(int x, int y);
    void onLButtonDown(int x, int y);
    void onMouseMove(int y);
    void onLButtonUp(int x, int y);
    void onRowTapped(UINT command);
    void onCommand(UINT command);
    void applyRows();
    void reset();
    void setMark(UINT command, bool checked);
    void redrawMark(const SettingsRow& row);
    SettingsRow* findRow(UINT command);

    HWND m_menuBar = nullptr;
    std::vector<SettingsRow> m_rows;
    UINT m_pressed = 0;
    int m_maxScroll = 0;
    int m_scroll = 0;
    int m_lastY = 0;
    int m_pressScroll = 0;
};

// Runs the window modally over the parent: 0 cancelled, 1 confirmed, 2 the user chose to update.
int showSettingsWindow(HWND parent);

// The data folder's deletion of the reset: only below an absolute document folder.
bool deleteDataFolder();
