// The handset's URL download with progress: URLDownloadToFileW and the status callback it reports to.
//
// Rules callers rely on:
// - the call is synchronous and reports on the calling thread: OnStartBinding, OnProgress with
//   BINDSTATUS_CONNECTING, BINDSTATUS_BEGINDOWNLOADDATA, BINDSTATUS_DOWNLOADDATA per piece of body and
//   BINDSTATUS_ENDDOWNLOADDATA (progress and progressMax in bytes; progressMax is 0 while the length is not
//   announced, and the URL is the status text), then OnStopBinding with the result;
// - an OnProgress that answers E_ABORT (or any failure) ends the download with that code;
// - the body is written to a temporary file beside the destination that replaces the destination only once
//   the whole body is in, so no cut file ever carries the final name; an existing file is replaced;
// - a destination that is the executable of a running program is refused, as the handset refuses to
//   write a running module (HRESULT of ERROR_SHARING_VIOLATION);
// - redirects are followed (at most 10); an answer of 400 or above fails (INET_E_RESOURCE_NOT_FOUND for
//   404 and 410, INET_E_DOWNLOAD_FAILURE otherwise), as does a cut body or a failed connection
//   (INET_E_CANNOT_CONNECT when no connection could be made);
// - the caller object and the reserved value are not used.
#pragma once

#include "platform/com.h"
#include "platform/types.h"

#ifndef E_ABORT
#define E_ABORT ((HRESULT)0x80004004)
#endif
#define INET_E_INVALID_URL ((HRESULT)0x800C0002)
#define INET_E_CANNOT_CONNECT ((HRESULT)0x800C0004)
#define INET_E_RESOURCE_NOT_FOUND ((HRESULT)0x800C0005)
#define INET_E_DOWNLOAD_FAILURE ((HRESULT)0x800C0008)
#ifndef HRESULT_FROM_WIN32
#define HRESULT_FROM_WIN32(x)                                                                                \
    ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x)&0x0000FFFF) | 0x80070000)))
#endif

typedef enum tagBINDSTATUS {
    BINDSTATUS_FINDINGRESOURCE = 1,
    BINDSTATUS_CONNECTING = 2,
    BINDSTATUS_REDIRECTING = 3,
    BINDSTATUS_BEGINDOWNLOADDATA = 4,
    BINDSTATUS_DOWNLOADINGDATA = 5,
    BINDSTATUS_ENDDOWNLOADDATA = 6,
} BINDSTATUS;

// Only passed through; the layer never fills them.
struct IBinding;
struct _tagBINDINFO;
typedef struct _tagBINDINFO BINDINFO;
struct tagFORMATETC;
typedef struct tagFORMATETC FORMATETC;
struct tagSTGMEDIUM;
typedef struct tagSTGMEDIUM STGMEDIUM;

extern const IID IID_IBindStatusCallback;

// The interface in its published slot order.
struct IBindStatusCallback : public IUnknown {
    virtual HRESULT OnStartBinding(DWORD reserved, IBinding* binding) = 0;
    virtual HRESULT GetPriority(LONG* priority) = 0;
    virtual HRESULT OnLowResource(DWORD reserved) = 0;
    virtual HRESULT OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText) = 0;
    virtual HRESULT OnStopBinding(HRESULT result, LPCWSTR error) = 0;
    virtual HRESULT GetBindInfo(DWORD* bindFlags, BINDINFO* bindInfo) = 0;
    virtual HRESULT OnDataAvailable(DWORD flags, DWORD size, FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT OnObjectAvailable(REFIID iid, IUnknown* object) = 0;

protected:
    ~IBindStatusCallback() = default;
};
typedef IBindStatusCallback* LPBINDSTATUSCALLBACK;

// S_OK once the file is in place; the callback may be null.
HRESULT URLDownloadToFileW(LPUNKNOWN caller, LPCWSTR url, LPCWSTR fileName, DWORD reserved,
                           LPBINDSTATUSCALLBACK callback);
