// GDI objects and DC state: stock objects, pens, fonts, bitmaps and DIB sections, selection.
#include <cstring>
#include <utility>

#include "internal.h"
#include "platform/resources.h"

namespace platform::gdi {

using win::findDC;
using win::findObject;
using win::gdiMutex;

namespace {

// Handles of the stock objects made so far. A null slot means the object has not been asked for
// yet; it is made on the first request and the same handle is returned from then on. The pen slots
// are counted from WHITE_PEN.
struct Stock {
    HGDIOBJ pens[3] = {};
    HGDIOBJ systemFont = nullptr;
    HGDIOBJ guiFont = nullptr;
    HBITMAP bitmap = nullptr;
};
Stock& stock() {
    // Allocated once and never deleted, so the slots still exist while static objects are being
    // destroyed at exit.
    static Stock* s = new Stock;
    return *s;
}

HGDIOBJ makeStock(std::unique_ptr<GdiObject> o) {
    // The flag has to be set before ownership moves into the object table. SelectObject reads it
    // to let the default bitmap sit in several DCs at once.
    o->stock = true;
    return win::addObject(std::move(o));
}

HGDIOBJ stockFont() {
    Stock& s = stock();
    if (!s.systemFont) {
        auto f = std::make_unique<FontObject>();
        // A negative lfHeight asks for a character height, a positive one for a cell height.
        f->logFont.lfHeight = -fontengine::kDefaultCharacterHeight;
        f->logFont.lfWeight = FW_NORMAL;
        f->logFont.lfCharSet = DEFAULT_CHARSET;
        wcscpy(f->logFont.lfFaceName, L"Tahoma");
        // The same request is kept twice: logFont is what GetObjectW reports, and the description
        // is what the font engine turns into the font used for drawing. A change to one needs the
        // same change in the other.
        fontengine::FontDescription d;
        d.height = f->logFont.lfHeight;
        d.weight = f->logFont.lfWeight;
        d.faceName = f->logFont.lfFaceName;
        f->font = fontengine::createFont(d);
        s.systemFont = makeStock(std::move(f));
    }
    return s.systemFont;
}

// Channel layout of a mask: where it starts and how many bits it has.
struct Channel {
    int shift = 0;
    int bits = 0;
    // Skips the zero bits below the mask, then counts the run of ones: 0x7E0 gives shift 5 and
    // bits 6. A zero mask returns early, since the first loop would never end on it; bits then
    // stays 0 and both conversions yield 0.
    explicit Channel(DWORD mask) {
        if (!mask) {
            return;
        }
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        while (mask & 1) {
            mask >>= 1;
            ++bits;
        }
    }
    // A full 32-bit mask would make the shift as wide as the type: computed in 64 bits.
    uint32_t max() const { return static_cast<uint32_t>((uint64_t{1} << bits) - 1); }
    // Takes the channel out of a pixel and scales it to 0..255. Narrow channels are scaled with
    // rounding, so the 5-bit value 16 becomes (16 * 255 + 15) / 31 = 132 and the maximum 31
    // becomes 255. Channels of eight bits or more just lose their low bits.
    uint32_t to8(uint32_t v) const {
        if (!bits) {
            return 0;
        }
        uint32_t x = (v >> shift) & max();
        if (bits >= 8) {
            return x >> (bits - 8);
        }
        return (x * 255 + max() / 2) / max();
    }
    // The reverse of to8, leaving the value at its place in the mask so that channels can be
    // combined with OR. For five bits, 132 becomes (132 * 31 + 127) / 255 = 16, which is the value
    // to8 started from.
    uint32_t from8(uint32_t v8) const {
        if (!bits) {
            return 0;
        }
        uint32_t x = bits >= 8 ? v8 << (bits - 8) : (v8 * max() + 127) / 255;
        return x << shift;
    }
};

} // namespace

// Takes 64-bit values so that a negated 32-bit height and the product of the sides can be tested
// without overflow. The sides are limited before they are multiplied. Zero and negative sizes are
// refused.
bool sizeAllowed(int64_t w, int64_t h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

// Needs the GDI lock held by the caller, because empty slots are filled here without any locking
// of their own. An unknown index gives null.
HGDIOBJ stockObject(int index) {
    Stock& s = stock();
    switch (index) {
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN: {
        // The three pen indexes are consecutive, so the offset from WHITE_PEN picks the slot. It
        // is taken by reference, which makes the assignment below fill the cache.
        HGDIOBJ& h = s.pens[index - WHITE_PEN];
        if (!h) {
            auto p = std::make_unique<Pen>();
            p->style = index == NULL_PEN ? PS_NULL : PS_SOLID;
            p->color = index == WHITE_PEN ? 0xFFFFFF : 0;
            h = makeStock(std::move(p));
        }
        return h;
    }
    case SYSTEM_FONT:
        return stockFont();
    case DEFAULT_GUI_FONT:
        if (!s.guiFont) {
            // Copies the system font's object, so both handles describe the same font but remain
            // two distinct objects. Calling stockFont first makes sure there is something to copy.
            auto f = std::make_unique<FontObject>(*static_cast<FontObject*>(findObject(stockFont())));
            s.guiFont = makeStock(std::move(f));
        }
        return s.guiFont;
    }
    // Stock brushes are kept by the win side; only the index range is checked here.
    if (index >= WHITE_BRUSH && index <= NULL_BRUSH) {
        return win::stockBrush(index);
    }
    return nullptr;
}

// The one-pixel bitmap a memory DC holds until a program selects its own. It is shared by all such
// DCs, which works because it is marked as stock.
HBITMAP defaultBitmap() {
    Stock& s = stock();
    if (!s.bitmap) {
        auto b = std::make_unique<Bitmap>();
        b->width = b->height = 1;
        b->pixels.assign(1, kOpaque);
        b->surf = Surface{b->pixels.data(), 1, 1, 1, kOpaque};
        s.bitmap = (HBITMAP)makeStock(std::move(b));
    }
    return s.bitmap;
}

// Gives null for an unknown handle and also for a handle of another object type, so a non-null
// result can be used as a Bitmap directly.
Bitmap* findBitmap(HGDIOBJ handle) {
    GdiObject* o = findObject(handle);
    return o && o->type == GdiObject::Type::Bitmap ? static_cast<Bitmap*>(o) : nullptr;
}

HBITMAP newBitmap(int width, int height) {
    if (!sizeAllowed(width, height)) {
        return nullptr;
    }
    auto b = std::make_unique<Bitmap>();
    b->width = width;
    b->height = height;
    // Both factors are widened before multiplying. The pixels start as opaque black, because only
    // the kOpaque bits are set.
    b->pixels.assign(size_t(width) * size_t(height), kOpaque);
    // The surface keeps a raw pointer into the vector, so pixels must not be resized or reassigned
    // while the bitmap lives. The second width is the row stride, counted in pixels.
    b->surf = Surface{b->pixels.data(), width, height, width, kOpaque};
    return (HBITMAP)win::addObject(std::move(b));
}

FontObject* dcFont(DeviceContext* dc) {
    GdiObject* o = dc->font ? findObject(dc->font) : nullptr;
    // The DC stores a handle, not a pointer, so the font may have been deleted since it was
    // selected. An empty slot, a dead handle and a handle that now names another type all fall
    // back to the system font.
    if (!o || o->type != GdiObject::Type::Font) {
        o = findObject(stockFont());
    }
    return static_cast<FontObject*>(o);
}

Pen* dcPen(DeviceContext* dc) {
    GdiObject* o = dc->pen ? findObject(dc->pen) : nullptr;
    // The same fallback as in dcFont, here to the black pen.
    if (!o || o->type != GdiObject::Type::Pen) {
        o = findObject(stockObject(BLACK_PEN));
    }
    return static_cast<Pen*>(o);
}

// Starts a drawing access and must be paired with endAccess. For a DIB whose format differs from
// the drawing format, the program's bits are converted into pixels first. Anything drawn without a
// following endAccess would be overwritten by the next import.
Surface* Bitmap::surface() {
    if (dib && !direct) {
        importBits();
    }
    return &surf;
}

// Ends the access begun by surface by converting pixels back into the program's bits. Direct DIBs
// and plain bitmaps need nothing here, since their surface is the storage itself.
void Bitmap::endAccess() {
    if (dib && !direct) {
        exportBits();
    }
}

// Converts the whole bitmap on each access. The program can write to the bits through its own
// pointer at any time, so an earlier copy in pixels cannot be relied on.
void Bitmap::importBits() {
    Channel r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]);
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = bitsRow(y);
        uint32_t* dst = pixels.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            // 24-bit rows store blue, green, red in that byte order. Such DIBs have zero masks, so
            // the channels cannot be used for them.
            if (bitCount == 24) {
                const uint8_t* p = src + x * 3;
                dst[x] = kOpaque | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
                continue;
            }
            uint32_t v;
            if (bitCount == 16) {
                uint16_t h;
                // Copied bytewise, which avoids reading a byte buffer through a pointer of another
                // type.
                memcpy(&h, src + x * 2, 2);
                v = h;
            } else {
                memcpy(&v, src + x * 4, 4);
            }
            // Without an alpha mask the pixel counts as opaque, where to8 would have given 0. With
            // 5-5-5 masks the value 0x7C00 has red 31 and nothing else, and becomes 0xFFFF0000.
            uint32_t alpha = masks[3] ? a.to8(v) : 0xFF;
            dst[x] = (alpha << 24) | (r.to8(v) << 16) | (g.to8(v) << 8) | b.to8(v);
        }
    }
}

