// The caption rows of a ListPage that every screen may show: a title bar and a web page in the HTML view.
// The place summary and the subway station rows belong to their screens (app/screens/detail and
// app/screens/subway), which install their makers here; what all rows share (the double buffer of the
// caption's width and the row's height, the text formats) is here too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "toolkit/HtmlViewChild.h"
#include "toolkit/ListPage.h"

// What a caption row sends its host: WM_USER with this wParam, lParam 0 previous, 1 next station.
constexpr WPARAM kCaptionButtonNotify = 1125;

// The makers of the rows that belong to the screens: createRow's kinds 2 (place summary) and 3 (subway
// station). The application installs them at start; without one, createRow gives null for that kind.
struct CaptionRowMakers {
    std::function<RowBase*()> placeSummary;
    std::function<RowBase*()> subwayStation;
};
CaptionRowMakers& captionRowMakers();

// The rows' text formats: centred, and left-aligned; one line cut with an ellipsis either way.
constexpr UINT kCaptionCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;
constexpr UINT kCaptionLeft = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;

// The caption window's client width.
int captionWidth(HWND window);
// Draws a row of the given height into a buffer of the window's width (draw gets the buffer's DC and
// that width) and copies it to dc at (0, 0).
void paintCaptionBuffered(HWND window, HDC dc, int height, const std::function<void(HDC, int)>& draw);
// DrawTextW of a whole text into a copy of rect.
void drawCaptionText(HDC dc, const wchar_t* text, RECT rect, UINT format);

// Kind 1: a centred white title on a bar, 47 pixels high on one line, 76 otherwise. Only one line is
// drawn either way, cut with an ellipsis.
class Row : public RowBase {
public:
    void setSingleLine(int lines) { m_singleLine = lines <= 1 ? 1 : 0; }
    void setText(const std::wstring& text) { m_text = text; }
    const std::wstring& text() const { return m_text; }
    bool singleLine() const { return m_singleLine != 0; }

    int height() override { return m_singleLine ? 47 : 76; }
    void paint(HWND window, HDC dc) override;

private:
    uint8_t m_singleLine = 0;
    std::wstring m_text;
};

// Kind 4: a web page filling the owner window's client height; the wait cursor shows until the page is
// complete.
class RowHtmlView : public RowBase {
public:
    RowHtmlView() = default;
    ~RowHtmlView() override;
    RowHtmlView(const RowHtmlView&) = delete;
    RowHtmlView& operator=(const RowHtmlView&) = delete;

    void setOwner(HWND owner) { m_owner = owner; }
    void setUrl(const std::wstring& url) { m_url = url; }
    void setTitle(const std::wstring& title) { m_title = title; }
    const std::wstring& url() const { return m_url; }
    const std::wstring& title() const { return m_title; }
    bool loaded() const { return m_loaded != 0; }
    HtmlViewChild* view() const { return m_view.get(); }
    // Stops the page and destroys the view's window.
    void destroy();

    int height() override;
    void onCreate(HWND window, WPARAM, LPARAM) override;
    void onSize(HWND window, WPARAM, LPARAM) override;
    void onNotify(HWND window, int controlId, NMHDR* header) override;

private:
    HWND m_owner = nullptr;
    std::unique_ptr<HtmlViewChild> m_view;
    std::wstring m_url;
    std::wstring m_title;
    uint8_t m_loaded = 0;
};
