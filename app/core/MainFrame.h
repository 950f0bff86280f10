// The main frame's window (class "KIVO_MAP_MAIN") as far as the application object needs it: the frame
// step on timer 1010 (its own timer while active, and the application's pacer), closing the program on
// WM_CLOSE, and WM_QUIT when its window is gone. The map, the toolbar and the commands come with the
// main frame itself; until then the frame shows a plain background under the shell's soft-key bar.
#pragma once

#include "platform/classlib.h"

class MainFrame : public CWindowImpl<MainFrame> {
public:
    DECLARE_WND_CLASS_EX(L"KIVO_MAP_MAIN", 0, COLOR_WINDOW)

    MainFrame() = default;
    ~MainFrame() override;

    BEGIN_MSG_MAP(MainFrame)
        MESSAGE_HANDLER(WM_CREATE, onCreate)
        MESSAGE_HANDLER(WM_TIMER, onTimer)
        MESSAGE_HANDLER(WM_ACTIVATE, onActivate)
        MESSAGE_HANDLER(WM_CLOSE, onClose)
        MESSAGE_HANDLER(WM_DESTROY, onDestroy)
        MESSAGE_HANDLER(WM_PAINT, onPaint)
        MESSAGE_HANDLER(WM_ERASEBKGND, onEraseBackground)
    END_MSG_MAP()

    int frameSteps() const { return m_frameSteps; }

private:
    LRESULT onCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onActivate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onClose(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }

    int m_frameSteps = 0;
};