// Writes pixels back in the DIB's own layout. Formats narrower than eight bits per channel lose
// precision here, so the next import may read a slightly different colour than was drawn.
void Bitmap::exportBits() {
    Channel r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]);
    for (int y = 0; y < height; ++y) {
        uint8_t* dst = bitsRow(y);
        const uint32_t* src = pixels.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            uint32_t p = src[x];
            if (bitCount == 24) {
                uint8_t* d = dst + x * 3;
                d[0] = uint8_t(p);
                d[1] = uint8_t(p >> 8);
                d[2] = uint8_t(p >> 16);
                continue;
            }
            // Each channel lands at its own mask position: with 5-5-5 masks 0xFFFF0000 becomes 31
            // << 10, or 0x7C00. A missing alpha mask contributes 0, so unused bits are written as
            // zero.
            uint32_t v =
                r.from8((p >> 16) & 0xFF) | g.from8((p >> 8) & 0xFF) | b.from8(p & 0xFF) | a.from8(p >> 24);
            if (bitCount == 16) {
                uint16_t h = uint16_t(v);
                memcpy(dst + x * 2, &h, 2);
            } else {
                memcpy(dst + x * 4, &v, 4);
            }
        }
    }
}

} // namespace platform::gdi

using namespace platform::gdi;
using platform::win::findDC;
using platform::win::findObject;
using platform::win::gdiMutex;

