// Text on DCs: ExtTextOutW, the extents and metrics, and DrawTextW's layout.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include "internal.h"

namespace platform::gdi {

namespace {

using FontPtr = std::shared_ptr<const fontengine::Font>;

// Returns a shared reference, so the font stays alive for measuring after the lock is released,
// even if its GDI object is deleted meanwhile. Null for an unknown DC.
FontPtr fontOf(HDC dc) {
    std::lock_guard<std::recursive_mutex> g(win::gdiMutex());
    DeviceContext* d = win::findDC(dc);
    return d ? dcFont(d)->font : nullptr;
}

// Draws one run with its cell's top-left at (x, y) (logical): the cell filled first when opaque, the
// coverage blended in the text colour, everything inside the DC's clip and *clip (logical) when given.
void drawRun(DrawTarget& t, const fontengine::Font& font, LONG x, LONG y, const wchar_t* text, size_t n,
             const int* dx, const RECT* clip, bool opaqueCell) {
    const int cellHeight = font.metrics().height;
    // pens[i] is the left edge of character i relative to x, and the extra last entry is the whole
    // advance: widths 7 and 5 give 0, 7, 12.
    std::vector<int> pens(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        pens[i + 1] = pens[i] + (dx ? dx[i] : font.advance(text[i]));
    }
    const LONG advance = pens[n];
    // The area to touch, in surface coordinates: the clip rectangles cut by *clip.
    std::vector<RECT> area = t.clip;
    if (clip) {
        // *clip is logical while the area is in surface coordinates, so it is converted before the
        // two are intersected.
        RECT c{t.sx(clip->left), t.sy(clip->top), t.sx(clip->right), t.sy(clip->bottom)};
        for (RECT& r : area) {
            r = win::rectIntersect(r, c);
        }
    }
    const LONG sx = t.sx(x), sy = t.sy(y);
    if (opaqueCell) {
        // The cell spans the advance and the font height, not the ink, so blanks get a background
        // as well.
        RECT cell{sx, sy, sx + advance, sy + cellHeight};
        uint32_t bk = pixelOf(t.dc->bkColor, t.surface);
        for (const RECT& r : area) {
            RECT f = win::rectIntersect(r, cell);
            for (LONG py = f.top; py < f.bottom; ++py) {
                std::fill(t.row(py) + f.left, t.row(py) + f.right, bk);
            }
        }
    }
    // Coverage over the ink box of the run (glyphs may reach outside their cells).
    RECT ink = font.inkBounds(text, n);
    if (dx) { // with caller advances the ink moves; take the widest reach
        ink = RECT{std::min<LONG>(ink.left, 0) - cellHeight, ink.top, advance + cellHeight, ink.bottom};
    }
    // A run of blanks has no ink. Its background has already been filled at this point.
    if (win::rectEmpty(ink)) {
        return;
    }
    const LONG bw = ink.right - ink.left, bh = ink.bottom - ink.top;
    if (int64_t(bw) * bh > kMaxPixels) {
        return;
    }
    std::vector<uint8_t> cover(size_t(bw) * size_t(bh), 0);
    if (dx) {
        for (size_t i = 0; i < n; ++i) {
            // With caller advances each glyph is rendered alone at its own pen position.
            // Subtracting ink.left moves the box's left edge to column 0: with ink.left = -20 the
            // origin lies at column 20.
            font.renderCoverage(text + i, 1, pens[i] - ink.left, -ink.top, cover.data(), bw, bh, bw);
        }
    } else {
        font.renderCoverage(text, n, -ink.left, -ink.top, cover.data(), bw, bh, bw);
    }
    const uint32_t colour = pixelOf(t.dc->textColor, t.surface);
    // Surface position of the coverage buffer's first pixel, used below to turn surface
    // coordinates back into buffer indexes.
    const LONG ox = sx + ink.left, oy = sy + ink.top;
    RECT box{ox, oy, ox + bw, oy + bh};
    for (const RECT& r : area) {
        RECT f = win::rectIntersect(r, box);
        for (LONG py = f.top; py < f.bottom; ++py) {
            const uint8_t* c = cover.data() + size_t(py - oy) * size_t(bw);
            uint32_t* d = t.row(py);
            for (LONG px = f.left; px < f.right; ++px) {
                uint32_t a = c[px - ox];
                if (!a) {
                    continue;
                }
                uint32_t p = d[px], out = 0;
                for (int k = 0; k < 3; ++k) {
                    int dv = int((p >> (8 * k)) & 0xFF), tv = int((colour >> (8 * k)) & 0xFF);
                    // Moves the channel towards the text colour by a / 255. Integer division
                    // truncates towards zero, so the rounding term takes the sign of the
                    // difference. From 0 to 255 with a = 128 the result is 128; from 255 to 0 it
                    // is 127. Full coverage gives exactly the text colour.
                    int v = dv + ((tv - dv) * int(a) + (tv >= dv ? 127 : -127)) / 255;
                    out |= uint32_t(v) << (8 * k);
                }
                // The loop builds only the three colour bytes, so the surface's opaque bits are
                // put back here.
                d[px] = out | t.surface.opaque;
            }
        }
    }
}

// Includes the ideographic space 0x3000. Line ends are not blanks here, as DrawTextW splits at
// them beforehand.
bool isSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == 0x3000;
}

// Characters between which a line may break without a blank: Hangul, kana, CJK ideographs, full-width forms.
bool isCjk(wchar_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Punctuation that must not begin a line, and that must not end one.
bool closing(wchar_t c) {
    // wcschr also finds the terminator of its string, so a zero character has to be excluded
    // explicitly.
    return wcschr(L".,!?:;)]}%\x2026\x3001\x3002\xFF09\xFF0C\xFF0E", c) != nullptr && c != 0;
}
bool opening(wchar_t c) {
    return wcschr(L"([{\xFF08", c) != nullptr && c != 0;
}

bool canBreakBefore(const std::wstring& s, size_t i) {
    // Reads the character before i, so i must be at least 1. The prohibitions are tested first and
    // outrank the permissions: even between ideographs there is no break before a closing mark or
    // after an opening one. A break falls after blanks, not before them.
    wchar_t c = s[i], p = s[i - 1];
    if (isSpace(c) || closing(c) || opening(p)) {
        return false;
    }
    return isSpace(p) || isCjk(c) || isCjk(p);
}

struct Layout {
    // Only a reference, so the font has to outlive the layout.
    const fontengine::Font& font;
    int width(const std::wstring& s) const { return font.measure(s.data(), s.size()).cx; }
};

void trimRight(std::wstring& s) {
    while (!s.empty() && isSpace(s.back())) {
        s.pop_back();
    }
}

// Breaks one paragraph into lines of at most maxWidth pixels where it can.
void wrap(const Layout& l, const std::wstring& s, LONG maxWidth, std::vector<std::wstring>& lines) {
    // An empty paragraph still produces a line, which keeps blank lines in the text visible.
    if (s.empty()) {
        lines.emplace_back();
        return;
    }
    size_t pos = 0;
    const size_t n = s.size();
    // Each pass takes one line. Breaks are considered only beyond pos, so at least one character
    // is consumed and the loop ends.
    while (pos < n) {
        int64_t w = 0;
        size_t lastBreak = std::wstring::npos, i = pos;
        for (; i < n; ++i) {
            if (i > pos && canBreakBefore(s, i)) {
                // Reached when the first word alone is too wide. It had no earlier break to return
                // to, so it runs on to the first possible one and stays over-long.
                if (w > maxWidth) {
                    break; // a word wider than the line ends here
                }
                lastBreak = i;
            }
            w += l.font.advance(s[i]);
            // Blanks never trigger a break, as they are trimmed from the line's end. With 10
            // pixels per character and a limit of 50, "abc def" passes the limit at "e" with 60,
            // goes back to the break at index 4 and yields "abc".
            if (!isSpace(s[i]) && w > maxWidth && lastBreak != std::wstring::npos) {
                i = lastBreak;
                break;
            }
        }
        std::wstring line = s.substr(pos, i - pos);
        trimRight(line);
        lines.push_back(line);
        pos = i;
        // Blanks at the break belong to neither line. Those at the start of the paragraph are
        // kept.
        while (pos < n && isSpace(s[pos])) {
            ++pos;
        }
    }
}

// Cuts a line that is wider than maxWidth and ends it with "...".
void ellipsize(const Layout& l, std::wstring& line, LONG maxWidth, bool atWord) {
    if (l.width(line) <= maxWidth) {
        return;
    }
    const std::wstring dots = L"...";
    const int room = int(maxWidth) - l.width(dots);
    int fit = 0;
    // If not even the dots leave room, fit stays 0 and the line becomes just the dots.
    if (room > 0) {
        l.font.measure(line.data(), line.size(), room, &fit);
    }
    size_t keep = size_t(fit);
    if (atWord) {
        // The search begins at the cut itself, so a blank there means the last word fits whole.
        // For "open file" with six fitting characters the blank at 4 is found, giving "open...".
        // Without a usable blank the cut stays inside the word.
        size_t sp = line.find_last_of(L' ', keep);
        if (sp != std::wstring::npos && sp > 0 && sp <= keep) {
            keep = sp;
        }
    }
    line = line.substr(0, keep);
    trimRight(line);
    line += dots;
}

std::wstring stripPrefixes(const std::wstring& s) {
    std::wstring out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == L'&' && i + 1 < s.size()) {
            ++i; // "&x" shows x, "&&" shows "&"
        } else if (s[i] == L'&') {
            // A single "&" at the very end has nothing to mark and is dropped.
            continue;
        }
        out += s[i];
    }
    return out;
}

} // namespace

} // namespace platform::gdi

