// The four caption rows of a ListPage: a title bar, the summary of a place with its photo fetched over
// the network, a subway station between its neighbours with buttons to step along the line, and a web
// page in the HTML view. Each paints through a double buffer of the caption's width and its own height.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/imagingfactory.h"
#include "toolkit/HtmlViewChild.h"
#include "toolkit/ListPage.h"

class NetConnection;
class PlaceSearchItem;
class SubwayStationItem;
class BaseObject;
class PlacePhotoReceiver;

// What a caption row sends its host: WM_USER with this wParam, lParam 0 previous, 1 next station.
constexpr WPARAM kCaptionButtonNotify = 1125;

// The place shown when a place summary has no item of its own (the result the user picked on the map);
// the application installs it, without it there is none.
struct CaptionRowHooks {
    BaseObject* (*selectedPlace)() = nullptr;
};
CaptionRowHooks& captionRowHooks();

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

// Kind 2: photo, category line and name of a place, 158 pixels high. The photo is fetched once, on the
// row's first activation, when the place has an image link.
class PlaceSummaryRow : public RowBase {
public:
    PlaceSummaryRow() = default;
    ~PlaceSummaryRow() override;
    PlaceSummaryRow(const PlaceSummaryRow&) = delete;
    PlaceSummaryRow& operator=(const PlaceSummaryRow&) = delete;

    void setItem(PlaceSearchItem* item) { m_item = item; } // not owned
    PlaceSearchItem* item() const { return m_item; }
    bool hasImageLink() const { return m_hasImageLink != 0; }
    bool downloadStarted() const { return m_downloadStarted != 0; }
    bool hasImage() const { return m_image != nullptr; }

    int height() override { return 158; }
    void onCreate(HWND window, WPARAM, LPARAM) override { m_window = window; }
    void onActivate(HWND window, WPARAM wParam, LPARAM lParam) override;
    void paint(HWND window, HDC dc) override;

    // The receiver's reports.
    void onPhotoData(const uint8_t* bytes, int32_t length);
    void onPhotoError();
    void onPhotoComplete();

private:
    PlaceSearchItem* place() const;
    void startDownload();
    void drawPhotoArea(HDC dc);
    void endDownload();

    PlaceSearchItem* m_item = nullptr;
    IImage* m_image = nullptr;
    std::unique_ptr<std::vector<uint8_t>> m_buffer;
    PlacePhotoReceiver* m_receiver = nullptr;
    NetConnection* m_connection = nullptr;
    HWND m_window = nullptr;
    uint8_t m_hasImageLink = 0;
    uint8_t m_downloadStarted = 0;
};

// Kind 3: a subway station, 115 pixels high, with its line's images and buttons to the previous and
// next stations; a tap on one posts kCaptionButtonNotify to the host.
class RowAdapter : public RowBase {
public:
    // Line background, previous button normal and pressed, next button normal and pressed, line badge.
    enum { kLineBackground, kPreviousNormal, kPreviousPressed, kNextNormal, kNextPressed, kLineBadge };

    void setModel(SubwayStationItem* item);
    SubwayStationItem* item() const { return m_item; }
    const UINT* imageIds() const { return m_imageIds; }

    int height() override { return 115; }
    void paint(HWND window, HDC dc) override;
    void onLButtonDown(HWND window, WPARAM wParam, LPARAM lParam) override;
    void onLButtonUp(HWND window, WPARAM wParam, LPARAM lParam) override;

private:
    bool hasPrevious() const;
    bool hasNext() const;
    void drawPrevious(HDC dc, int width, bool pressed);
    void drawNext(HDC dc, int width, bool pressed);
    // Redraws one button straight on the window, in the row's font.
    void drawButtonOnWindow(HWND window, bool previous, bool pressed);

    SubwayStationItem* m_item = nullptr;
    UINT m_imageIds[6] = {};
    uint8_t m_previousPressed = 0;
    uint8_t m_nextPressed = 0;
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

// The subway line images of a line index (0..21, others as 0); false for a line without images.
bool subwayLineImages(int32_t lineIndex, UINT ids[6]);