HGDIOBJ GetStockObject(int object) {
    std::lock_guard<std::recursive_mutex> g(gdiMutex());
    return stockObject(object);
}

HDC CreateCompatibleDC(HDC dc) {
    std::lock_guard<std::recursive_mutex> g(gdiMutex());
    // A null DC is accepted. Any other handle must be alive, but nothing is copied from that DC.
    if (dc && !findDC(dc)) {
        return nullptr;
    }
    HDC mem = platform::win::createDC(DcKind::Memory, nullptr, nullptr);
    DeviceContext* d = findDC(mem);
    // The slots are filled with real handles, so the first SelectObject returns something the
    // program can select back later.
    d->bitmap = defaultBitmap();
    d->font = stockObject(SYSTEM_FONT);
    d->pen = stockObject(BLACK_PEN);
    return mem;
}

// Puts the object into the slot for its type and returns the handle it replaces. Null means
// failure, and the DC is left unchanged in that case.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    std::lock_guard<std::recursive_mutex> g(gdiMutex());
    DeviceContext* d = findDC(dc);
    GdiObject* o = findObject(object);
    if (!d || !o) {
        return nullptr;
    }
    HGDIOBJ* slot = nullptr;
    // A slot may still be null on a DC that never had such an object. The stock default is then
    // reported as the previous one, so the usual save and restore sequence works.
    HGDIOBJ fallback = nullptr;
    switch (o->type) {
    case GdiObject::Type::Brush:
        slot = &d->brush;
        fallback = stockObject(WHITE_BRUSH);
        break;
    case GdiObject::Type::Pen:
        slot = &d->pen;
        fallback = stockObject(BLACK_PEN);
        break;
    case GdiObject::Type::Font:
        slot = &d->font;
        fallback = stockObject(SYSTEM_FONT);
        break;
    case GdiObject::Type::Bitmap: {
        // Only memory DCs can take a bitmap.
        if (d->kind != DcKind::Memory) {
            return nullptr;
        }
        Bitmap* b = static_cast<Bitmap*>(o);
        // One DC at a time: another live DC that still holds the bitmap keeps it.
        if (!b->stock && b->selectedInto && b->selectedInto != dc) {
            // selectedInto is not cleared when a bitmap is replaced in its DC, so it may be out of
            // date. It blocks the selection only if that DC is still alive and still holds this
            // very bitmap. After DC A has selected something else, DC B can take it.
            DeviceContext* other = findDC(b->selectedInto);
            if (other && other->bitmap == object) {
                return nullptr;
            }
        }
        b->selectedInto = dc;
        slot = &d->bitmap;
        fallback = defaultBitmap();
        break;
    }
    default:
        return nullptr;
    }
    // Must be read before the slot is overwritten.
    HGDIOBJ previous = *slot ? *slot : fallback;
    *slot = object;
    return previous;
}

