// The hand-over to a new copy of the updater: the old copy downloads, verifies and starts it; the new
// copy ends the old one and takes its place.
#include <sys/stat.h>

#include <cstdio>
#include <cwctype>

#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/win.h"
#include "updater/core/AutoUpdaterCore.h"
#include "updater/system/Processes.h"
#include "updater/system/Text.h"
#include "updater/system/Trace.h"

namespace {

std::wstring ownPath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// Only a plain positive decimal id of another process; anything else names no process.
bool oldProcessId(const std::wstring& text, DWORD& pid) {
    if (text.empty() || text.size() > 9) {
        return false;
    }
    DWORD value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            return false;
        }
        value = value * 10 + DWORD(c - L'0');
    }
    if (value == 0 || value == GetCurrentProcessId()) {
        return false;
    }
    pid = value;
    return true;
}

} // namespace

int AutoUpdaterCore::selfUpdate(HWND window, std::wstring& newPath, bool closeWindow) {
    UpdateItem* self = nullptr;
    if (hasUpdateItems()) {
        for (UpdateItem* item : _reader->result()->items) {
            if (item->typeCode() == UpdateItem::kTypeUpdater) {
                self = item;
                break;
            }
        }
    }
    if (!self || self->state == UpdateItem::kCurrent) {
        return AUTOUPDATE_SUCCESS;
    }
    int outcome = AUTOUPDATE_SUCCESS;
    const std::wstring name = updater::urlFileName(self->fileUrl);
    const std::wstring path = updater::ownFolder() + L"\\" + name;
    // The new copy must not be written over the running one, and must not carry the name whose
    // processes it ends when it starts.
    if (path == ownPath() || name == updater::fileNameOf(ownPath())) {
        outcome = AUTOUPDATE_ERROR_DOWNLOADITEM;
    } else if (self->setDownloadPath(path), downloadItem(self->fileUrl, path) < 0) {
        outcome = AUTOUPDATE_ERROR_DOWNLOADITEM;
    } else if (!verifyItem(*self)) {
        outcome = AUTOUPDATE_ERROR_INVALIDITEM;
    } else {
        ::chmod(platform::nativePath(path).c_str(), 0755); // a program, verified: it may run
        wchar_t parameters[16];
        std::swprintf(parameters, 16, L"%lu", static_cast<unsigned long>(GetCurrentProcessId()));
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = L"open";
        info.lpFile = path.c_str();
        info.lpParameters = parameters;
        info.nShow = SW_SHOW;
        if (!ShellExecuteExW(&info)) {
            outcome = AUTOUPDATE_ERROR_EXECUTEFILE;
        } else {
            if (info.hProcess) {
                CloseHandle(info.hProcess);
            }
            newPath = path;
            if (closeWindow && window) {
                DestroyWindow(window);
            }
            return AUTOUPDATE_SUCCESS;
        }
    }
    return _cancelled ? AUTOUPDATE_CANCELLED : outcome;
}

void AutoUpdaterCore::relocateSelf(const std::wstring& fileName, const std::wstring& commandLine) {
    if (commandLine.empty()) {
        return;
    }
    const std::wstring target = updater::ownFolder() + L"\\" + fileName;
    const std::wstring own = ownPath();
    DWORD pid = 0;
    if (updater::terminateProcessesByName(fileName) && oldProcessId(commandLine, pid)) {
        updater::endProcessById(pid);
    }
    if (own == target) {
        return;
    }
    // One rename over the old file: there is never a moment without an updater at its place.
    if (std::rename(platform::nativePath(own).c_str(), platform::nativePath(target).c_str()) != 0) {
        updater::tracef(L"relocateSelf : cannot move to %s\n", target.c_str());
    }
}
