// Image lists: each added bitmap is copied, cut into images of the list's width and drawn with its mask
// colour left out.
#include <memory>
#include <vector>

#include "internal.h"

// Strips are kept in the order added and their index ranges follow on without gaps, so an index
// belongs to the strip where first <= index < first + count. The list owns the strip bitmaps.
struct _IMAGELIST {
    struct Strip {
        HBITMAP bitmap = nullptr; // our copy
        int first = 0;            // index of its first image
        int count = 0;
        COLORREF mask = 0;
        bool masked = false;
    };
    int cx = 0;
    int cy = 0;
    bool masked = false;
    int count = 0;
    std::vector<Strip> strips;
};

namespace {

HBITMAP copyBitmap(HBITMAP source, int width, int height) {
    HDC from = CreateCompatibleDC(nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    HBITMAP copy = CreateCompatibleBitmap(from, width, height);
    if (copy) {
        // The old objects are selected back afterwards, because a bitmap still selected into a DC
        // cannot be selected into another or deleted.
        HGDIOBJ oldFrom = SelectObject(from, source);
        HGDIOBJ oldTo = SelectObject(to, copy);
        BitBlt(to, 0, 0, width, height, from, 0, 0, SRCCOPY);
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
    }
    DeleteDC(from);
    DeleteDC(to);
    return copy;
}

} // namespace

// The last two arguments, the initial and growth counts, are ignored; strips are added as needed.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
    if (cx <= 0 || cy <= 0) {
        return nullptr;
    }
    auto* list = new _IMAGELIST;
    list->cx = cx;
    list->cy = cy;
    list->masked = (flags & ILC_MASK) != 0;
    return list;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    if (!list) {
        return FALSE;
    }
    for (auto& strip : list->strips) {
        DeleteObject(strip.bitmap);
    }
    delete list;
    return TRUE;
}

// Returns the index of the first new image, or -1 with the list unchanged. The bitmap is copied,
// so the caller still owns its own. At width 32 a bitmap 100 wide gives 3 images and the last 4
// columns are dropped, as are rows below cy.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask) {
    BITMAP info{};
    if (!list || !bitmap || !GetObjectW(bitmap, sizeof info, &info) || info.bmWidth < list->cx ||
        info.bmHeight < list->cy) {
        return -1;
    }
    _IMAGELIST::Strip strip;
    strip.count = info.bmWidth / list->cx;
    strip.bitmap = copyBitmap(bitmap, strip.count * list->cx, list->cy);
    if (!strip.bitmap) {
        return -1;
    }
    strip.first = list->count;
    strip.mask = mask;
    strip.masked = list->masked;
    list->count += strip.count;
    list->strips.push_back(strip);
    return strip.first;
}

int ImageList_GetImageCount(HIMAGELIST list) {
    return list ? list->count : 0;
}

// A null list leaves both outputs untouched, which the tree view relies on when it presets them to
// 0.
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
    if (!list) {
        return FALSE;
    }
    if (cx) {
        *cx = list->cx;
    }
    if (cy) {
        *cy = list->cy;
    }
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT) {
    if (!list || index < 0 || index >= list->count) {
        return FALSE;
    }
    for (const auto& strip : list->strips) {
        if (index < strip.first || index >= strip.first + strip.count) {
            continue;
        }
        // With strips of 3 and 2 images 32 wide, index 4 falls in the second strip at 4 - 3 = 1,
        // so sx is 32.
        const int sx = (index - strip.first) * list->cx;
        if (strip.masked) {
            return TransparentImage(dc, x, y, list->cx, list->cy, strip.bitmap, sx, 0, list->cx, list->cy,
                                    strip.mask);
        }
        HDC from = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(from, strip.bitmap);
        BOOL ok = BitBlt(dc, x, y, list->cx, list->cy, from, sx, 0, SRCCOPY);
        SelectObject(from, old);
        DeleteDC(from);
        return ok;
    }
    return FALSE;
}
