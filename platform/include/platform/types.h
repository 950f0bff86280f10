// Basic types and handle types of the handset platform, as the program's code expects them.
// Sizes follow the handset (32-bit DWORD and LONG), not the host's long.
#pragma once

#include <cstddef>
#include <cstdint>

// Gives the other platform headers one vocabulary of scalars, handles, small records and result
// codes, with macros that pack and unpack them. Scalars that travel as data have a fixed width,
// while message parameters and the _PTR types grow with the host's pointers. The macros work
// through those pointer-sized types, so they take handles and message parameters as well as plain
// integers.
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
// An int rather than a bool, so it can carry more than two values: GetMessageW answers -1 on a
// dead filter window. Test against zero, not against TRUE.
typedef int BOOL;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef char CHAR;
// As wide as the host's wchar_t, often 4 bytes, so UTF-16 data can't simply be copied into a WCHAR
// buffer.
typedef wchar_t WCHAR;
typedef wchar_t TCHAR;
typedef void VOID;
typedef float FLOAT;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef DWORD COLORREF;
typedef LONG HRESULT;

typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef wchar_t* LPWSTR;
typedef const wchar_t* LPCWSTR;
typedef wchar_t* LPTSTR;
typedef const wchar_t* LPCTSTR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define MAX_PATH 260

// Opaque handle types: distinct pointer types so that a window can't be passed where a DC is wanted.
#define KIVO_DECLARE_HANDLE(name)                                                                            \
    struct name##__;                                                                                         \
    typedef struct name##__* name
// Being void*, this accepts every typed handle below without a cast; the type check is lost on the
// way in.
typedef void* HANDLE;
typedef HANDLE* LPHANDLE;
KIVO_DECLARE_HANDLE(HWND);
KIVO_DECLARE_HANDLE(HDC);
KIVO_DECLARE_HANDLE(HINSTANCE);
KIVO_DECLARE_HANDLE(HMENU);
KIVO_DECLARE_HANDLE(HICON);
KIVO_DECLARE_HANDLE(HKEY);
KIVO_DECLARE_HANDLE(HRSRC);
typedef void* HGDIOBJ;
KIVO_DECLARE_HANDLE(HBITMAP);
KIVO_DECLARE_HANDLE(HBRUSH);
KIVO_DECLARE_HANDLE(HPEN);
KIVO_DECLARE_HANDLE(HFONT);
KIVO_DECLARE_HANDLE(HRGN);
KIVO_DECLARE_HANDLE(HCURSOR);
typedef HINSTANCE HMODULE;
typedef HANDLE HGLOBAL;

// All bits set, not null, so a null test misses this failure value.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

#define MAKEWORD(a, b) ((WORD)(((BYTE)((DWORD_PTR)(a)&0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b)&0xff))) << 8))
// The high half is widened to DWORD before the shift, so 0x8000 and above don't overflow an int.
// MAKELONG(0x5678, 0x1234) gives 0x12345678.
#define MAKELONG(a, b)                                                                                       \
    ((LONG)(((WORD)((DWORD_PTR)(a)&0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b)&0xffff))) << 16))
// The result is unsigned: a packed -5 comes back as 65531 until it is cast to short.
#define LOWORD(l) ((WORD)((DWORD_PTR)(l)&0xffff))
#define HIWORD(l) ((WORD)((DWORD_PTR)(l) >> 16))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w)&0xff))
#define HIBYTE(w) ((BYTE)((DWORD_PTR)(w) >> 8))

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *LPSIZE;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// Aligned for DWORD only, so join the halves by shifting rather than through a ULONGLONG pointer.
typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *LPFILETIME;

typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *LPSYSTEMTIME;

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_FAIL ((HRESULT)0x80004005)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define E_ACCESSDENIED ((HRESULT)0x80070005)
// Tests only the sign, so S_FALSE counts as success.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

// Red sits in the lowest byte: RGB(0x11, 0x22, 0x33) is 0x00332211. Each channel is cut to 8 bits,
// so 256 becomes 0.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))
