/*
 * Implements set operations on an area held as a list of non-empty rectangles that do not overlap.
 * Adding a rectangle first cuts away what the list already covers, using the same splitting that
 * subtraction does, and appends only the rest. Because the pieces stay disjoint, the area is a
 * plain sum and a point lies in one piece at most. Right and bottom edges are exclusive, so pieces
 * may share an edge without overlapping.
 */
#include "region.h"

namespace platform::win {

RECT Region::bounds() const {
    if (_rects.empty()) {
        return RECT{0, 0, 0, 0};
    }
    RECT b = _rects[0];
    for (const RECT& r : _rects) {
        b.left = r.left < b.left ? r.left : b.left;
        b.top = r.top < b.top ? r.top : b.top;
        b.right = r.right > b.right ? r.right : b.right;
        b.bottom = r.bottom > b.bottom ? r.bottom : b.bottom;
    }
    return b;
}

long long Region::area() const {
    long long a = 0;
    for (const RECT& r : _rects) {
        // The cast makes the product long long: 100000 by 100000 is 10,000,000,000, which 32 bits
        // cannot hold.
        a += (long long)(r.right - r.left) * (r.bottom - r.top);
    }
    return a;
}

bool Region::contains(LONG x, LONG y) const {
    for (const RECT& r : _rects) {
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            return true;
        }
    }
    return false;
}

void Region::add(const RECT& r) {
    if (rectEmpty(r)) {
        return;
    }
    // Keep the pieces disjoint: add only what no existing piece covers.
    Region piece(r);
    for (const RECT& existing : _rects) {
        piece.subtract(existing);
        if (piece.empty()) {
            return;
        }
    }
    _rects.insert(_rects.end(), piece._rects.begin(), piece._rects.end());
}

void Region::add(const Region& other) {
    for (const RECT& r : other._rects) {
        add(r);
    }
}

void Region::subtract(const RECT& s) {
    if (rectEmpty(s) || _rects.empty()) {
        return;
    }
    std::vector<RECT> out;
    out.reserve(_rects.size() + 4);
    // Each hit piece splits into up to four: full-width strips above and below the cut, then left
    // and right parts of the cut's height only, so corners are not counted twice. (0,0,10,10)
    // minus (3,3,6,6) leaves (0,0,10,3), (0,6,10,10), (0,3,3,6) and (6,3,10,6), an area of 91.
    for (const RECT& r : _rects) {
        RECT i = rectIntersect(r, s);
        if (rectEmpty(i)) {
            out.push_back(r);
            continue;
        }
        if (r.top < i.top) {
            out.push_back(RECT{r.left, r.top, r.right, i.top});
        }
        if (i.bottom < r.bottom) {
            out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
        }
        if (r.left < i.left) {
            out.push_back(RECT{r.left, i.top, i.left, i.bottom});
        }
        if (i.right < r.right) {
            out.push_back(RECT{i.right, i.top, r.right, i.bottom});
        }
    }
    _rects.swap(out);
}

void Region::subtract(const Region& other) {
    for (const RECT& r : other._rects) {
        subtract(r);
    }
}

void Region::intersect(const RECT& c) {
    std::vector<RECT> out;
    for (const RECT& r : _rects) {
        RECT i = rectIntersect(r, c);
        if (!rectEmpty(i)) {
            out.push_back(i);
        }
    }
    _rects.swap(out);
}

void Region::intersect(const Region& other) {
    // Both lists are disjoint, so the pairwise overlaps are too and need no further splitting.
    std::vector<RECT> out;
    for (const RECT& r : _rects) {
        for (const RECT& o : other._rects) {
            RECT i = rectIntersect(r, o);
            if (!rectEmpty(i)) {
                out.push_back(i);
            }
        }
    }
    _rects.swap(out);
}

void Region::offset(LONG dx, LONG dy) {
    for (RECT& r : _rects) {
        r = rectOffset(r, dx, dy);
    }
}

} // namespace platform::win
