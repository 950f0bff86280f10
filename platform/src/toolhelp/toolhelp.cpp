// Process snapshots: the processes of our own programs at the moment of the call, walked by index.
#include <cwchar>

#include "platform/fs.h"
#include "platform/kernel.h"
#include "platform/toolhelp.h"
#include "processes.h"

namespace {

class SnapshotObject : public platform::KernelObject {
public:
    std::vector<platform::toolhelp::OurProcess> processes;
    size_t next = 0;
};

BOOL fillEntry(HANDLE snapshot, LPPROCESSENTRY32W entry, bool first) {
    auto object = platform::handleAs<SnapshotObject>(snapshot);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!entry || entry->dwSize != sizeof(PROCESSENTRY32W)) {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    if (first) {
        object->next = 0;
    }
    if (object->next >= object->processes.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    const platform::toolhelp::OurProcess& p = object->processes[object->next++];
    const DWORD size = entry->dwSize;
    *entry = PROCESSENTRY32W{};
    entry->dwSize = size;
    entry->cntUsage = 1;
    entry->th32ProcessID = DWORD(p.pid);
    entry->th32ModuleID = DWORD(p.pid);
    entry->cntThreads = p.threads;
    entry->th32ParentProcessID = p.parentPid;
    entry->pcPriClassBase = THREAD_PRIORITY_NORMAL;
    std::wcsncpy(entry->szExeFile, p.exeName.c_str(), MAX_PATH - 1);
    entry->szExeFile[MAX_PATH - 1] = L'\0';
    return TRUE;
}

} // namespace

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
    auto object = std::make_shared<SnapshotObject>();
    if (flags & TH32CS_SNAPPROCESS) {
        object->processes = platform::toolhelp::ourProcesses();
    }
    HANDLE handle = platform::registerHandle(object);
    if (!handle) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry) {
    return fillEntry(snapshot, entry, true);
}

BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry) {
    return fillEntry(snapshot, entry, false);
}

BOOL CloseToolhelp32Snapshot(HANDLE snapshot) {
    return CloseHandle(snapshot);
}