// Reports an empty slot as its stock default, the same defaults SelectObject returns, so both
// functions agree about a fresh DC. A DC that is not a memory DC has no bitmap to report.
HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    std::lock_guard<std::recursive_mutex> g(gdiMutex());
    DeviceContext* d = findDC(dc);
    if (!d) {
        return nullptr;
    }
    switch (type) {
    case OBJ_BRUSH:
        return d->brush ? d->brush : stockObject(WHITE_BRUSH);
    case OBJ_PEN:
        return d->pen ? d->pen : stockObject(BLACK_PEN);
    case OBJ_FONT:
        return d->font ? d->font : stockObject(SYSTEM_FONT);
    case OBJ_BITMAP:
        return d->kind == DcKind::Memory ? d->bitmap : nullptr;
    }
    return nullptr;
}

DWORD GetObjectType(HGDIOBJ object) {
    std::lock_guard<std::recursive_mutex> g(gdiMutex());
    // DCs have their own lookup and are tried first, since findObject covers the other object
    // types.
    if (DeviceContext* d = findDC((HDC)object)) {
        return d->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    }
    GdiObject* o = findObject(object);
    if (!o) {
        return 0;
    }
    switch (o->type) {
    case GdiObject::Type::Brush:
        return OBJ_BRUSH;
    case GdiObject::Type::Pen:
        return OBJ_PEN;
    case GdiObject::Type::Font:
        return OBJ_FONT;
    case GdiObject::Type::Bitmap:
        return OBJ_BITMAP;
    case GdiObject::Type::Region:
        return OBJ_REGION;
    default:
        return 0;
    }
}

template <class T> static int copyOut(const T& value, int size, LPVOID buffer) {
    // A null buffer asks for the size of the structure. Otherwise the copy is cut to the caller's
    // size: with size 8 only the first eight bytes are written and 8 is returned.
    if (!buffer) {
        return int(sizeof(T));
    }
    if (size <= 0) {
        return 0;
    }
    int n = size < int(sizeof(T)) ? size : int(sizeof(T));
    memcpy(buffer, &value, size_t(n));
    return n;
}

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
    std::lock_guard<std::recursive_mutex> g(gdiMutex());
    GdiObject* o = findObject(object);
    if (!o) {
        return 0;
    }
    switch (o->type) {
    case GdiObject::Type::Bitmap: {
        Bitmap* b = static_cast<Bitmap*>(o);
        BITMAP bm{};
        bm.bmWidth = b->width;
        bm.bmHeight = b->height;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = WORD(b->dib ? b->bitCount : 32);
        bm.bmWidthBytes = b->dib ? b->strideBytes : b->width * 4;
        // Only a DIB exposes the address of its bits. This is the same pointer CreateDIBSection
        // handed out.
        bm.bmBits = b->dib ? b->bits.get() : nullptr;
        // The size passed in selects the structure. A caller with room for just a BITMAP gets only
        // that, even for a DIB section.
        if (b->dib && size >= int(sizeof(DIBSECTION))) {
            DIBSECTION ds{};
            ds.dsBm = bm;
            ds.dsBmih = b->header;
            // dsBitfields has room for red, green and blue, so the alpha mask is not reported.
            memcpy(ds.dsBitfields, b->masks, sizeof ds.dsBitfields);
            return copyOut(ds, size, buffer);
        }
        return copyOut(bm, size, buffer);
    }
    case GdiObject::Type::Font:
        return copyOut(static_cast<FontObject*>(o)->logFont, size, buffer);
    case GdiObject::Type::Pen: {
        Pen* p = static_cast<Pen*>(o);
        // LOGPEN carries the width in a POINT, of which only x is used.
        LOGPEN lp{p->style, POINT{p->width, 0}, p->color};
        return copyOut(lp, size, buffer);
    }
    case GdiObject::Type::Brush: {
        auto* b = static_cast<platform::win::Brush*>(o);
        LOGBRUSH lb{UINT(b->hollow ? BS_NULL : BS_SOLID), b->color, 0};
        return copyOut(lb, size, buffer);
    }
    default:
        return 0;
    }
}

