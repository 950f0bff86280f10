/*
 * Starts programs through the shell and puts the updater's questions to the user.
 * CloseConflictingPrograms passes runHandsetMessageBox on as a callback, so the shared closing
 * code asks with the updater's own button labels.
 */
#include "updater/system/Programs.h"

#include "platform/kernel.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "platform/win.h"
#include "toolkit/HandsetPrograms.h"

namespace updater {

bool launchProgram(const std::wstring& path, const std::wstring& parameters, bool wait) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // Without this flag the shell returns no process handle, and there would be nothing to wait
    // for.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = GetForegroundWindow();
    info.lpVerb = L"open";
    info.lpFile = path.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOW;
    if (!ShellExecuteExW(&info)) {
        return false;
    }
    // A successful start can still come without a handle, for example when no new process was
    // created. The function then returns true at once, even with wait set.
    if (info.hProcess) {
        if (wait) {
            WaitForSingleObject(info.hProcess, INFINITE);
        }
        CloseHandle(info.hProcess); // nobody else holds it
    }
    return true;
}

int runHandsetMessageBox(const wchar_t* title, const wchar_t* text) {
    wchar_t first[10] = {};
    wchar_t second[10] = {};
    // Each label holds at most 9 characters and the terminator; longer texts are cut. If a text
    // cannot be loaded, the zeroed buffer gives an empty label.
    LoadStringW(GetModuleHandleW(nullptr), 103, first, 10);
    LoadStringW(GetModuleHandleW(nullptr), 9, second, 10);
    return askHandsetMessageBox(title, text, first, second);
}

bool CloseConflictingPrograms() {
    return closeKnownConflictingPrograms(L"Kivo 지도", runHandsetMessageBox);
}

} // namespace updater
