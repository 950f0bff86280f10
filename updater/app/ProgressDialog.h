// The bar that follows the downloads of an update: a pop-up over the main window, titled with the
// program's name, and the update core's listener. The listener's calls come from the update thread and
// draw the bar through their own device context; the bar is the only area both threads draw.
#pragma once

#include <atomic>
#include <string>

#include "platform/classlib.h"
#include "updater/core/AutoUpdater.h"

class ProgressDialog : public CWindowImpl<ProgressDialog>, public DownloadListener {
public:
    BEGIN_MSG_MAP(ProgressDialog)
    MESSAGE_HANDLER(WM_CREATE, OnInitDialog)
    MESSAGE_HANDLER(WM_PAINT, onPaint)
    MESSAGE_HANDLER(WM_DESTROY, onDestroy)
    MESSAGE_HANDLER(WM_ERASEBKGND, onEraseBackground)
    END_MSG_MAP()

    // Creates the window over owner and shows it.
    bool open(HWND owner);
    void setFileCount(int count) { m_total = count; }
    // Set by the main window when it closes: the next progress call stops the download.
    void setCancel(bool cancel) { m_cancel = cancel; }

    void onBegin(const std::wstring& url, const std::wstring& path) override;
    HRESULT onProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText) override;
    void onEnd(const std::wstring&, const std::wstring&, HRESULT) override {}

    // The filled share of the bar in percent, 0 to 100: the current file's progress within the share of
    // the files begun so far.
    static int percent(ULONG progress, ULONG progressMax, int filesBegun, int total);

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    void drawBar(HDC dc);
    void drawBar();

    std::atomic<bool> m_cancel{false};
    std::atomic<ULONG> m_progress{0};
    std::atomic<ULONG> m_progressMax{0};
    std::atomic<int> m_total{0};
    std::atomic<int> m_filesBegun{0};
};
