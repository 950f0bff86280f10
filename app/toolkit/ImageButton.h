// The push button of the screens that do not draw their buttons themselves: a child window showing a
// normal or a pressed bitmap with a centred caption, which sends WM_COMMAND (BN_CLICKED) to its parent
// when released over itself. Its bitmaps are two whole bitmap resources, or are composed from three-part
// resources stretched to fit the caption. CImgCheckBtn toggles on every press and reports at once.
#pragma once

#include "platform/classlib.h"

class CImgBtn : public CWindowImpl<CImgBtn> {
public:
    CImgBtn() = default;
    ~CImgBtn() override;
    CImgBtn(const CImgBtn&) = delete;
    CImgBtn& operator=(const CImgBtn&) = delete;

    BOOL create(HWND parent, const RECT& rect, const wchar_t* caption, UINT id);
    BOOL setBitmaps(UINT normalId, UINT pressedId);
    BOOL setThreePartBitmaps(UINT leftNormal, UINT middleNormal, UINT rightNormal, UINT leftPressed,
                             UINT middlePressed, UINT rightPressed);
    void setCaption(const wchar_t* text);
    void setTextColors(COLORREF normal, COLORREF pressed);
    // The caption's font (kept by the owner, who keeps it alive while the button lives); none: the stock
    // font. Set before the bitmaps, which are sized to the caption.
    void setCaptionFont(HFONT font) { m_captionFont = font; }
    void destroy();
    // The check buttons' state (kept here so that a pointer to either kind can ask it).
    void setChecked(int state);
    int isChecked() const { return m_checked; }

    virtual void paint(HDC dc);
    virtual void drawCaption(HDC dc, bool plain);

    BEGIN_MSG_MAP(CImgBtn)
    MESSAGE_HANDLER(WM_CREATE, onCreate)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, onButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, onButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, onButtonUp)
    MESSAGE_HANDLER(WM_PAINT, onPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, onEraseBackground)
    END_MSG_MAP()

    HBITMAP m_normal = nullptr;
    HBITMAP m_pressedBitmap = nullptr;
    RECT m_rect{};
    int m_pressed = 0;
    UINT m_ids[6] = {};
    COLORREF m_normalColor = 0xFFFFFF;
    COLORREF m_pressedColor = 0x959595;
    HFONT m_captionFont = nullptr;

protected:
    LRESULT onCreate(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT onButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    void buildThreePart();
    void deleteBitmaps();
    std::wstring caption() const;
    HGDIOBJ captionFont() const;

    int m_checked = 0;
};

class CImgCheckBtn : public CImgBtn {
public:
    void paint(HDC dc) override;
    void drawCaption(HDC dc, bool plain) override;

    BEGIN_MSG_MAP(CImgCheckBtn)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, onToggle)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, onToggle)
    MESSAGE_HANDLER(WM_LBUTTONUP, onRelease)
    CHAIN_MSG_MAP(CImgBtn)
    END_MSG_MAP()

private:
    LRESULT onToggle(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT onRelease(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
};
