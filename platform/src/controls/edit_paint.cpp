// Painting and measuring the EDIT: the parent's colours, the text scrolled to keep the caret in view, the
// selection, the caret and the input method's composing character.
#include <algorithm>
#include <vector>

#include "internal.h"

namespace platform::controls {

namespace {

// The x of every position of text (size + 1 entries), from the text's start.
std::vector<int> advances(HDC dc, const std::wstring& text) {
    // Entry 0 stays 0 and each later entry is the width up to that position: characters 10, 8 and
    // 6 wide give 0, 10, 18, 24. Empty text still yields one entry, so back() is valid.
    std::vector<int> x(text.size() + 1, 0);
    if (!text.empty()) {
        std::vector<int> dx(text.size(), 0);
        SIZE size{};
        // With a null fit count the maximum extent of 0 is ignored, and dx is filled for the whole
        // string.
        GetTextExtentExPointW(dc, text.c_str(), (int)text.size(), 0, nullptr, dx.data(), &size);
        for (size_t i = 0; i < text.size(); ++i) {
            x[i + 1] = dx[i];
        }
    }
    return x;
}

// Holds a window DC with the control's font selected for one measurement. The destructor puts the
// old font back before releasing the DC; a copy would release it twice, so copying is deleted.
class FontDC {
public:
    FontDC(HWND hwnd, HFONT font) : _hwnd(hwnd), _dc(GetDC(hwnd)) {
        _old = SelectObject(_dc, font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
    }
    ~FontDC() {
        SelectObject(_dc, _old);
        ReleaseDC(_hwnd, _dc);
    }
    FontDC(const FontDC&) = delete;
    FontDC& operator=(const FontDC&) = delete;
    HDC get() const { return _dc; }

private:
    HWND _hwnd;
    HDC _dc;
    HGDIOBJ _old;
};

// The text as shown: the composing character inserted at the caret.
std::wstring shown(HWND hwnd, const EditState& s, size_t* caret) {
    std::wstring text = editText(hwnd);
    // The caret is clamped since insert throws past the end. The clamped index is handed back so
    // that the caller's lookups match the returned string.
    const size_t at = std::min(s.caret, text.size());
    text.insert(at, s.composing);
    if (caret) {
        *caret = at;
    }
    return text;
}

} // namespace

// Gives the client x of a position. A prefix 40 wide, a composing character 12 wide and scroll 20
// give 1 + 40 + 12 - 20 = 33. The 1 is the left margin, the same as in editHitTest and paintEdit.
int editCaretX(HWND hwnd, EditState& s, size_t position) {
    FontDC dc(hwnd, s.font);
    const std::wstring text = editText(hwnd);
    std::vector<int> x = advances(dc.get(), text.substr(0, std::min(position, text.size())));
    int width = x.back();
    // Positions from the caret on lie behind the composing character and shift by its width.
    if (!s.composing.empty() && position >= s.caret) {
        SIZE size{};
        GetTextExtentPoint32W(dc.get(), s.composing.c_str(), (int)s.composing.size(), &size);
        width += size.cx;
    }
    return 1 + width - s.scroll;
}

size_t editHitTest(HWND hwnd, EditState& s, int clientX) {
    FontDC dc(hwnd, s.font);
    const std::wstring text = editText(hwnd);
    std::vector<int> x = advances(dc.get(), text);
    // Undoes the margin and scroll, then takes the nearest boundary between characters. With
    // boundaries 0, 10, 18 and no scroll, client x 16 gives target 15 and position 2. A tie keeps
    // the earlier one, and clicks beyond either end give the first or last position.
    const int target = clientX - 1 + s.scroll;
    size_t best = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        if (std::abs(x[i] - target) < std::abs(x[best] - target)) {
            best = i;
        }
    }
    return best;
}

void paintEdit(HWND hwnd, EditState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) {
        return;
    }
    RECT client;
    GetClientRect(hwnd, &client);
    HWND parent = GetParent(hwnd);
    // The parent is asked at each paint and may set the text colours on this DC while answering;
    // the text below is drawn with them.
    HGDIOBJ answer =
        parent ? (HGDIOBJ)SendMessageW(parent, WM_CTLCOLOREDIT, (WPARAM)dc, (LPARAM)hwnd) : nullptr;
    if (!answer) {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    } else if (GetObjectType(answer) == OBJ_BRUSH) {
        FillRect(dc, &client, (HBRUSH)answer);
    } // any other answer: no background, the parent's pixels stay

    HGDIOBJ oldFont = SelectObject(dc, s.font ? (HGDIOBJ)s.font : GetStockObject(SYSTEM_FONT));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // Centres the line vertically: a client 30 high and a font 20 high start at 5. A font taller
    // than the client starts at 0, so its top stays visible.
    const int top = std::max(0, (int)((client.bottom - client.top - tm.tmHeight) / 2));
    size_t caret = 0;
    const std::wstring text = shown(hwnd, s, &caret);
    std::vector<int> x = advances(dc, text);
    const int origin = 1 - s.scroll;
    ExtTextOutW(dc, origin, top, ETO_CLIPPED, &client, text.c_str(), (UINT)text.size(), nullptr);

    // The selection, in the text without the composing character (composing replaced it already).
    const size_t a = std::min(s.anchor, s.caret), b = std::max(s.anchor, s.caret);
    const bool showSelection = s.focused || (GetWindowLongW(hwnd, GWL_STYLE) & ES_NOHIDESEL);
    // The last test keeps x[b] inside the array if the selection reaches past the text.
    if (a != b && showSelection && s.composing.empty() && b < x.size()) {
        RECT sel{origin + x[a], top, origin + x[b], top + tm.tmHeight};
        IntersectRect(&sel, &sel, &client);
        FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
        COLORREF oldColor = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        int oldMode = SetBkMode(dc, TRANSPARENT);
        // The selected part is drawn again over the highlight, clipped to it. Transparent mode
        // keeps the text background from covering the fill.
        ExtTextOutW(dc, origin + x[a], top, ETO_CLIPPED, &sel, text.c_str() + a, (UINT)(b - a), nullptr);
        SetBkMode(dc, oldMode);
        SetTextColor(dc, oldColor);
    }
    // Read after the selection code has restored the colour, so the underline and caret use the
    // parent's text colour and not the highlight's.
    const COLORREF ink = GetTextColor(dc);
    if (!s.composing.empty()) {
        // The composing character is underlined where it stands.
        const int left = origin + x[caret];
        const int right = origin + x[caret + s.composing.size()];
        RECT line{left, top + tm.tmHeight - 1, right, top + tm.tmHeight};
        HBRUSH brush = CreateSolidBrush(ink);
        FillRect(dc, &line, brush);
        DeleteObject(brush);
    }
    if (s.focused) {
        // The caret stands behind the composing character. The index is valid because x was
        // measured from the text with that character in it and has one entry more than its length.
        const int cx = origin + x[caret + s.composing.size()];
        RECT bar{cx, top, cx + 1, top + tm.tmHeight};
        HBRUSH brush = CreateSolidBrush(ink);
        FillRect(dc, &bar, brush);
        DeleteObject(brush);
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

} // namespace platform::controls
