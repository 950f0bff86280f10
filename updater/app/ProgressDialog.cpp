/*
 * Shows download progress in a small pop-up drawn by two threads. The download callbacks store
 * their figures in atomics and redraw the bar at once, while WM_PAINT composes the rest of the
 * window and then draws the bar from the same atomics. A cancel request is a flag that the next
 * progress call turns into an abort result. The file count belongs before the first download, and
 * destroying the window zeroes the counts so that the object can be opened again.
 */
#include "updater/app/ProgressDialog.h"

#include "platform/shell.h"
#include "platform/urlmon.h"
#include "toolkit/GdiKit.h"
#include "updater/app/UpdaterDrawing.h"
#include "updater/system/Trace.h"

namespace {

constexpr int kBarTop = 69;
constexpr int kBarHeight = 26;

} // namespace

bool ProgressDialog::open(HWND owner) {
    RECT none{0, 0, 0, 0};
    if (!Create(owner, none, nullptr, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN)) {
        return false;
    }
    ShowWindow(SW_SHOW);
    UpdateWindow();
    return true;
}

// The bar restarts for each file, and its reach grows with the files begun. With 4 files, the
// second begun and 512 of 1024 bytes in, share is 50 and the result is 25. Zero totals count as 1,
// which keeps both divisions defined before the first figures arrive.
int ProgressDialog::percent(ULONG progress, ULONG progressMax, int filesBegun, int total) {
    const float files = float(total == 0 ? 1 : total);
    const float max = float(progressMax == 0 ? 1 : progressMax);
    const float share = 100.0f * float(filesBegun) / files;
    const int value = int(float(progress) * share / max);
    // A server that sends more than it announced must not push the bar past its end.
    return value < 0 ? 0 : value > 100 ? 100 : value;
}

LRESULT ProgressDialog::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    updater::trace(L"ProgressDialog::OnInitDialog\n");
    SHDoneButton(m_hWnd, SHDB_HIDE);
    SHFullScreen(m_hWnd, SHFS_HIDESIPBUTTON);
    SHSipPreference(m_hWnd, SIP_DOWN);
    // Leaves 10 pixels on either side and centres a height of 100: a 240 by 320 screen gives width
    // 220 and y 110. Going topmost and back again raises the window without pinning it there.
    const int width = GetSystemMetrics(SM_CXSCREEN) - 20;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - 100) / 2;
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 10, y, width, 100, SWP_SHOWWINDOW);
    ::SetForegroundWindow(m_hWnd);
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    return 0;
}

LRESULT ProgressDialog::onPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    {
        OffscreenBuffer buffer;
        buffer.create(m_hWnd, client.right, client.bottom);
        HDC memory = buffer.dc();
        fillRect(memory, client, updater::kBackgroundColour);
        updater::drawTitleBand(memory, client.right, updater::loadText(1).c_str());
        updater::drawFrames(memory, client);
        BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    }
    // Has to follow the blit above, which covers the whole client area including the bar's place.
    drawBar(dc);
    EndPaint(m_hWnd, &ps);
    return 0;
}

LRESULT ProgressDialog::onDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    m_progress = 0;
    m_progressMax = 0;
    m_total = 0;
    m_filesBegun = 0;
    return 0;
}

void ProgressDialog::drawBar(HDC dc) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    const int width = client.right - 10;
    if (width <= 0) {
        return;
    }
    OffscreenBuffer buffer;
    buffer.create(m_hWnd, width, kBarHeight);
    HDC memory = buffer.dc();
    RECT bar{0, 0, width, kBarHeight};
    fillRect(memory, bar, updater::kBackgroundColour);
    const int filled = percent(m_progress, m_progressMax, m_filesBegun, m_total);
    if (filled != 0) {
        // Multiplies before dividing to keep the integer precision: 25 percent of 210 pixels gives
        // 52.
        fillRectXYWH(memory, 0, 0, filled * width / 100, kBarHeight, updater::kInnerFrameColour);
    }
    drawFrame3D(memory, bar, updater::kOuterFrameColour, updater::kOuterFrameColour);
    BitBlt(dc, 5, kBarTop, width, kBarHeight, memory, 0, 0, SRCCOPY);
}

void ProgressDialog::drawBar() {
    // A callback can come while no window is open, and GetDC on a null handle would return the
    // screen's own context.
    if (!::IsWindow(m_hWnd)) {
        return;
    }
    HDC dc = ::GetDC(m_hWnd);
    drawBar(dc);
    ::ReleaseDC(m_hWnd, dc);
}

void ProgressDialog::onBegin(const std::wstring&, const std::wstring&) {
    ++m_filesBegun;
    // Cleared before the redraw, or the previous file's finished figures would be shown against
    // the new, larger share.
    m_progress = 0;
    m_progressMax = 0;
    drawBar();
}

HRESULT ProgressDialog::onProgress(ULONG progress, ULONG progressMax, ULONG, LPCWSTR) {
    if (m_cancel) {
        return E_ABORT;
    }
    m_progress = progress;
    m_progressMax = progressMax;
    drawBar();
    return S_OK;
}
