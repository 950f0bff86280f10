/*
 * Draws the caption band of a subway station and turns taps on its previous and next buttons into
 * messages to the parent window. setModel comes first: it stores the station and looks up the
 * image ids of its line; without a station, painting and taps do nothing. The whole band is
 * painted through a buffer, while a press or an abandoned tap redraws one button straight on the
 * window with the same drawing methods. Two pressed flags carry a tap from button down to button
 * up.
 */
#include "screens/subway/SubwayCaptionRow.h"

#include "foundation/core/BasicString.h"
#include "services/model/SearchModels.h"
#include "toolkit/GdiKit.h"
#include "toolkit/ShellFunctions.h"

namespace {

constexpr UINT kTransferMark = 567;
constexpr UINT kTransferText = 95;

// A null string, a null buffer and an empty text all count as absent.
bool present(const BasicString* text) {
    return text && text->c_str() && *text->c_str();
}

// A PNG of the row in a rectangle; a row without images (id 0) draws nothing.
void drawPng(HDC dc, RECT rect, UINT id) {
    if (id) {
        drawPngInRect(dc, rect, id);
    }
}

// Indexed by line, then by the image constants used in the drawing methods, so the column order
// must match them. Lines may share images: rows 9 and 13 differ only in the last column.
constexpr UINT kLineImages[21][6] = {
    {412, 424, 591, 425, 590, 451}, {413, 426, 569, 449, 570, 452}, {414, 428, 571, 429, 572, 453},
    {415, 430, 573, 431, 574, 454}, {416, 432, 575, 433, 576, 455}, {417, 434, 577, 435, 578, 456},
    {418, 436, 579, 437, 580, 457}, {419, 438, 581, 439, 582, 458}, {658, 663, 662, 661, 667, 660},
    {411, 448, 589, 423, 568, 450}, {421, 444, 585, 445, 586, 460}, {420, 442, 583, 443, 584, 459},
    {422, 446, 587, 447, 588, 461}, {411, 448, 589, 423, 568, 668}, {414, 428, 571, 429, 572, 639},
    {413, 426, 569, 449, 570, 452}, {413, 426, 569, 449, 570, 640}, {414, 428, 571, 429, 572, 639},
    {413, 426, 569, 449, 570, 452}, {632, 633, 634, 635, 631, 638}, {413, 426, 569, 449, 570, 640},
};
// Both the index that has no images and the table's row count; a row added to the table moves this
// value too.
constexpr int32_t kLineWithoutImages = 21;

RECT previousButton() {
    return RECT{11, 46, 134, 82};
}
// Mirrors previousButton from the right edge: at width 480 it spans x 346 to 469, again 123 wide.
RECT nextButton(int width) {
    return RECT{width - 134, 46, width - 11, 82};
}
// The signed macros matter because a captured release can lie left of or above the window, with
// negative coordinates.
POINT pointOf(LPARAM lParam) {
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

} // namespace

bool subwayLineImages(int32_t lineIndex, UINT ids[6]) {
    if (lineIndex == kLineWithoutImages) {
        return false;
    }
    // An index outside the table falls back to row 0: -1 and 25 both do, while 21 has already
    // returned false.
    const UINT* row = kLineImages[lineIndex >= 0 && lineIndex < kLineWithoutImages ? lineIndex : 0];
    for (int i = 0; i < 6; ++i) {
        ids[i] = row[i];
    }
    return true;
}

void RowAdapter::setModel(SubwayStationItem* item) {
    if (item != m_item) {
        m_item = item;
    }
    // Looked up even when the same item is set again, so a changed line index in it is picked up.
    if (m_item) {
        subwayLineImages(m_item->lineIndex(), m_imageIds);
    }
}

// Decides drawing and hit testing alike, so a button without a station name is neither shown nor
// tappable.
bool RowAdapter::hasPrevious() const {
    return m_item && present(m_item->previousStationName());
}

bool RowAdapter::hasNext() const {
    return m_item && present(m_item->nextStationName());
}

void RowAdapter::drawPrevious(HDC dc, int, bool pressed) {
    if (!hasPrevious()) {
        return;
    }
    drawPng(dc, previousButton(), m_imageIds[pressed ? kPreviousPressed : kPreviousNormal]);
    drawCaptionText(dc, m_item->previousStationName()->c_str(), RECT{30, 46, 126, 82}, kCaptionCentred);
}

void RowAdapter::drawNext(HDC dc, int width, bool pressed) {
    if (!hasNext()) {
        return;
    }
    drawPng(dc, nextButton(width), m_imageIds[pressed ? kNextPressed : kNextNormal]);
    drawCaptionText(dc, m_item->nextStationName()->c_str(), RECT{width - 126, 46, width - 30, 82},
                    kCaptionCentred);
}

void RowAdapter::paint(HWND window, HDC dc) {
    if (!m_item) {
        return;
    }
    paintCaptionBuffered(window, dc, height(), [&](HDC buffer, int width) {
        const RECT area{0, 0, width, 115};
        drawThreePartImage(buffer, area, area, nullptr, 0, 409, 408, 410);
        FontSelector font(buffer);
        // drawPrevious and drawNext use whatever font and colour the DC holds, so these are set
        // before them; drawButtonOnWindow must use the same values or a button would change its
        // look when pressed.
        font.select(20, 700);
        SetTextColor(buffer, 0xFFFFFF);
        drawPng(buffer, RECT{0, 18, 480, 117}, m_imageIds[kLineBackground]);
        drawPrevious(buffer, width, false);
        drawNext(buffer, width, false);
        if (m_item->isTransfer()) {
            drawPng(buffer, RECT{width - 68, 7, width - 43, 32}, kTransferMark);
            drawCaptionText(buffer, loadString(kTransferText), RECT{width - 39, 7, width, 32},
                            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        drawPng(buffer, RECT{170, 52, 193, 75}, m_imageIds[kLineBadge]);
        font.select(27, 700);
        SetTextColor(buffer, 0x000000);
        // The name lies between the badge and the next button: at width 480, x 198 to 302.
        drawCaptionText(buffer, present(m_item->name()) ? m_item->name()->c_str() : L"",
                        RECT{198, 46, width - 178, 82}, kCaptionCentred);
    });
}

void RowAdapter::drawButtonOnWindow(HWND window, bool previous, bool pressed) {
    HDC dc = ::GetDC(window);
    {
        // The inner block destroys the font selector while the DC is still held, before ReleaseDC.
        FontSelector font(dc);
        font.select(20, 700);
        SetTextColor(dc, 0xFFFFFF);
        if (previous) {
            drawPrevious(dc, captionWidth(window), pressed);
        } else {
            drawNext(dc, captionWidth(window), pressed);
        }
    }
    ::ReleaseDC(window, dc);
}

void RowAdapter::onLButtonDown(HWND window, WPARAM, LPARAM lParam) {
    if (!m_item) {
        return;
    }
    ::SetCapture(window);
    const POINT p = pointOf(lParam);
    const RECT previous = previousButton();
    const RECT next = nextButton(captionWidth(window));
    // PtInRect leaves out the right and bottom edges, so x 133 hits the previous button and 134
    // does not.
    if (hasPrevious() && PtInRect(&previous, p)) {
        m_previousPressed = 1;
        drawButtonOnWindow(window, true, true);
    } else if (hasNext() && PtInRect(&next, p)) {
        m_nextPressed = 1;
        drawButtonOnWindow(window, false, true);
    }
}

void RowAdapter::onLButtonUp(HWND window, WPARAM, LPARAM lParam) {
    if (!m_item) {
        return;
    }
    ::ReleaseCapture();
    const POINT p = pointOf(lParam);
    const RECT previous = previousButton();
    const RECT next = nextButton(captionWidth(window));
    // A tap counts only when it is released on the button it was pressed on; the last parameter
    // tells the parent which, 0 for previous and 1 for next.
    if (hasPrevious() && PtInRect(&previous, p) && m_previousPressed) {
        ::PostMessageW(::GetParent(window), WM_USER, kCaptionButtonNotify, 0);
    } else if (hasNext() && PtInRect(&next, p) && m_nextPressed) {
        ::PostMessageW(::GetParent(window), WM_USER, kCaptionButtonNotify, 1);
    } else {
        // The tap was abandoned, so the button gets its normal image back and the parent hears
        // nothing.
        if (m_previousPressed) {
            drawButtonOnWindow(window, true, false);
        }
        if (m_nextPressed) {
            drawButtonOnWindow(window, false, false);
        }
    }
    // Cleared whatever the outcome, so a later release without its own press posts nothing.
    m_previousPressed = 0;
    m_nextPressed = 0;
}
