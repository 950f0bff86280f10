// The handset's file system below one folder of the host, the handset root.
//
// Handset paths ("\Windows\MsgBox.exe", "\Application Data\Kivo\Kivo Maps\map/data\history.db") take "\"
// and "/" alike as separators and map below the root. Every file call of the layer goes through that
// mapping, SQLite's opens included (through platform::nativePath). Unlike the handset's, names are
// case-sensitive (they are the host's), except in FindFirstFileW patterns.
#pragma once

#include <cstdio>
#include <string>

#include "platform/types.h"

// ---- attributes and whole files -----------------------------------------------------------------------
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFF
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
// The handset's mark of a storage card's folder ("\Storage Card" in a listing of the root).
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100

// Errors follow Win32: a missing entry is ERROR_FILE_NOT_FOUND when its folder exists, else
// ERROR_PATH_NOT_FOUND; a full disk ERROR_DISK_FULL; no permission or a read-only medium
// ERROR_ACCESS_DENIED. Files are ARCHIVE, or READONLY when their owner may not write them.
DWORD GetFileAttributesW(LPCWSTR path);
BOOL DeleteFileW(LPCWSTR path); // folders and read-only files are refused (ERROR_ACCESS_DENIED)
// With failIfExists the destination is created exclusively (ERROR_FILE_EXISTS when it is there). A copy
// onto its own source is refused; a copy that fails part way leaves no destination behind.
BOOL CopyFileW(LPCWSTR source, LPCWSTR destination, BOOL failIfExists);
// Never replaces (ERROR_ALREADY_EXISTS). A file moves to another volume too (copied, made durable, then
// its source removed); a folder does not (ERROR_NOT_SAME_DEVICE).
BOOL MoveFileW(LPCWSTR source, LPCWSTR destination);
// One level: ERROR_ALREADY_EXISTS when it exists, ERROR_PATH_NOT_FOUND when the parent is missing.
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);
BOOL RemoveDirectoryW(LPCWSTR path); // ERROR_DIR_NOT_EMPTY, or ERROR_DIRECTORY for a file

// ---- free space ---------------------------------------------------------------------------------------
typedef union _ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    };
    ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;
// The volume that holds the folder (the handset root's when null): bytes free to the caller, its size,
// and all free bytes. Any of the three may be null.
BOOL GetDiskFreeSpaceExW(LPCWSTR directory, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER totalBytes,
                         PULARGE_INTEGER totalFree);

// ---- handle-based files -------------------------------------------------------------------------------
#define GENERIC_READ 0x80000000
#define GENERIC_WRITE 0x40000000
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_FILE_SIZE 0xFFFFFFFF
#define INVALID_SET_FILE_POINTER 0xFFFFFFFF

// INVALID_HANDLE_VALUE on failure (CREATE_NEW on an existing file: ERROR_FILE_EXISTS); CREATE_ALWAYS and
// OPEN_ALWAYS leave ERROR_ALREADY_EXISTS when the file was there. Sharing modes are not enforced. The
// handle is closed with CloseHandle.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                   DWORD creation, DWORD flags, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPVOID overlapped); // 0 read at the end
// A short write (a full disk) fails, with *written telling how much went out.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPVOID overlapped);
DWORD GetFileSize(HANDLE file, LPDWORD high);
DWORD SetFilePointer(HANDLE file, LONG distance, LPLONG high, DWORD method);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
BOOL GetFileTime(HANDLE file, LPFILETIME created, LPFILETIME accessed,
                 LPFILETIME written); // created = written

// ---- folder listing -----------------------------------------------------------------------------------
typedef struct _WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwOID;
    WCHAR cFileName[MAX_PATH];
} WIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;
// "*" and "?" in the last component, matched without regard to case ("*.*" is every entry). Like the
// handset, "." and ".." are not listed. The entries are those at FindFirstFileW, in name order; the end
// is ERROR_NO_MORE_FILES; no match ERROR_FILE_NOT_FOUND, no folder ERROR_PATH_NOT_FOUND.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE find);

// ---- the runtime library's stream files, on handset paths ---------------------------------------------
FILE* _wfopen(const wchar_t* path,
              const wchar_t* mode); // modes r, w, a with + b t; null and errno on failure

// ---- special folders ----------------------------------------------------------------------------------
#define CSIDL_PERSONAL 0x0005
#define CSIDL_APPDATA 0x001a
#define CSIDL_WINDOWS 0x0024
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_MYPICTURES 0x0027
// Fills path (MAX_PATH characters) with the folder's handset path ("\Application Data", "\Program Files",
// "\Windows", "\My Documents\My Pictures", "\My Documents"), creating it when asked. The handset always
// has these folders, so the path is answered even when create is FALSE and it is missing; the owner
// window may be null. An unknown folder id answers FALSE.
BOOL SHGetSpecialFolderPath(HWND owner, LPWSTR path, int folder, BOOL create);

namespace platform {

// The handset root: $KIVO_HANDSET_ROOT, else $XDG_DATA_HOME/kivo-handset, else ~/.local/share/kivo-handset.
// Tests set their own; an empty folder goes back to the default. The root folder is created on first use.
std::string handsetRoot();
void setHandsetRoot(const std::string& nativeFolder);

// Host path of a handset path: separators unified, mapped below the root. Relative paths are taken from
// the root too (the handset has no current folder). "." and ".." components are resolved, never above
// the root. A path ends at its first NUL.
std::string nativePath(const wchar_t* handsetPath);
std::string nativePath(const std::wstring& handsetPath);
// Handset path ("\..." with backslashes) of a host path below the root; empty when it lies outside.
std::wstring handsetPath(const std::string& nativePath);

// For paths built from outside input (a downloaded description, a service answer, a user's text):
// joins a relative name below a handset folder and refuses (false, out untouched, ERROR_INVALID_NAME)
// names that are empty, absolute, carry a drive or root (any ':'), hold a NUL, or name "..".
bool joinOutsidePath(const std::wstring& folder, const std::wstring& name, std::wstring& out);

// Storage card: present when the folder "\Storage Card" exists below the root.
bool storageCardPresent();

} // namespace platform
