// The base of every dialog-style window of the map program: built from a dialog template, with a default
// message map (paint, activation, setting changes), a modal run whose loop keeps the map drawing, the
// self-deletion of modeless windows after their last message, and the rule that minimising any of them
// closes the program.
//
// Modal use: a local object, doModal (parent) to run, endModal (result) from a handler to end.
// Modeless use: new object, m_autoDelete = 0, create (parent, 0), m_autoDelete = 1, ShowWindow; from
// then on whoever destroys the window ends the object, after the outermost message of the window has
// returned.
#pragma once

#include <cstdint>

#include "platform/classlib.h"

// The lParam of the WM_CLOSE that a minimised own window posts to the main frame.
constexpr LPARAM kMinimizeCloseMarker = (LPARAM)0x87654321;

class BaseWindow : public CDialogImplBase {
public:
    explicit BaseWindow(WORD templateId);
    ~BaseWindow() override = default;

    // The base map: paint, activation and setting changes; WM_SIZE and WM_DESTROY answered 0 and passed
    // on to the default handling. Own windows end their maps with CHAIN_MSG_MAP(BaseWindow).
    BEGIN_MSG_MAP(BaseWindow)
    MESSAGE_HANDLER(WM_INITDIALOG, onBaseInitDialog)
    MESSAGE_HANDLER(WM_PAINT, onBasePaint)
    MESSAGE_HANDLER(WM_SIZE, onPassedOn)
    MESSAGE_HANDLER(WM_DESTROY, onPassedOn)
    MESSAGE_HANDLER(WM_ACTIVATE, onBaseActivate)
    MESSAGE_HANDLER(WM_SETTINGCHANGE, onBaseSettingChange)
    END_MSG_MAP()
    DialogProcType GetDialogProc() override { return dialogProc; }

    // Runs once after the window is gone; empty here.
    virtual void onFinalMessage(HWND window) {}
    // Draws the client area into the paint DC; empty here.
    virtual void onPaint(HDC dc) {}
    virtual void onActivate(WPARAM wParam, LPARAM lParam) {}
    virtual void onSettingChange(WPARAM wParam, LPARAM lParam) {}

    // Creates the window from the class's template; the window handle, or null.
    HWND create(HWND parent, LPARAM param);
    int doModal(HWND parent);
    // 0 when ended by endModal, -1 when the program is quitting (WM_QUIT is posted again).
    int runModalLoop();
    int endModal(int result);

    // The base map itself, whatever map the object has.
    BOOL processWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID);
    static INT_PTR dialogProc(CDialogImplBase* self, UINT uMsg, WPARAM wParam, LPARAM lParam);

    WORD templateId() const { return m_templateId; }

    int32_t m_active = 0;
    uint8_t m_autoDelete = 0; // 0 owner deletes, 1 deletes itself when gone, 2 deletion due
    int32_t m_modalLoopRunning = 0;
    int32_t m_modalResult = 0;
    uint8_t m_isModal = 0;
    uint8_t m_minimizeClosesProgram = 1;

private:
    LRESULT onBaseInitDialog(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onBasePaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onPassedOn(UINT, WPARAM, LPARAM, BOOL& handled) {
        handled = FALSE;
        return 0;
    }
    LRESULT onBaseActivate(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT onBaseSettingChange(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
        onSettingChange(wParam, lParam);
        return 0;
    }
    void OnFinalMessage(HWND hWnd) override;

    WORD m_templateId;
};

// Offers Enter and Escape key messages to the foreground window when it is a system dialog ("#32770");
// nonzero when the dialog took the message.
int preTranslateDialogKey(const MSG* msg);
