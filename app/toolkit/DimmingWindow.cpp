#include "toolkit/DimmingWindow.h"

#include "toolkit/GdiKit.h"

DimmingWindow::DimmingWindow() : BaseWindow(kDimmingTemplate) {}

DimmingWindow::~DimmingWindow() {
    destroy();
}

HWND DimmingWindow::create() {
    m_width = GetSystemMetrics(SM_CXSCREEN);
    m_height = GetSystemMetrics(SM_CYSCREEN);
    HWND sipButton = FindWindowW(L"MS_SIPBUTTON", nullptr);
    if (sipButton && ::IsWindowVisible(sipButton)) {
        m_height -= 52; // the menu bar and its input-panel button stay usable
    }
    m_autoDelete = 0;
    // What lies below is painted first: a paint still pending there (a button's release, starved by the
    // messages of a busy moment) would come only once the dimming covers it, and never show.
    if (HWND below = GetForegroundWindow()) {
        ::UpdateWindow(below);
    }
    if (!BaseWindow::create(GetForegroundWindow(), 0)) {
        return nullptr;
    }
    HDC screen = ::GetDC(nullptr);
    m_memoryDC = CreateCompatibleDC(screen);
    m_bitmap = CreateCompatibleBitmap(screen, m_width, m_height);
    ::ReleaseDC(nullptr, screen);
    m_previousBitmap = SelectObject(m_memoryDC, m_bitmap);
    fillRectXYWH(m_memoryDC, 0, 0, m_width, m_height, kDimmingColor);
    SetWindowLongW(m_hWnd, GWL_EXSTYLE, WS_EX_NOACTIVATE);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_width, m_height, SWP_NOZORDER | SWP_NOACTIVATE);
    return m_hWnd;
}

void DimmingWindow::releaseBitmap() {
    releaseMemoryBitmap(m_memoryDC, m_bitmap, m_previousBitmap);
}

void DimmingWindow::destroy() {
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        ::ShowWindow(m_hWnd, SW_HIDE);
        ::DestroyWindow(m_hWnd);
    }
    releaseBitmap();
}

void DimmingWindow::onPaint(HDC dc) {
    if (!m_memoryDC) {
        return;
    }
    AlphaBlend(dc, 0, 0, m_width, m_height, m_memoryDC, 0, 0, m_width, m_height, m_blend);
}

DimmingWindow* showDimming() {
    auto* dimming = new DimmingWindow();
    if (!dimming->create()) {
        delete dimming;
        return nullptr;
    }
    ::ShowWindow(dimming->m_hWnd, SW_SHOWNA);
    ::UpdateWindow(dimming->m_hWnd);
    return dimming;
}

void deleteDimming(DimmingWindow* dimming) {
    delete dimming; // its destructor hides and destroys the window
}
