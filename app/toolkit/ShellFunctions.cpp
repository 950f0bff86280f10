// The shell functions of the screens, over the shell's menu bars, dialogs, input panel and launcher.
#include "toolkit/ShellFunctions.h"

#include "foundation/core/BasicString.h"
#include "platform/kernel.h"
#include "platform/resources.h"
#include "platform/shell.h"

HWND createMenuBar(HWND window, UINT menuBarResourceId) {
    return createMenuBarEx(window, menuBarResourceId, 1);
}

HWND createMenuBarEx(HWND window, UINT menuBarResourceId, int showSipButton) {
    SHMENUBARINFO info{};
    info.cbSize = sizeof info;
    info.hwndParent = window;
    // The input panel button is shown unless the flag asks to hide it, so 0 is the visible case.
    info.dwFlags = showSipButton ? 0 : SHCMBF_HIDESIPBUTTON;
    info.nToolBarId = menuBarResourceId;
    info.hInstRes = GetModuleHandleW(nullptr);
    return SHCreateMenuBar(&info) ? info.hwndMB : nullptr;
}

HWND createSoftKeyBar(HWND window, const wchar_t* leftText, const wchar_t* rightText, int showSipButton) {
    HWND bar = createMenuBarEx(window, kSoftKeyMenuBar, showSipButton);
    if (bar) {
        setSoftKeyTexts(bar, leftText, rightText);
    }
    return bar;
}

// Text and state are set together for each key: a left text with a null right one leaves the right
// key blank and disabled. A button the bar lacks is passed over, and the result is still 0.
int setSoftKeyTexts(HWND menuBar, const wchar_t* leftText, const wchar_t* rightText) {
    const wchar_t* texts[2] = {leftText ? leftText : L"", rightText ? rightText : L""};
    const int commands[2] = {kSoftKeyLeft, kSoftKeyRight};
    for (int i = 0; i < 2; ++i) {
        setToolbarButtonText(menuBar, commands[i], texts[i]);
        setToolbarButtonEnabled(menuBar, commands[i], texts[i][0] != 0);
    }
    return 0;
}

// The bar is looked up from its window, so callers need not keep its handle.
int setSoftKeysOfWindow(HWND window, const wchar_t* leftText, const wchar_t* rightText) {
    HWND bar = SHFindMenuBar(window);
    return bar ? setSoftKeyTexts(bar, leftText, rightText) : -1;
}

int setMenuBarItemText(HWND window, int commandId, const wchar_t* text) {
    HWND bar = SHFindMenuBar(window);
    if (!bar) {
        return -1;
    }
    const wchar_t* t = text ? text : L"";
    // The enabled state follows the text, so a key that should show a text but stay disabled needs
    // enableMenuBarItem after this call.
    setToolbarButtonText(bar, commandId, t);
    setToolbarButtonEnabled(bar, commandId, t[0] != 0);
    return 0;
}

int enableMenuBarItem(HWND window, int commandId, int enable) {
    HWND bar = SHFindMenuBar(window);
    return bar ? setToolbarButtonEnabled(bar, commandId, enable) : -1;
}

int setToolbarButtonEnabled(HWND toolbar, int commandId, int enable) {
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_STATE;
    if (SendMessageW(toolbar, TB_GETBUTTONINFOW, (WPARAM)commandId, (LPARAM)&info) == -1) {
        return -2;
    }
    // The state is read first so that its other bits survive. TBSTATE_ENABLED is 4: disabling a
    // button whose state is 12, enabled and hidden, leaves 8, still hidden.
    info.fsState = enable ? (info.fsState | TBSTATE_ENABLED) : (info.fsState & ~TBSTATE_ENABLED);
    SendMessageW(toolbar, TB_SETBUTTONINFOW, (WPARAM)commandId, (LPARAM)&info);
    return 0;
}

LRESULT setToolbarButtonText(HWND toolbar, int commandId, const wchar_t* text) {
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT;
    // The structure also serves for reading texts, hence its non-const pointer; setting only reads
    // from it.
    info.pszText = const_cast<LPWSTR>(text);
    return SendMessageW(toolbar, TB_SETBUTTONINFOW, (WPARAM)commandId, (LPARAM)&info);
}

void initDialogFullScreen(HWND dialog, DWORD flags) {
    SHINITDLGINFO info{SHIDIM_FLAGS, dialog, flags};
    SHInitDialog(&info);
}

void setSipInfo(DWORD flags) {
    SIPINFO info{};
    info.cbSize = sizeof info;
    info.fdwFlags = flags;
    SHSipInfo(SPI_SETSIPINFO, 0, &info, 0);
}

// One argument may be null, but not both. No process handle is requested, so the caller has
// nothing to close and cannot wait for the program.
int shellOpen(const wchar_t* file, const wchar_t* parameters) {
    if (!file && !parameters) {
        return 0;
    }
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = GetForegroundWindow();
    info.lpVerb = L"open";
    info.lpFile = file;
    info.lpParameters = parameters;
    info.nShow = SW_SHOW;
    return ShellExecuteExW(&info);
}

bool deletePath(HWND window, const wchar_t* path) {
    if (!path || !*path) {
        return false;
    }
    // The shell takes a list ended by a second terminator; built to the path's length, never cut.
    std::wstring list(path);
    // This is the first terminator and c_str supplies the second. Without the pair the shell would
    // read on past the path for more names to delete.
    list.push_back(L'\0');
    SHFILEOPSTRUCTW op{};
    op.hwnd = window;
    op.wFunc = FO_DELETE;
    op.pFrom = list.c_str();
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;
    return SHFileOperationW(&op) == 0;
}

const wchar_t* loadString(UINT stringId) {
    // Starts empty, so an id that fails to load gives an empty text.
    wchar_t buffer[260] = L"";
    LoadStringW(GetModuleHandleW(nullptr), stringId, buffer, 260);
    // The local buffer ends with this call, so the returned pointer is into the pooled string
    // instead; a caller that keeps the text longer must copy it.
    BasicString* text = BasicString::create(buffer);
    const wchar_t* chars = text ? text->c_str() : nullptr;
    return chars ? chars : L"";
}

std::wstring getModuleFolder() {
    wchar_t path[260] = L"";
    GetModuleFileNameW(nullptr, path, 260);
    std::wstring full(path);
    size_t cut = full.rfind(L'\\');
    // "\Apps\Map\map.exe" gives "\Apps\Map". A program directly in the root, "\map.exe", gives an
    // empty string, and so does a path without a backslash.
    return cut == std::wstring::npos ? std::wstring() : full.substr(0, cut);
}
