/*
 * Reference counting and progress forwarding for a download's callback: it starts with its
 * creator's reference, QueryInterface and AddRef add more, and the last Release deletes it.
 */
#include "updater/core/DownloadStatusCallback.h"

HRESULT DownloadStatusCallback::QueryInterface(REFIID iid, void** object) {
    if (!object) {
        return E_INVALIDARG;
    }
    if (iid == IID_IUnknown || iid == IID_IBindStatusCallback) {
        *object = static_cast<IBindStatusCallback*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG DownloadStatusCallback::Release() {
    // Copied out first: after the delete, _count can no longer be read.
    ULONG count = --_count;
    if (count == 0) {
        delete this;
    }
    return count;
}

HRESULT DownloadStatusCallback::OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode,
                                           LPCWSTR statusText) {
    return _listener ? _listener->onProgress(progress, progressMax, statusCode, statusText) : S_OK;
}
