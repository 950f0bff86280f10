// The table view under the finger and over time: press, drag, tap, the press highlight delay, the fling
// with a decaying speed, the snap to row boundaries, the spring-back at either end, the fading thumb, the
// row-button press and the slide of the edit mode. Positions come from GetTickCount, so a late timer does
// not slow a motion down.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/debug.h"
#include "platform/kernel.h"
#include "toolkit/tableview/TableView.h"

namespace {

// Turns stylus messages and timer ticks into changes of m_offset, which is 0 at the top and
// negative further down. A press records where it began, moves shift the offset and measure a
// speed, and the release becomes a tap, a fling or a bounce. These outcomes go through notify to
// onEvent, which starts or stops timers on the host window, and onTimer then advances the motion
// tick by tick. Fling, bounce and fade share the offset and the scroll-bar state, so starting one
// usually means stopping another first.
constexpr const wchar_t* kSource = L".\\TableView\\TableView";
// Compared with the distance from the press point, both while dragging and at the release.
constexpr int kDragThreshold = 20;

// The slide into edit mode counts its steps once for the whole program.
int g_editInSteps = 0;

// The cast to short keeps the sign: with the mouse captured, a position left of the window arrives
// as 0xFFFB and must become -5, not 65531.
int xOf(LPARAM lParam) {
    return (int)(short)LOWORD(lParam);
}
int yOf(LPARAM lParam) {
    return (int)(short)HIWORD(lParam);
}

// Right and bottom edges are outside, as in GDI rectangles.
bool inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

// Setting an id that already runs on the window replaces that timer, so a restart does not stack a
// second one. Without a window the field stays as it was.
void CTableView::startTimer(UINT_PTR id, UINT ms, UINT_PTR* field) {
    if (!m_window) {
        return;
    }
    const UINT_PTR t = SetTimer(m_window, id, ms, nullptr);
    if (field) {
        *field = t;
    }
}

// Clears the field even without a window, since other methods read a nonzero field as a running
// timer.
void CTableView::stopTimer(UINT_PTR id, UINT_PTR* field) {
    if (m_window) {
        KillTimer(m_window, id);
    }
    if (field) {
        *field = 0;
    }
}

void CTableView::invalidateAll() {
    // Without a host there is nothing to repaint (a null window would mean every window).
    if (m_window) {
        InvalidateRect(m_window, nullptr, FALSE);
    }
}

// Without a window the event is logged and dropped, so neither a tap nor a motion takes effect.
void CTableView::notify(int code, int param) {
    if (!m_window) {
        NKDbgPrintfW(L"[ERROR : %s line %d:] ", kSource, __LINE__);
        NKDbgPrintfW(L"Notify Pointer Is NULL\r\n");
        return;
    }
    onEvent(code, param);
}

// Leaves the edit-mode slide timers running; they are not among those stopped here.
void CTableView::stopMotion() {
    stopTimer(kTimerFling, &m_flingTimer);
    stopTimer(kTimerTopBounce, &m_topBounceTimer);
    stopTimer(kTimerBottomBounce, &m_bottomBounceTimer);
    stopTimer(kTimerPressDelay, &m_pressTimer);
    stopTimer(kTimerFade, &m_fadeTimer);
    m_flinging = false;
    m_velocity = 0;
    m_pressed = false;
    m_pressActive = false;
    m_showPressed = false;
    m_scrollBarVisible = false;
    m_scrollBarAlpha = 255;
    // Come to rest inside the content, as a finished bounce would.
    if (m_offset > 0 || m_contentHeight < view()) {
        m_offset = 0;
    } else if (m_offset < view() - m_contentHeight) {
        // The lowest resting offset: a view of 400 over content of 1000 gives -600, or -608 in
        // style 17.
        m_offset = view() - m_contentHeight - (style() == 17 ? 8 : 0);
    }
}

// For the motion codes param 1 starts and 0 stops; for a tap it is the row index.
void CTableView::onEvent(int code, int param) {
    switch (code) {
    case kEventTap: {
        TableItem* row = getItem(param);
        stopTimer(kTimerFling, &m_flingTimer);
        stopTimer(kTimerTopBounce, &m_topBounceTimer);
        stopTimer(kTimerBottomBounce, &m_bottomBounceTimer);
        stopTimer(kTimerFade, &m_fadeTimer);
        m_scrollBarVisible = false;
        // The motion has already been stopped by now, even if the index has no row.
        if (!row) {
            return;
        }
        if (m_editTapPending && style() == 10) {
            row->mark = row->mark ? 0 : 1;
            m_editTapPending = false;
            invalidateAll();
        } else {
            row->rowButtonPressed = 0;
            // This is how a tap reaches the host, which reads selectedIndex.
            m_selectedIndex = param;
        }
        break;
    }
    case kTimerFling:
        if (param == 0) {
            m_velocity = 0;
            stopTimer(kTimerFling, &m_flingTimer);
            m_flinging = false;
        } else {
            startTimer(kTimerFling, 10, &m_flingTimer);
        }
        break;
    case kTimerTopBounce:
    case kTimerBottomBounce: {
        UINT_PTR* field = code == kTimerTopBounce ? &m_topBounceTimer : &m_bottomBounceTimer;
        if (param == 0) {
            stopTimer((UINT_PTR)code, field);
            break;
        }
        // The top bounce returns to 0, and so does the bottom bounce when the content is shorter
        // than the view, because there is nothing to scroll.
        int target = 0;
        if (code == kTimerBottomBounce && m_contentHeight >= view()) {
            target = view() - m_contentHeight - (style() == 17 ? 8 : 0);
        }
        m_bounceStart = m_offset;
        m_bounceDelta = target - m_offset;
        m_bounceElapsed = 0;
        m_bounceDuration = 500.0;
        m_bounceStartTick = GetTickCount();
        startTimer((UINT_PTR)code, 10, field);
        break;
    }
    default:
        break;
    }
}

int CTableView::onLButtonDown(const TableViewMessage& msg, TableViewOutput&) {
    if (m_window) {
        // Capture keeps moves and the release coming when the finger leaves the window;
        // onLButtonUp gives it back.
        SetCapture(m_window);
    }
    const int x = xOf(msg.lParam);
    const int y = yOf(msg.lParam);
    m_lastY = y;
    m_lastX = x;
    m_rowButtonTapped = false;
    // Every press starts without a selection, so that a release reports only what this press tapped.
    m_selectedIndex = -1;
    int bottomLimit = m_contentHeight;
    if (style() == 12 || style() == 14) {
        // In these two styles one row height is exchanged for 197: content of 1000 with rows of 80
        // gives 1117.
        bottomLimit = m_contentHeight - rowHeight() + 197;
    }
    if (!inside(m_bounds, x, y)) {
        return 0;
    }
    // The press lies above the first row of a pulled-down list, so it springs back and m_pressed
    // stays unset.
    if (m_offset > y) {
        notify(kTimerTopBounce, 1);
        return 0;
    }
    // Below the last row: with content of 1000 and offset -600 the rows end at 400. Such a press
    // starts the bottom bounce instead of a drag.
    if (y > bottomLimit - std::abs(m_offset)) {
        notify(kTimerBottomBounce, 1);
        return 0;
    }
    m_pressed = true;
    m_pressActive = true;
    m_pressTick = GetTickCount();
    m_pressOffset = m_offset;
    m_pressX = x;
    m_pressY = y;
    m_tapCandidate = false;
    m_editTapPending = false;
    // Touching a moving list just stops it. No row has been selected at this point, so the release
    // cannot become a tap.
    if (m_flinging) {
        m_flinging = false;
        m_showPressed = false;
        notify(kTimerFling, 0);
        return 1;
    }
    if (!hitTest(x, y)) {
        return 0;
    }
    const ItemImageBMP* pressedButton = styleImage(kRowButtonPressed);
    const int buttonWidth = pressedButton ? pressedButton->width : 0;
    // The button zone runs to the right edge: on a screen 480 wide with a button of 60 it starts
    // at 378. Without a button image the width counts as 0.
    if (rowButtonsOn() && x >= m_screenWidth - buttonWidth - 42) {
        m_rowButtonTapped = true;
        m_showPressed = false;
        // The index was reset to -1 above, so this lookup relies on hitTest having stored the row
        // it hit.
        TableItem* row = item((size_t)m_selectedIndex);
        row->rowButtonPressed = row->rowButtonPressed ? 0 : 1;
        invalidateAll();
        return 0;
    }
    // A nonzero field means the delay is already running and is not restarted.
    if (!m_pressTimer) {
        startTimer(kTimerPressDelay, 40, &m_pressTimer);
    }
    return 0;
}

int CTableView::onMouseMove(const TableViewMessage& msg, TableViewOutput& out) {
    const DWORD now = GetTickCount();
    const int x = xOf(msg.lParam);
    const int y = yOf(msg.lParam);
    if (m_pressed && inside(m_bounds, x, y)) {
        if (m_flinging) {
            if (m_pressTimer) {
                stopTimer(kTimerPressDelay, &m_pressTimer);
            }
            return 1;
        }
        const int dy = y - m_pressY;
        const ItemImageBMP* pressedButton = styleImage(kRowButtonPressed);
        const int buttonWidth = pressedButton ? pressedButton->width : 0;
        // Sliding left takes the button press back; with the numbers above the limit is 399, not
        // the 378 of the press zone.
        if (rowButtonsOn() && m_rowButtonTapped && x < m_screenWidth - buttonWidth - 21) {
            m_rowButtonTapped = false;
        }
        // m_lastY is not updated below the threshold, so the first real step catches up: a press
        // at 300 followed by 310 and 325 moves the list by 25 at once.
        if (std::abs(dy) < kDragThreshold) {
            return 1;
        }
        m_offset = m_offset - m_lastY + y;
        m_lastY = y;
        m_lastX = x;
        // A step in the millisecond of the press counts as one millisecond, so the speed stays finite.
        const DWORD elapsed = now - m_pressTick;
        // The average speed since the press in pixels per millisecond: 60 pixels in 200 ms give
        // 0.3. Upward drags give a negative speed.
        m_velocity = (double)dy / (double)(elapsed == 0 ? 1 : elapsed);
        // The first fling tick counts from here, so time the finger rests before the release
        // already slows the fling.
        m_lastFlingTick = now;
        m_tapCandidate = false;
        m_showPressed = false;
        out.rect = m_bounds;
        if (m_pressTimer) {
            stopTimer(kTimerPressDelay, &m_pressTimer);
        }
        m_scrollBarVisible = true;
        stopTimer(kTimerFade, &m_fadeTimer);
        m_scrollBarAlpha = 255;
        return 1;
    }
    // Reached when the finger leaves the list, and also by a move without a press. The latter
    // clears the index of an earlier tap, so the host has to read it before the next move arrives.
    if (m_selectedIndex != -1) {
        m_selectedIndex = -1;
        m_showPressed = false;
        out.rect = m_bounds;
        return 1;
    }
    return 0;
}

// Returns 1 above the top, 2 below the bottom, 0 if nothing had to move and 3 after a snap. Past
// an end the offset stays as it is and the caller starts the bounce. Content shorter than the view
// gives 2 even at offset 0.
int CTableView::settle() {
    if (m_offset > 0) {
        return 1;
    }
    if (m_offset < view() - m_contentHeight) {
        return 2;
    }
    const int rh = rowHeight();
    if (rh <= 0) {
        return 0;
    }
    const int r = m_offset % rh;
    if (r == 0) {
        return 0;
    }
    // The remainder of a negative offset is negative. With rows of 80, -130 leaves -50, which is
    // past half, and goes to -160; -110 leaves -30 and goes back to -80.
    if (r < -(rh / 2)) {
        m_offset = m_offset - r - rh;
    } else {
        m_offset = m_offset - r;
    }
    return 3;
}

// A long enough drag becomes a fling with the speed of the last move; a shorter one places the
// list at the press offset plus dy, replacing what settle set.
void CTableView::endDrag(int y) {
    const int dy = y - m_pressY;
    if (std::abs(dy) >= kDragThreshold) {
        m_flinging = true;
        m_tapCandidate = false;
    } else {
        m_offset = m_pressOffset + dy;
    }
}

int CTableView::onLButtonUp(const TableViewMessage& msg, TableViewOutput& out) {
    if (GetCapture() == m_window && m_window) {
        ReleaseCapture();
    }
    const int x = xOf(msg.lParam);
    const int y = yOf(msg.lParam);
    if (m_pressTimer) {
        stopTimer(kTimerPressDelay, &m_pressTimer);
    }
    // The index may be -1 or out of range after a drag out of the list, so it is checked before
    // the lookup.
    TableItem* row =
        m_selectedIndex >= 0 && m_selectedIndex < m_itemCount ? item((size_t)m_selectedIndex) : nullptr;
    if (m_pressed && inside(m_bounds, x, y) && row) {
        row->rowButtonPressed = 0;
        m_pressed = false;
        m_pressActive = false;
        if (m_tapCandidate) {
            m_showPressed = false;
            // An empty rectangle tells the host to repaint nothing although 1 is returned.
            out.rect = RECT{};
            notify(kEventTap, m_selectedIndex);
            return 1;
        }
        // Has to come before endDrag: a list pulled past an end must bounce, not fling.
        const int s = settle();
        if (s == 1 || s == 2) {
            m_selectedIndex = -1;
            notify(s == 1 ? kTimerTopBounce : kTimerBottomBounce, 1);
            return 1;
        }
        endDrag(y);
        out.rect = m_bounds;
        // Cleared so that the host does not take the end of a drag for a tap.
        m_selectedIndex = -1;
        if (m_flinging) {
            notify(kTimerFling, 1);
            m_scrollBarVisible = true;
        } else if (m_scrollBarVisible) {
            startTimer(kTimerFade, 10, &m_fadeTimer);
        }
        return 1;
    }
    // A release outside the list or without a row never flings; it bounces back or snaps to a row.
    if (m_pressed) {
        m_pressed = false;
        m_pressActive = false;
        m_showPressed = false;
        const int s = settle();
        if (s == 1 || s == 2) {
            m_selectedIndex = -1;
            notify(s == 1 ? kTimerTopBounce : kTimerBottomBounce, 1);
        }
        out.rect = m_bounds;
        return 1;
    }
    return 0;
}

int CTableView::onTimer(const TableViewMessage& msg, TableViewOutput& out) {
    const DWORD now = GetTickCount();
    switch (msg.wParam) {
    case kTimerFling: {
        stopTimer(kTimerBottomBounce, &m_bottomBounceTimer);
        stopTimer(kTimerTopBounce, &m_topBounceTimer);
        stopTimer(kTimerFade, &m_fadeTimer);
        if (m_offset > 0 || m_offset < view() - m_contentHeight) {
            // Remembered before the fling is stopped, then used to choose the end to bounce from.
            const bool top = m_offset > 0;
            notify(kTimerFling, 0);
            m_flinging = false;
            m_velocity = 0;
            notify(top ? kTimerTopBounce : kTimerBottomBounce, 1);
            return 0;
        }
        const double dt = (double)(DWORD)(now - m_lastFlingTick);
        // The speed falls by a thousandth per millisecond: 0.5 over a 10 ms tick becomes 0.495 and
        // moves 4 pixels after truncation. After a gap of more than a second d would exceed the
        // speed and reverse it, so it is set to 0 instead.
        const double d = m_velocity * dt * 0.001;
        if (std::fabs(d) > std::fabs(m_velocity)) {
            m_velocity = 0;
        } else {
            m_velocity -= d;
        }
        const int step = (int)(dt * m_velocity);
        // Less than one whole pixel in this tick ends the fling, and the thumb starts to fade.
        if (step == 0) {
            notify(kTimerFling, 0);
            m_flinging = false;
            m_velocity = 0;
            startTimer(kTimerFade, 10, &m_fadeTimer);
        }
        m_offset += step;
        m_lastFlingTick = now;
        out.rect = m_bounds;
        return 1;
    }
    case kTimerTopBounce:
    case kTimerBottomBounce: {
        if (m_flingTimer) {
            notify(kTimerFling, 0);
        }
        m_bounceElapsed = (double)(DWORD)(now - m_bounceStartTick);
        if (m_bounceElapsed < m_bounceDuration) {
            const double t = m_bounceElapsed / m_bounceDuration;
            // Fast at first, then slowing down: after 250 of 500 ms e is 0.875, so a bounce from
            // 80 to 0 already stands at 10.
            const double e = std::pow(t - 1.0, 3.0) + 1.0;
            m_offset = m_bounceStart + (int)(e * m_bounceDelta);
        } else {
            stopTimer(msg.wParam, msg.wParam == kTimerTopBounce ? &m_topBounceTimer : &m_bottomBounceTimer);
            // Sets the exact target, so neither a late last tick nor truncation leaves the list
            // beside it.
            m_offset = m_bounceStart + m_bounceDelta;
            m_flinging = false;
            startTimer(kTimerFade, 10, &m_fadeTimer);
        }
        out.rect = m_bounds;
        return 1;
    }
    // Fires once and clears its field, which lets the next press arm the delay again.
    case kTimerPressDelay:
        m_flinging = false;
        stopTimer(kTimerFling, &m_flingTimer);
        stopTimer(kTimerPressDelay, &m_pressTimer);
        out.rect = m_bounds;
        return 1;
    case kTimerFade:
        // The thumb goes 255, 192, 129, 66, 3; the next tick finds less than 63, hides the bar and
        // restores 255 for its next appearance. A fling holds the fade.
        if (m_scrollBarAlpha >= 63 && m_scrollBarVisible) {
            if (!m_flinging) {
                m_scrollBarAlpha -= 63;
            }
        } else {
            m_scrollBarAlpha = 255;
            stopTimer(kTimerFade, &m_fadeTimer);
            m_scrollBarVisible = false;
        }
        out.rect = m_bounds;
        return 1;
    case kTimerEditIn:
        // Text and check box move together. From the resting 15 the text reaches 85 after seven
        // steps, and the next tick resets the counter and ends the slide.
        if (g_editInSteps < 8 && editTextX() < 85) {
            m_checkBoxPlace.left += 10;
            m_checkBoxPlace.right += 10;
            ++g_editInSteps;
            m_checkAlpha = 255;
            setEditTextX(editTextX() + 10);
        } else {
            g_editInSteps = 0;
            stopTimer(kTimerEditIn, nullptr);
        }
        out.rect = m_bounds;
        return 1;
    case kTimerEditOut:
        // The box keeps its place while its alpha drops by 50 per tick; once the text is back at
        // 15, the box jumps to its starting position off the left edge.
        if (editTextX() <= 15) {
            setEditTextX(15);
            m_checkBoxPlace.left = -45;
            m_checkBoxPlace.right = 8;
            stopTimer(kTimerEditOut, nullptr);
            m_checkAlpha = 0;
        } else {
            setEditTextX(editTextX() - 10);
            m_checkAlpha = std::max(0, m_checkAlpha - 50);
        }
        out.rect = m_bounds;
        return 1;
    default:
        return 0;
    }
}
