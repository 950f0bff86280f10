// The layer a message box stands on: a screen-sized window that never takes activation, erases nothing
// and blends a dark grey over whatever lies under it (constant alpha 150). When the shell's input-panel
// button is shown, the bottom 52 pixels (the menu bar) stay uncovered.
#pragma once

#include "platform/gdi.h"
#include "toolkit/BaseWindow.h"

constexpr WORD kDimmingTemplate = 366;
constexpr COLORREF kDimmingColor = 0x141414;
constexpr BYTE kDimmingAlpha = 150;

class DimmingWindow : public BaseWindow {
public:
    DimmingWindow();
    ~DimmingWindow() override;
    DimmingWindow(const DimmingWindow&) = delete;
    DimmingWindow& operator=(const DimmingWindow&) = delete;

    BEGIN_MSG_MAP(DimmingWindow)
    MESSAGE_HANDLER(WM_ERASEBKGND, onEraseBackground)
    CHAIN_MSG_MAP(BaseWindow)
    END_MSG_MAP()

    // Creates the window over the screen, owned by the foreground window; the handle, or null.
    HWND create();
    // Hides and destroys the window (the object stays, to be deleted by its owner).
    void destroy();
    void onPaint(HDC dc) override;

    HDC m_memoryDC = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previousBitmap = nullptr;
    BLENDFUNCTION m_blend{AC_SRC_OVER, 0, kDimmingAlpha, 0};
    int m_width = 0;
    int m_height = 0;

private:
    // Nothing is erased: the screen under the window is what gets darkened.
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    void releaseBitmap();
};

// Creates and shows a dimming window at once (null when it could not be made).
DimmingWindow* showDimming();
// Hides, destroys and deletes it; null does nothing.
void deleteDimming(DimmingWindow* dimming);
