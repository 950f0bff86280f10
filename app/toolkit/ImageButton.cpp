/*
 * Draws buttons from two ready-made bitmaps, normal and pressed, either copied from single
 * resources or composed from three parts wide enough for the caption. The window must be created
 * before bitmaps are set, since building them uses its DC and resizes it. m_rect, kept at origin
 * 0,0, is shared by building, painting and hit testing. The push button tells its parent with
 * WM_COMMAND when released inside; the check button flips its state and then sends one.
 */
#include "toolkit/ImageButton.h"

#include <algorithm>

namespace {

// Id 0 stands for no image and gives null, which sizeOf measures as 0 by 0.
HBITMAP load(UINT id) {
    return id ? LoadBitmapW(classlibResourceInstance(), MAKEINTRESOURCEW(id)) : nullptr;
}

SIZE sizeOf(HBITMAP bitmap) {
    BITMAP bm{};
    if (bitmap) {
        GetObjectW(bitmap, sizeof bm, &bm);
    }
    return SIZE{bm.bmWidth, bm.bmHeight};
}

// A copy of a loaded bitmap, owned by the button.
HBITMAP copyOf(HDC reference, HBITMAP source) {
    const SIZE size = sizeOf(source);
    HBITMAP copy = CreateCompatibleBitmap(reference, size.cx, size.cy);
    HDC from = CreateCompatibleDC(reference);
    HDC to = CreateCompatibleDC(reference);
    HGDIOBJ oldFrom = SelectObject(from, source);
    HGDIOBJ oldTo = SelectObject(to, copy);
    BitBlt(to, 0, 0, size.cx, size.cy, from, 0, 0, SRCCOPY);
    // The copy has to leave this DC, as a bitmap can be selected into only one DC at a time and
    // paint selects it into another.
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    return copy;
}

// Left cap, the middle's first column stretched over middleWidth, right cap, into a new bitmap.
HBITMAP compose(HDC reference, HBITMAP left, HBITMAP middle, HBITMAP right, int l, int m, int r, int h) {
    HBITMAP out = CreateCompatibleBitmap(reference, l + m + r, h);
    HDC to = CreateCompatibleDC(reference);
    HDC from = CreateCompatibleDC(reference);
    HGDIOBJ oldTo = SelectObject(to, out);
    // Only this first selection returns the DC's original object; the later ones return left and
    // middle, so their results are not kept.
    HGDIOBJ oldFrom = SelectObject(from, left);
    BitBlt(to, 0, 0, l, h, from, 0, 0, SRCCOPY);
    SelectObject(from, middle);
    // One source column fills the whole middle, so it must look the same across its width.
    StretchBlt(to, l, 0, m, h, from, 0, 0, 1, h, SRCCOPY);
    SelectObject(from, right);
    BitBlt(to, l + m, 0, r, h, from, 0, 0, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    return out;
}

} // namespace

CImgBtn::~CImgBtn() {
    destroy();
}

BOOL CImgBtn::create(HWND parent, const RECT& rect, const wchar_t* text, UINT id) {
    // Only the size is kept: a rectangle from 10,20 to 110,50 becomes 0,0 to 100,30, in the
    // button's own client coordinates.
    SetRect(&m_rect, 0, 0, rect.right - rect.left, rect.bottom - rect.top);
    return Create(parent, rect, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, id) !=
           nullptr;
}

void CImgBtn::deleteBitmaps() {
    if (m_normal) {
        DeleteObject(m_normal);
    }
    if (m_pressedBitmap) {
        DeleteObject(m_pressedBitmap);
    }
    // Null handles let paint skip the image and make another delete harmless.
    m_normal = m_pressedBitmap = nullptr;
}

BOOL CImgBtn::setBitmaps(UINT normalId, UINT pressedId) {
    HBITMAP normal = load(normalId);
    HBITMAP pressed = load(pressedId);
    deleteBitmaps();
    HDC dc = GetDC();
    m_normal = normal ? copyOf(dc, normal) : nullptr;
    m_pressedBitmap = pressed ? copyOf(dc, pressed) : nullptr;
    ReleaseDC(dc);
    // The normal image alone sets the window's size; the pressed one is drawn within that same
    // size.
    const SIZE size = sizeOf(normal);
    SetRect(&m_rect, 0, 0, size.cx, size.cy);
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    // The button holds its own copies, so the loaded originals are freed here.
    if (normal) {
        DeleteObject(normal);
    }
    if (pressed) {
        DeleteObject(pressed);
    }
    return TRUE;
}

BOOL CImgBtn::setThreePartBitmaps(UINT leftNormal, UINT middleNormal, UINT rightNormal, UINT leftPressed,
                                  UINT middlePressed, UINT rightPressed) {
    const UINT ids[6] = {leftNormal, middleNormal, rightNormal, leftPressed, middlePressed, rightPressed};
    // The ids are kept because setCaption composes the bitmaps again from them.
    std::copy(ids, ids + 6, m_ids);
    buildThreePart();
    return TRUE;
}

// destroy does not delete this font, so a font set here must stay alive as long as the button
// paints or measures with it.
HGDIOBJ CImgBtn::captionFont() const {
    return m_captionFont ? static_cast<HGDIOBJ>(m_captionFont) : GetStockObject(SYSTEM_FONT);
}

// The window text is the only store of the caption; what is read back is cut at 255 characters.
std::wstring CImgBtn::caption() const {
    wchar_t text[256] = {};
    ::GetWindowTextW(m_hWnd, text, 256);
    return text;
}

// With all three normal ids 0 nothing is rebuilt, and the existing bitmaps and size stay.
void CImgBtn::buildThreePart() {
    if (!m_ids[0] && !m_ids[1] && !m_ids[2]) {
        return;
    }
    HBITMAP parts[6];
    for (int i = 0; i < 6; ++i) {
        parts[i] = load(m_ids[i]);
    }
    const int l = sizeOf(parts[0]).cx;
    const int r = sizeOf(parts[2]).cx;
    // The right cap's height becomes the height of the whole button.
    const int h = sizeOf(parts[2]).cy;
    int m = m_rect.right - r - l;
    HDC dc = GetDC();
    const std::wstring text = caption();
    RECT measured{0, 0, 0, 0};
    // Measuring needs the same font that drawCaption uses, or the computed width would not fit the
    // drawn text.
    HGDIOBJ font = SelectObject(dc, captionFont());
    DrawTextW(dc, text.c_str(), -1, &measured,
              DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    SelectObject(dc, font);
    const int captionWidth = measured.right - measured.left + 20;
    int total = m_rect.right;
    // A button 100 wide with caps of 8 has a middle of 84; a caption of 90 needs 110, so the
    // button grows to 126. That width is the starting point next time, so a shorter caption does
    // not shrink it.
    if (m < captionWidth) {
        m = captionWidth;
        total = l + m + r;
    }
    m = total - l - r; // the middle fills what the caps leave
    SetRect(&m_rect, 0, 0, total, h);
    SetWindowPos(nullptr, 0, 0, total, h, SWP_NOMOVE | SWP_NOZORDER);
    deleteBitmaps();
    m_normal = compose(dc, parts[0], parts[1], parts[2], l, m, r, h);
    m_pressedBitmap = compose(dc, parts[3], parts[4], parts[5], l, m, r, h);
    ReleaseDC(dc);
    for (HBITMAP part : parts) {
        if (part) {
            DeleteObject(part);
        }
    }
}

void CImgBtn::setCaption(const wchar_t* text) {
    // The text is set before rebuilding, because buildThreePart reads it back from the window to
    // measure it.
    SetWindowTextW(text ? text : L"");
    buildThreePart();
    Invalidate();
}

// Only stores the colours; they show at the next paint.
void CImgBtn::setTextColors(COLORREF normal, COLORREF pressed) {
    m_normalColor = normal;
    m_pressedColor = pressed;
}

void CImgBtn::setChecked(int state) {
    m_checked = state;
    Invalidate();
    // Paints at once instead of leaving the change to a later WM_PAINT.
    UpdateWindow();
}

void CImgBtn::destroy() {
    deleteBitmaps();
    // The window may already be gone, for instance destroyed along with its parent.
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        DestroyWindow();
    }
}

void CImgBtn::paint(HDC dc) {
    HBITMAP bitmap = m_pressed ? m_pressedBitmap : m_normal;
    if (bitmap) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(dc, 0, 0, m_rect.right, m_rect.bottom, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    drawCaption(dc, !m_pressed);
}

// The DC's mode, font and colour are put back afterwards, since the DC belongs to the caller.
void CImgBtn::drawCaption(HDC dc, bool plain) {
    const int mode = SetBkMode(dc, TRANSPARENT);
    HGDIOBJ font = SelectObject(dc, captionFont());
    const COLORREF color = SetTextColor(dc, plain ? m_normalColor : m_pressedColor);
    RECT r = m_rect;
    if (!plain) {
        OffsetRect(&r, 1, 1); // looks pushed
    }
    const std::wstring text = caption();
    DrawTextW(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, color);
    SelectObject(dc, font);
    SetBkMode(dc, mode);
}

LRESULT CImgBtn::onButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
    // With the capture, the release arrives here even when the pointer has left the button.
    SetCapture();
    m_pressed = 1;
    Invalidate();
    // Drawn directly so the pressed look shows immediately; WM_PAINT waits until no other messages
    // are queued.
    HDC dc = GetDC();
    paint(dc);
    ReleaseDC(dc);
    return 0;
}

LRESULT CImgBtn::onButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&) {
    ReleaseCapture();
    const bool wasPressed = m_pressed != 0;
    // Cleared before the parent is told, so a repaint during its handler shows the normal look.
    m_pressed = 0;
    Invalidate();
    // Captured coordinates can be negative, left of or above the button, so they are read as
    // signed. A release outside m_rect sends no command.
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (wasPressed && PtInRect(&m_rect, p)) {
        ::SendMessageW(GetParent(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), (LPARAM)m_hWnd);
    }
    return 0;
}

LRESULT CImgBtn::onPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (dc) {
        paint(dc);
        EndPaint(m_hWnd, &ps);
    }
    return 0;
}

void CImgCheckBtn::paint(HDC dc) {
    // The pressed bitmap marks the checked state here, not a finger or button being down.
    HBITMAP bitmap = m_checked ? m_pressedBitmap : m_normal;
    if (bitmap) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(dc, 0, 0, m_rect.right, m_rect.bottom, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    drawCaption(dc, m_checked != 0);
}

void CImgCheckBtn::drawCaption(HDC dc, bool plain) {
    CImgBtn::drawCaption(dc, plain);
}

LRESULT CImgCheckBtn::onToggle(UINT, WPARAM, LPARAM, BOOL&) {
    // Swaps 0 and 1, so the state has to be one of these: 2 would become 3 and still count as
    // checked. It changes and is painted before the parent hears of it.
    m_checked ^= 1;
    Invalidate();
    UpdateWindow();
    ::SendMessageW(GetParent(), WM_COMMAND, (WPARAM)GetDlgCtrlID(), (LPARAM)m_hWnd);
    return 0;
}