BOOL GdiFlush() {
    return TRUE; // DIB bits are brought up to date after every drawing call
}

// ---- DC state -----------------------------------------------------------------------------------------

template <class R, class F> static R withDC(HDC dc, R dead, F fn) {
    // The lock is held while fn runs, so the DC cannot be changed through another locked call in
    // the meantime. For an unknown handle fn is not called and dead is returned.
    std::lock_guard<std::recursive_mutex> g(gdiMutex());
    DeviceContext* d = findDC(dc);
    return d ? fn(d) : dead;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    // std::exchange stores the new colour and yields the old one, which is what the setters
    // return.
    return withDC(dc, COLORREF(CLR_INVALID),
                  [&](DeviceContext* d) { return std::exchange(d->bkColor, color); });
}
COLORREF GetBkColor(HDC dc) {
    return withDC(dc, COLORREF(CLR_INVALID), [](DeviceContext* d) { return d->bkColor; });
}
int SetBkMode(HDC dc, int mode) {
    // An invalid mode is refused before the DC is touched. As 0 is not a valid mode, it can stand
    // for failure.
    if (mode != TRANSPARENT && mode != OPAQUE) {
        return 0;
    }
    return withDC(dc, 0, [&](DeviceContext* d) { return std::exchange(d->bkMode, mode); });
}
int GetBkMode(HDC dc) {
    return withDC(dc, 0, [](DeviceContext* d) { return d->bkMode; });
}
COLORREF SetTextColor(HDC dc, COLORREF color) {
    return withDC(dc, COLORREF(CLR_INVALID),
                  [&](DeviceContext* d) { return std::exchange(d->textColor, color); });
}
COLORREF GetTextColor(HDC dc) {
    return withDC(dc, COLORREF(CLR_INVALID), [](DeviceContext* d) { return d->textColor; });
}
UINT SetTextAlign(HDC dc, UINT align) {
    // Failure is all ones rather than 0, because 0 is a valid alignment: left and top.
    return withDC(dc, UINT(0xFFFFFFFF), [&](DeviceContext* d) { return std::exchange(d->textAlign, align); });
}
UINT GetTextAlign(HDC dc) {
    return withDC(dc, UINT(0xFFFFFFFF), [](DeviceContext* d) { return d->textAlign; });
}
int SetStretchBltMode(HDC dc, int mode) {
    return withDC(dc, 0, [&](DeviceContext* d) { return std::exchange(d->stretchMode, mode); });
}
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    return withDC(dc, FALSE, [&](DeviceContext* d) {
        // The old origin is optional and has to be copied out before it is replaced.
        if (previous) {
            *previous = d->viewportOrg;
        }
        d->viewportOrg = POINT{x, y};
        return TRUE;
    });
}
BOOL GetViewportOrgEx(HDC dc, LPPOINT origin) {
    return withDC(dc, FALSE, [&](DeviceContext* d) {
        if (origin) {
            *origin = d->viewportOrg;
        }
        return TRUE;
    });
}

// ---- pens and brushes ---------------------------------------------------------------------------------

HPEN CreatePen(int style, int width, COLORREF color) {
    std::lock_guard<std::recursive_mutex> g(gdiMutex());
    auto p = std::make_unique<Pen>();
    p->style = UINT(style);
    // Zero and negative widths give a pen one pixel wide.
    p->width = width < 1 ? 1 : width;
    // Keeps the three colour bytes and drops the flag byte at the top of a COLORREF.
    p->color = color & 0xFFFFFF;
    return (HPEN)platform::win::addObject(std::move(p));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    return pen ? CreatePen(int(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor) : nullptr;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) {
        return nullptr;
    }
    // A hollow brush is the shared stock object, not a new one. Other styles give a solid brush of
    // lbColor.
    if (brush->lbStyle == BS_NULL) {
        return (HBRUSH)GetStockObject(NULL_BRUSH);
    }
    return CreateSolidBrush(brush->lbColor);
}