using namespace platform::gdi;

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const int* dx) {
    DrawScope scope(dc);
    DrawTarget& t = scope.target();
    if (!scope.ok() || !t.dc) {
        return FALSE;
    }
    // Done before the text is looked at, so a call without any text can be used just to fill a
    // rectangle.
    if ((options & ETO_OPAQUE) && rect) {
        RECT r{t.sx(rect->left), t.sy(rect->top), t.sx(rect->right), t.sy(rect->bottom)};
        t.fill(r, pixelOf(t.dc->bkColor, Surface{}));
    }
    if (!text || count == 0) {
        return TRUE;
    }
    FontObject* f = dcFont(t.dc);
    if (!f->font) {
        return FALSE;
    }
    const platform::fontengine::Font& font = *f->font;
    LONG width = 0;
    for (UINT i = 0; i < count; ++i) {
        // Must add up the same advances as drawRun, or aligned text would be shifted against its
        // position.
        width += dx ? dx[i] : font.advance(text[i]);
    }
    UINT align = t.dc->textAlign;
    // The bits of TA_CENTER include that of TA_RIGHT, so the whole pattern is compared and
    // centring is tested first. TA_BASELINE and TA_BOTTOM below overlap in the same way.
    if ((align & TA_CENTER) == TA_CENTER) {
        x -= width / 2;
    } else if (align & TA_RIGHT) {
        x -= width;
    }
    if ((align & TA_BASELINE) == TA_BASELINE) {
        // drawRun expects the top of the cell, so a baseline or bottom position is moved up to it.
        y -= font.metrics().ascent;
    } else if (align & TA_BOTTOM) {
        y -= font.metrics().height;
    }
    drawRun(t, font, x, y, text, count, dx, (options & ETO_CLIPPED) && rect ? rect : nullptr,
            t.dc->bkMode == OPAQUE);
    return TRUE;
}

BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE size) {
    // A null text is accepted only together with a count of 0.
    if (count < 0 || (!text && count > 0)) {
        return FALSE;
    }
    auto font = fontOf(dc);
    if (!font) {
        return FALSE;
    }
    int fitting = 0;
    // The extent limit matters only when the caller wants the fitting count; otherwise -1 is
    // passed in its place.
    SIZE s = font->measure(text, size_t(count), fit ? maxExtent : -1, fit ? &fitting : nullptr, dx);
    if (fit) {
        *fit = fitting;
    }
    if (size) {
        *size = s;
    }
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size) {
    return GetTextExtentExPointW(dc, text, count, 0, nullptr, nullptr, size);
}

BOOL GetTextMetricsW(HDC dc, LPTEXTMETRICW tm) {
    if (!tm) {
        return FALSE;
    }
    auto font = fontOf(dc);
    if (!font) {
        return FALSE;
    }
    // The reference is into the font, which the local shared pointer keeps alive.
    const auto& m = font->metrics();
    *tm = TEXTMETRICW{};
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internalLeading;
    tm->tmExternalLeading = m.externalLeading;
    tm->tmAveCharWidth = m.aveCharWidth;
    tm->tmMaxCharWidth = m.maxCharWidth;
    tm->tmWeight = m.weight;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 192;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = L'?';
    tm->tmBreakChar = L' ';
    tm->tmItalic = m.italic ? 1 : 0;
    tm->tmCharSet = DEFAULT_CHARSET;
    return TRUE;
}

