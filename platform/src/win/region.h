// A region as a list of disjoint rectangles. Window layouts here are a handful of rectangles, so plain
// splitting beats a banded representation in both code size and speed.
#pragma once

#include <vector>

#include "platform/types.h"

namespace platform::win {

inline bool rectEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
inline RECT rectIntersect(const RECT& a, const RECT& b) {
    RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
           a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    if (rectEmpty(r)) {
        r = RECT{0, 0, 0, 0};
    }
    return r;
}
inline RECT rectOffset(const RECT& r, LONG dx, LONG dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

class Region {
public:
    Region() = default;
    explicit Region(const RECT& r) {
        if (!rectEmpty(r)) {
            _rects.push_back(r);
        }
    }

    bool empty() const { return _rects.empty(); }
    const std::vector<RECT>& rects() const { return _rects; }
    void clear() { _rects.clear(); }

    RECT bounds() const;
    long long area() const;
    bool contains(LONG x, LONG y) const;

    void add(const RECT& r);
    void add(const Region& other);
    void subtract(const RECT& r);
    void subtract(const Region& other);
    void intersect(const RECT& r);
    void intersect(const Region& other);
    void offset(LONG dx, LONG dy);

private:
    std::vector<RECT> _rects;
};

} // namespace platform::win
