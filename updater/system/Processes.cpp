// Process helpers over the platform's snapshot and process handles.
#include "updater/system/Processes.h"

#include "platform/kernel.h"
#include "platform/text.h"
#include "platform/toolhelp.h"
#include "updater/system/Text.h"
#include "updater/system/Trace.h"

namespace updater {
namespace {

constexpr DWORD kEndWaitMs = 2000;

} // namespace

HANDLE openProcessById(DWORD pid) {
    // The caller owns the returned handle and must close it. The error code is read straight away,
    // before another platform call can replace it.
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
    if (!process) {
        tracef(L"%s\n", systemErrorText(GetLastError()).c_str());
    }
    return process;
}

bool terminateProcessById(DWORD pid) {
    HANDLE process = openProcessById(pid);
    if (!process) {
        return false;
    }
    const bool ended = TerminateProcess(process, 0) != FALSE;
    CloseHandle(process);
    return ended;
}

bool endProcessById(DWORD pid) {
    HANDLE process = openProcessById(pid);
    // A process may end by itself between the listing of its id and this call. Opening it then
    // fails, and that has to count as success for terminateProcessesByName.
    if (!process) {
        return true;
    }
    bool result = true;
    DWORD code = 0;
    if (GetExitCodeProcess(process, &code) && code == STILL_ACTIVE) {
        WaitForSingleObject(process, kEndWaitMs);
        // The wait's own result is ignored. Asking for the exit code again decides whether the
        // process ended within the 2000 ms or has to be terminated.
        if (GetExitCodeProcess(process, &code) && code == STILL_ACTIVE) {
            result = TerminateProcess(process, 0) != FALSE;
        }
    }
    CloseHandle(process);
    return result;
}

bool findProcessByName(const std::wstring& name, std::vector<DWORD>& ids) {
    if (name.empty()) {
        return false;
    }
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS | TH32CS_SNAPNOHEAPS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        tracef(L"%s\n", systemErrorText(GetLastError()).c_str());
        return false;
    }
    const DWORD self = GetCurrentProcessId();
    PROCESSENTRY32W entry{};
    // The size must be set before Process32FirstW, which fails without it and would leave the list
    // empty.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        tracef(L"cntUsage=%d, th32ProcessID =%d, th32ModuleID =%d, szExeFile = %s\n", int(entry.cntUsage),
               int(entry.th32ProcessID), int(entry.th32ModuleID), entry.szExeFile);
        if (entry.th32ProcessID != self && _wcsicmp(entry.szExeFile, name.c_str()) == 0) {
            // Ids are added to what the caller's vector already holds; it is not cleared here. No
            // match still returns true with nothing added, which terminateProcessesByName turns
            // into success.
            ids.push_back(entry.th32ProcessID);
        }
    }
    CloseToolhelp32Snapshot(snapshot);
    return true;
}

bool terminateProcessesByName(const std::wstring& name) {
    std::vector<DWORD> ids;
    if (!findProcessByName(name, ids)) {
        return false;
    }
    bool all = true;
    for (DWORD id : ids) {
        // The call stands left of && so that it runs even after an earlier failure: with three ids
        // and the first one failing, the other two are still ended and the result is false. The
        // waits follow one another, so three processes that do not end can take about 6 seconds.
        all = endProcessById(id) && all;
    }
    return all;
}

bool terminateProcesses(const std::vector<DWORD>& ids) {
    if (ids.empty()) {
        return false;
    }
    bool all = true;
    for (DWORD id : ids) {
        // Same order as in terminateProcessesByName, so one failure does not spare the remaining
        // ids. Here a process that cannot be opened counts as a failure.
        all = terminateProcessById(id) && all;
    }
    return all;
}

} // namespace updater