int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    if (!text || !rect) {
        return 0;
    }
    if (count < 0) {
        count = int(wcslen(text));
    }
    auto fontRef = fontOf(dc);
    if (!fontRef) {
        return 0;
    }
    const platform::fontengine::Font& font = *fontRef;
    Layout layout{font};
    std::wstring s(text, size_t(count));
    // Removed before any measuring, so widths and breaks count only the characters that are drawn.
    if (!(format & DT_NOPREFIX)) {
        s = stripPrefixes(s);
    }
    const LONG width = rect->right - rect->left;
    const int lineHeight =
        font.metrics().height + ((format & DT_EXTERNALLEADING) ? font.metrics().externalLeading : 0);
    std::vector<std::wstring> lines;
    if (format & DT_SINGLELINE) {
        lines.push_back(s);
    } else {
        size_t start = 0;
        // Runs one step past the end to store the last paragraph. An empty string therefore gives
        // one empty line, and a trailing line end adds an empty line.
        for (size_t i = 0; i <= s.size(); ++i) {
            if (i < s.size() && s[i] != L'\n' && s[i] != L'\r') {
                continue;
            }
            std::wstring paragraph = s.substr(start, i - start);
            if (format & DT_WORDBREAK) {
                wrap(layout, paragraph, width, lines);
            } else {
                lines.push_back(paragraph);
            }
            // A carriage return with a line feed counts as one line end; either one alone counts
            // too.
            if (i + 1 < s.size() && s[i] == L'\r' && s[i + 1] == L'\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    // Works on the finished lines, so the shortened text is also what DT_CALCRECT measures.
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) {
        for (auto& line : lines) {
            ellipsize(layout, line, width, (format & DT_WORD_ELLIPSIS) != 0);
        }
    }
    const int total = lineHeight * int(lines.size());
    // Only measures: the rectangle gets the width of the widest line and the total height, and
    // nothing is drawn.
    if (format & DT_CALCRECT) {
        LONG widest = 0;
        for (const auto& line : lines) {
            widest = std::max<LONG>(widest, layout.width(line));
        }
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    LONG top = rect->top;
    bool fromTop = true;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) {
            // A 30 pixel high rectangle at 0 with a line height of 16 puts the top at 7. Vertical
            // alignment applies to single-line text only.
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
            fromTop = false;
        } else if (format & DT_BOTTOM) {
            top = rect->bottom - lineHeight;
            fromTop = false;
        }
    }
    // Opened only now, so a call that just measures does not need a drawable target.
    DrawScope scope(dc);
    DrawTarget& t = scope.target();
    if (!scope.ok() || !t.dc) {
        return 0;
    }
    const bool opaqueCell = t.dc->bkMode == OPAQUE;
    const RECT* clip = (format & DT_NOCLIP) ? nullptr : rect;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::wstring& line = lines[i];
        LONG lw = layout.width(line), x = rect->left;
        if (format & DT_CENTER) {
            // A line wider than the rectangle gets a negative offset and sticks out on both sides,
            // where the clip cuts it unless DT_NOCLIP is set.
            x = rect->left + (width - lw) / 2;
        } else if (format & DT_RIGHT) {
            x = rect->right - lw;
        }
        // An empty line draws nothing but still takes up its height, since positions follow from
        // i.
        if (!line.empty()) {
            drawRun(t, font, x, top + LONG(i) * lineHeight, line.data(), line.size(), nullptr, clip,
                    opaqueCell);
        }
    }
    // For centred or bottom text the height is counted from the rectangle's top to the end of the
    // line: with the top at 7 and a line height of 16 this is 23.
    return fromTop ? total : top + lineHeight - rect->top;
}