// ---- fonts --------------------------------------------------------------------------------------------

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (!font) {
        return nullptr;
    }
    auto f = std::make_unique<FontObject>();
    f->logFont = *font;
    // A caller's name may fill the array without a terminator. The copy is terminated first, and
    // the description below takes its name from the copy instead of the caller's structure.
    f->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    platform::fontengine::FontDescription d;
    d.height = font->lfHeight;
    // FW_DONTCARE becomes normal weight for the engine only; logFont keeps what the caller passed,
    // so GetObjectW returns it unchanged.
    d.weight = font->lfWeight == FW_DONTCARE ? FW_NORMAL : font->lfWeight;
    d.italic = font->lfItalic != 0;
    d.quality = font->lfQuality;
    d.faceName = f->logFont.lfFaceName;
    f->font = platform::fontengine::createFont(d); // outside the GDI lock: it may read the face file
    std::lock_guard<std::recursive_mutex> g(gdiMutex());
    return (HFONT)platform::win::addObject(std::move(f));
}

// ---- bitmaps ------------------------------------------------------------------------------------------

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    std::lock_guard<std::recursive_mutex> g(gdiMutex());
    if (dc && !findDC(dc)) {
        return nullptr;
    }
    // One zero side is enough to get a 1 by 1 bitmap, so 0 by 200 does not fail. Negative sides
    // are left for newBitmap to refuse.
    if (width == 0 || height == 0) {
        width = height = 1;
    }
    return newBitmap(width, height);
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bitsOut, HANDLE section,
                         DWORD offset) {
    if (bitsOut) {
        *bitsOut = nullptr;
    }
    // Only memory allocated here is supported, with colours given directly: no file mapping and no
    // palette indexes.
    if (!info || section || offset || usage != DIB_RGB_COLORS) {
        return nullptr;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes > 1) {
        return nullptr;
    }
    // A negative height marks a top-down DIB. It is widened before negation, since the smallest
    // 32-bit value has no positive counterpart.
    int64_t width = h.biWidth, height = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
    if (!sizeAllowed(width, height)) {
        return nullptr;
    }
    int bpp = h.biBitCount;
    DWORD masks[4] = {0, 0, 0, 0};
    if (bpp == 32 && h.biCompression == BI_RGB) {
        // Alpha stays 0 in masks[3] here, so the top byte of a BI_RGB pixel is not treated as
        // alpha.
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    } else if (bpp == 16 && h.biCompression == BI_RGB) {
        masks[0] = 0x7C00, masks[1] = 0x3E0, masks[2] = 0x1F;
    } else if ((bpp == 16 || bpp == 32) &&
               (h.biCompression == BI_BITFIELDS || h.biCompression == BI_ALPHABITFIELDS)) {
        // From the V4 header on, the masks are fields of the header itself. With a shorter header
        // they follow directly after it, three or four of them depending on the compression, and
        // the caller must have supplied that memory.
        if (h.biSize >= sizeof(BITMAPV4HEADER)) {
            const auto* v4 = reinterpret_cast<const BITMAPV4HEADER*>(&h);
            masks[0] = v4->bV4RedMask, masks[1] = v4->bV4GreenMask, masks[2] = v4->bV4BlueMask;
            masks[3] = v4->bV4AlphaMask;
        } else {
            const auto* m = reinterpret_cast<const DWORD*>(reinterpret_cast<const uint8_t*>(&h) + h.biSize);
            int n = h.biCompression == BI_ALPHABITFIELDS ? 4 : 3;
            memcpy(masks, m, sizeof(DWORD) * size_t(n));
        }
        if (!masks[0] || !masks[1] || !masks[2]) {
            return nullptr;
        }
    } else if (!(bpp == 24 && h.biCompression == BI_RGB)) {
        return nullptr;
    }
    auto b = std::make_unique<Bitmap>();
    b->dib = true;
    b->width = int(width);
    b->height = int(height);
    b->bitCount = bpp;
    b->compression = h.biCompression;
    b->topDown = h.biHeight < 0;
    memcpy(b->masks, masks, sizeof masks);
    // Rows are padded to a multiple of four bytes. Five pixels at 24 bits are 120 bits, so (120 +
    // 31) / 32 * 4 gives 16 bytes for 15 bytes of data.
    b->strideBytes = int(((width * bpp + 31) / 32) * 4);
    // The trailing parentheses zero the memory. The nothrow form turns a failed allocation into a
    // null pointer, tested below.
    b->bits.reset(new (std::nothrow) uint8_t[size_t(b->strideBytes) * size_t(height)]());
    if (!b->bits) {
        return nullptr;
    }
    b->header = h;
    // Only the basic header is kept, so its size field must not go on claiming a longer V4 header.
    b->header.biSize = sizeof(BITMAPINFOHEADER);
    // True when the bits already have the layout used for drawing. The surface then lies right
    // over the program's memory, and surface and endAccess convert nothing.
    b->direct = bpp == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF &&
                (masks[3] == 0 || masks[3] == 0xFF000000);
    if (b->direct) {
        auto* px = reinterpret_cast<uint32_t*>(b->bits.get());
        int w = b->width;
        if (b->topDown) {
            b->surf = Surface{px, w, b->height, w, kOpaque};
        } else {
            // A bottom-up DIB stores its lowest row first. The surface starts at the last stored
            // row and steps backwards: with width 4 and height 3 the rows begin at pixels 8, 4 and
            // 0.
            b->surf = Surface{px + size_t(b->height - 1) * size_t(w), w, b->height, -w, kOpaque};
        }
    } else {
        b->pixels.assign(size_t(width) * size_t(height), 0);
        b->surf = Surface{b->pixels.data(), b->width, b->height, b->width, kOpaque};
    }
    // Taken before b is moved away. The move passes on ownership of the array without relocating
    // it, so the pointer stays valid for the caller.
    void* bits = b->bits.get();
    std::lock_guard<std::recursive_mutex> g(gdiMutex());
    // The DC serves only as a validity check. On failure b is released on return, and *bitsOut is
    // still null.
    if (dc && !findDC(dc)) {
        return nullptr;
    }
    HBITMAP handle = (HBITMAP)platform::win::addObject(std::move(b));
    if (bitsOut) {
        *bitsOut = bits;
    }
    return handle;
}

