// The handset's process functions: process snapshots (toolhelp), opening, waiting for and ending a process.
//
// On the handset every process is visible; here only our own programs on this handset are: processes of
// the same user whose executable lies below the handset root (seen by its handset file name, "Kivo
// Maps.exe"), or that run one of our built programs by its host name (kivo-maps, kivo-maps-updater,
// orbisto, which the program map turns into their handset names) on the same handset root. Nothing else is
// listed, opened or ended, so no outside input that names a program can reach a process of the desktop or
// of another handset.
#pragma once

#include <string>

#include "platform/types.h"

// ---- snapshots ----------------------------------------------------------------------------------------
#define TH32CS_SNAPHEAPLIST 0x00000001
#define TH32CS_SNAPPROCESS 0x00000002
#define TH32CS_SNAPTHREAD 0x00000004
#define TH32CS_SNAPMODULE 0x00000008
#define TH32CS_SNAPNOHEAPS 0x40000000
#define ERROR_BAD_LENGTH 24L

typedef struct tagPROCESSENTRY32W {
    DWORD dwSize; // set by the caller to sizeof(PROCESSENTRY32W)
    DWORD cntUsage;
    DWORD th32ProcessID;
    DWORD th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    WCHAR szExeFile[MAX_PATH]; // the handset file name of the executable, without a folder
    DWORD th32MemoryBase;
    DWORD th32AccessKey;
} PROCESSENTRY32W, *LPPROCESSENTRY32W;
typedef PROCESSENTRY32W PROCESSENTRY32;
typedef LPPROCESSENTRY32W LPPROCESSENTRY32;

// Only TH32CS_SNAPPROCESS is served (other kinds answer an empty list); the process id is ignored, as on
// the handset. The entries are taken at the call, in process-id order. INVALID_HANDLE_VALUE on failure.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
// A dwSize other than sizeof(PROCESSENTRY32W) fails with ERROR_BAD_LENGTH; the end ERROR_NO_MORE_FILES.
BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL CloseToolhelp32Snapshot(HANDLE snapshot); // the same as CloseHandle
#define Process32First Process32FirstW
#define Process32Next Process32NextW

// ---- processes ----------------------------------------------------------------------------------------
#define PROCESS_TERMINATE 0x0001
#define PROCESS_QUERY_INFORMATION 0x0400
#define SYNCHRONIZE 0x00100000
#define PROCESS_ALL_ACCESS 0x001F0FFF

// A handle to one of our programs (the access rights are not checked, as on the handset): null with
// ERROR_INVALID_PARAMETER when no such process runs, ERROR_ACCESS_DENIED when it is not one of ours.
// WaitForSingleObject on it is signalled when the process has ended. Closed with CloseHandle.
HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
// Ends the process at once (SIGKILL). FALSE when it has ended already (ERROR_ACCESS_DENIED).
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// STILL_ACTIVE while it runs; afterwards the code given to TerminateProcess, or 0 when the process ended
// on its own (a process that is not our child leaves no status to read).
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

namespace platform {

// The handset file name under which a host executable is seen ("Kivo Maps.exe"), or empty when it is not
// one of our programs.
std::wstring handsetProgramName(const std::string& nativeExecutable);

} // namespace platform
