// The status callback handed to the platform's URL download: its progress reports go to the listener.
#pragma once

#include "platform/urlmon.h"
#include "updater/core/AutoUpdater.h"

class DownloadStatusCallback : public IBindStatusCallback {
public:
    // A count of 1; the listener is not owned and may be null.
    explicit DownloadStatusCallback(DownloadListener* listener) : _listener(listener) {}

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++_count; }
    ULONG Release() override; // deletes the callback at 0

    HRESULT OnStartBinding(DWORD, IBinding*) override { return E_NOTIMPL; }
    HRESULT GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT OnLowResource(DWORD) override { return E_NOTIMPL; }
    // The listener's answer (S_OK without a listener).
    HRESULT OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText) override;
    HRESULT OnStopBinding(HRESULT, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT GetBindInfo(DWORD*, BINDINFO*) override { return E_NOTIMPL; }
    HRESULT OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }

private:
    virtual ~DownloadStatusCallback() = default;

    ULONG _count = 1;
    DownloadListener* _listener;
};