// A packed DIB (header, colour table or masks, bits) into 32-bit top-down pixels.
static bool decodePackedDib(const uint8_t* data, size_t size, int& width, int& height,
                            std::vector<uint32_t>& out) {
    BITMAPINFOHEADER h;
    if (size < sizeof h) {
        return false;
    }
    // Copied out because resource data need not be aligned for the structure.
    memcpy(&h, data, sizeof h);
    if (h.biSize < sizeof h || h.biSize > size || h.biPlanes > 1) {
        return false;
    }
    int64_t w = h.biWidth, hh = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
    int bpp = h.biBitCount;
    if (!sizeAllowed(w, hh) || !(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32)) {
        return false;
    }
    // Offset of the next unread part. It moves past the header, then the masks, then the colour
    // table, and ends at the first row of bits.
    size_t at = h.biSize;
    DWORD masks[4] = {0, 0, 0, 0};
    std::vector<uint32_t> palette;
    if (h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32)) {
        if (h.biSize >= sizeof(BITMAPV4HEADER)) {
            BITMAPV4HEADER v4;
            memcpy(&v4, data, sizeof v4);
            masks[0] = v4.bV4RedMask, masks[1] = v4.bV4GreenMask, masks[2] = v4.bV4BlueMask;
        } else {
            if (size < at + 12) {
                return false;
            }
            memcpy(masks, data + at, 12);
            at += 12;
        }
    } else if (h.biCompression != BI_RGB) {
        return false; // run-length encoded bitmaps are not used
    } else if (bpp == 16) {
        masks[0] = 0x7C00, masks[1] = 0x3E0, masks[2] = 0x1F;
    } else if (bpp == 32) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    }
    if (bpp > 8 && h.biClrUsed) {
        // A colour table that only helps palette devices: the bits follow it.
        if (size < at || (size - at) / 4 < h.biClrUsed) {
            return false;
        }
        at += size_t(h.biClrUsed) * 4;
    }
    if (bpp <= 8) {
        // A count of zero stands for a full table, for example 16 entries at 4 bits per pixel.
        size_t n = h.biClrUsed ? h.biClrUsed : (size_t(1) << bpp);
        if (n > 256 || size < at + n * 4) {
            return false;
        }
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* q = data + at + i * 4;
            // Table entries are stored as blue, green, red and an unused byte.
            palette.push_back(kOpaque | (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0]);
        }
        at += n * 4;
    }
    size_t stride = size_t(((w * bpp + 31) / 32) * 4);
    // The division avoids an overflowing product. Past this point nothing can fail, so the outputs
    // are written only for a valid bitmap.
    if (size < at || (size - at) / stride < size_t(hh)) {
        return false;
    }
    width = int(w);
    height = int(hh);
    out.assign(size_t(w) * size_t(hh), kOpaque);
    Channel r(masks[0]), g(masks[1]), b(masks[2]);
    for (int y = 0; y < height; ++y) {
        // Flips bottom-up data, so that row 0 of the output is the top row.
        const uint8_t* row = data + at + stride * size_t(h.biHeight < 0 ? y : height - 1 - y);
        uint32_t* dst = out.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            uint32_t v;
            switch (bpp) {
            case 1:
            case 4:
            case 8: {
                int perByte = 8 / bpp;
                // The leftmost pixel sits in the highest bits of a byte. At 4 bits per pixel the
                // byte 0xA3 gives index 10 for the even column and 3 for the odd one.
                uint32_t index =
                    (row[x / perByte] >> ((perByte - 1 - x % perByte) * bpp)) & ((1u << bpp) - 1);
                // The table may be shorter than the index range; indexes beyond it become black.
                dst[x] = index < palette.size() ? palette[index] : kOpaque;
                continue;
            }
            case 24:
                dst[x] =
                    kOpaque | (uint32_t(row[x * 3 + 2]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3];
                continue;
            case 16:
                v = uint32_t(row[x * 2]) | (uint32_t(row[x * 2 + 1]) << 8);
                break;
            default:
                memcpy(&v, row + x * 4, 4);
            }
            dst[x] = kOpaque | (r.to8(v) << 16) | (g.to8(v) << 8) | b.to8(v);
        }
    }
    return true;
}

