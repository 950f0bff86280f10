// The update core's interfaces: the updater's view of the core, and the listener that watches its
// downloads (the progress dialog).
#pragma once

#include <string>

#include "platform/types.h"

class DownloadListener {
public:
    virtual ~DownloadListener() = default;
    // Before a file is downloaded to path.
    virtual void onBegin(const std::wstring& url, const std::wstring& path) = 0;
    // During the download; E_ABORT cancels it.
    virtual HRESULT onProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText) = 0;
    // After it, with the download's result.
    virtual void onEnd(const std::wstring& url, const std::wstring& path, HRESULT result) = 0;
};

// The operations of the core, in their order.
class AutoUpdater {
public:
    virtual ~AutoUpdater() = default;
    virtual void setListener(DownloadListener* listener) = 0;
    virtual int checkForUpdate(std::wstring url, int* checkResult, int reserved) = 0;
    virtual int selfUpdate(HWND window, std::wstring& newPath, bool closeWindow) = 0;
    virtual int update() = 0;
    virtual void cancel() = 0;
    virtual int lastCheckResult() const = 0;
    virtual int outdatedCount() const = 0;
    virtual bool getValue(const std::wstring& fileName, std::wstring key, std::wstring& value) = 0;
};
