// The subway station page's caption row (createRow kind 3): the station, 115 pixels high, with its line's
// images and buttons to the previous and next stations; a tap on one posts kCaptionButtonNotify to the
// host, which hands it to the page.
#pragma once

#include <cstdint>

#include "toolkit/CaptionRows.h"

class SubwayStationItem;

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

// The subway line images of a line index (0..21, others as 0); false for a line without images.
bool subwayLineImages(int32_t lineIndex, UINT ids[6]);