// The pixels of a bitmap resource, or false when it is missing or malformed.
static bool loadBitmapPixels(HINSTANCE instance, LPCWSTR name, int& width, int& height,
                             std::vector<uint32_t>& pixels) {
    // Each step runs only if the one before it succeeded, so a missing resource ends in false with
    // the outputs untouched.
    HRSRC res = FindResourceW(instance, name, RT_BITMAP);
    HGLOBAL mem = res ? LoadResource(instance, res) : nullptr;
    const void* data = mem ? LockResource(mem) : nullptr;
    return data && decodePackedDib(static_cast<const uint8_t*>(data), SizeofResource(instance, res), width,
                                   height, pixels);
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    // A size of 0 by 0 keeps the resource's own dimensions.
    return (HBITMAP)LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR);
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    if (type != IMAGE_BITMAP || cx < 0 || cy < 0 || !loadBitmapPixels(instance, name, w, h, pixels)) {
        return nullptr;
    }
    // Each axis is handled by itself: a zero keeps the resource's size along that axis.
    int ow = cx ? cx : w, oh = cy ? cy : h;
    if (!sizeAllowed(ow, oh)) {
        return nullptr;
    }
    HBITMAP bm;
    uint32_t* dst;
    // CreateDIBSection and newBitmap are called under this lock, and the former takes it again,
    // which is possible because the mutex is recursive.
    std::lock_guard<std::recursive_mutex> g(gdiMutex());
    if (flags & LR_CREATEDIBSECTION) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = ow;
        // The negative height asks for top-down rows, so both kinds of bitmap are filled by the
        // same loop. This 32-bit format is also a direct one, so writing to bits writes the
        // drawing surface.
        bi.bmiHeader.biHeight = -oh;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        dst = static_cast<uint32_t*>(bits);
    } else {
        bm = newBitmap(ow, oh);
        dst = bm ? findBitmap(bm)->pixels.data() : nullptr;
    }
    if (!bm) {
        return nullptr;
    }
    for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
            // Picks the nearest source pixel by integer scaling: going from 4 columns to 2, x = 1
            // reads column 1 * 4 / 2 = 2. The products are computed in 64 bits. Without scaling
            // each pixel maps to itself.
            dst[size_t(y) * size_t(ow) + size_t(x)] =
                pixels[size_t(int64_t(y) * h / oh) * size_t(w) + size_t(int64_t(x) * w / ow)];
        }
    }
    return bm;
}
