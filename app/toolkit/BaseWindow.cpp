// The own window base: the base message map, the shared dialog procedure, the modal run and its loop.
#include "toolkit/BaseWindow.h"

#include <cwctype>

#include "toolkit/ToolkitHost.h"

BaseWindow::BaseWindow(WORD templateId) : m_templateId(templateId) {}

BOOL BaseWindow::processWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                      DWORD dwMsgMapID) {
    return BaseWindow::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
}

LRESULT BaseWindow::onBasePaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    onPaint(dc);
    EndPaint(m_hWnd, &ps);
    return 0;
}

LRESULT BaseWindow::onBaseActivate(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    const WORD state = LOWORD(wParam);
    if (state == WA_INACTIVE || state == WA_ACTIVE || state == WA_CLICKACTIVE) {
        m_active = state != WA_INACTIVE;
    }
    onActivate(wParam, lParam);
    return 0;
}

INT_PTR BaseWindow::dialogProc(CDialogImplBase* self, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    auto* window = static_cast<BaseWindow*>(self);
    if (uMsg == WM_SIZE && wParam == SIZE_MINIMIZED && window->m_minimizeClosesProgram) {
        // The message map never sees it: a minimised own window closes the whole program.
        if (HWND frame = toolkitHost()->mainFrameWindow()) {
            ::PostMessageW(frame, WM_CLOSE, (WPARAM)window->m_hWnd, kMinimizeCloseMarker);
        }
        return 1;
    }
    if (uMsg == WM_FINALMESSAGE && window->m_pCurrentMsg && window->m_autoDelete) {
        window->m_autoDelete = 2; // gone inside one of its own messages: deleted when the outermost returns
    }
    // The class library's procedure runs the map, stores results in DWL_MSGRESULT (or answers directly),
    // marks the window destroyed on the final message and calls OnFinalMessage once no message of the
    // window is being processed any more.
    return CDialogImplBase::DialogProc(self, uMsg, wParam, lParam);
}

void BaseWindow::OnFinalMessage(HWND hWnd) {
    onFinalMessage(hWnd);
    if (m_autoDelete) {
        delete this;
    }
}

HWND BaseWindow::create(HWND parent, LPARAM param) {
    return createFromTemplate(m_templateId, parent, param);
}

int BaseWindow::doModal(HWND parent) {
    m_isModal = 1;
    m_autoDelete = 0;
    if (parent) {
        ::EnableWindow(parent, FALSE);
    }
    create(parent, 0);
    ::ShowWindow(m_hWnd, SW_SHOW);
    ::UpdateWindow(m_hWnd);
    runModalLoop();
    if (parent) {
        ::EnableWindow(parent, TRUE);
    }
    m_isModal = 0;
    ::DestroyWindow(m_hWnd);
    return m_modalResult;
}

int BaseWindow::runModalLoop() {
    ToolkitHost* host = toolkitHost();
    bool invisible = !(GetWindowLongW(m_hWnd, GWL_STYLE) & WS_VISIBLE);
    m_modalLoopRunning = 1;
    for (;;) {
        // Only a message that is really waiting is offered as a dialog key; a stale record is not.
        MSG next;
        if (PeekMessageW(&next, nullptr, 0, 0, PM_NOREMOVE) && preTranslateDialogKey(&next)) {
            MSG taken;
            GetMessageW(&taken, nullptr, 0, 0);
            if (!m_modalLoopRunning) {
                break;
            }
            continue;
        }
        if (!host->pumpMessage()) {
            PostQuitMessage(0);
            m_modalLoopRunning = 0;
            return -1;
        }
        UINT pumped = host->messageRecord().message;
        if (invisible && (pumped == WM_SYSTIMER || pumped == WM_SYSKEYDOWN)) {
            ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
            ::UpdateWindow(m_hWnd);
            invisible = false;
        }
        if (!m_modalLoopRunning) {
            break;
        }
        host->tick();
    }
    m_modalLoopRunning = 0;
    return 0;
}

int BaseWindow::endModal(int result) {
    if (m_isModal) {
        m_modalResult = result;
        if (m_modalLoopRunning) {
            m_modalLoopRunning = 0;
            ::PostMessageW(m_hWnd, WM_NULL, 0, 0); // wakes the loop, which then sees the flag
        }
    } else {
        ::DestroyWindow(m_hWnd); // may delete this object
    }
    return result;
}

int preTranslateDialogKey(const MSG* msg) {
    if (!msg || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) {
        return 0;
    }
    if (msg->wParam != VK_RETURN && msg->wParam != VK_ESCAPE) {
        return 0;
    }
    HWND foreground = GetForegroundWindow();
    wchar_t cls[256] = L"";
    GetClassNameW(foreground, cls, 256);
    const wchar_t* dialog = L"#32770";
    for (int i = 0;; ++i) {
        if (std::towlower(cls[i]) != (wint_t)dialog[i]) {
            return 0;
        }
        if (!cls[i]) {
            break;
        }
    }
    MSG copy = *msg;
    return IsDialogMessageW(foreground, &copy);
}
