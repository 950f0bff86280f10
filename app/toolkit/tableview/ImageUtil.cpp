/*
 * Turns bitmap and PNG resources into heap-allocated cells and paints those cells with GDI.
 * Loading goes from a resource id to LoadBitmapW or, for a PNG, to the resource bytes that the
 * imaging factory decodes; the resulting handle or image belongs to the cell, whose destructor
 * frees it. Bitmap drawing meets in one helper that picks the GDI call from the cell's flags,
 * while PNGs draw themselves. Where a constant alpha must combine with a key colour or a PNG's own
 * alpha, the picture goes over a copy of the destination first and that copy is blended back.
 */
#include "toolkit/tableview/ImageUtil.h"

#include "platform/com.h"
#include "platform/debug.h"
#include "platform/resources.h"

namespace {

constexpr const wchar_t* kSource = L".\\TableView\\ImageUtil";

// The text goes through "%s", so a percent sign in it is printed and not read as a format field.
void reportError(int line, const wchar_t* message) {
    NKDbgPrintfW(L"[ERROR : %s line %d:] ", kSource, line);
    NKDbgPrintfW(L"%s", message);
}

// The final 0 makes AlphaBlend ignore per-pixel alpha: 255 paints the source opaque, 0 leaves the
// destination unchanged.
BLENDFUNCTION constantAlpha(BYTE alpha) {
    return BLENDFUNCTION{AC_SRC_OVER, 0, alpha, 0};
}

// A memory DC with one object selected for the length of a drawing step.
class SelectedDC {
public:
    SelectedDC(HDC compatibleWith, HGDIOBJ object) : _dc(CreateCompatibleDC(compatibleWith)) {
        _old = SelectObject(_dc, object);
    }
    // The old object goes back first, so the cell's bitmap is free to be selected elsewhere or
    // deleted later.
    ~SelectedDC() {
        SelectObject(_dc, _old);
        DeleteDC(_dc);
    }
    SelectedDC(const SelectedDC&) = delete;
    SelectedDC& operator=(const SelectedDC&) = delete;
    HDC get() const { return _dc; }

private:
    HDC _dc;
    HGDIOBJ _old;
};

// A scratch bitmap holding a copy of the destination's pixels, so that keyed or PNG pixels can be laid
// over them before the whole is blended back with the constant alpha.
class Backdrop {
public:
    Backdrop(HDC dc, int x, int y, int w, int h) : _w(w), _h(h) {
        _bitmap = CreateCompatibleBitmap(dc, w, h);
        _dc = CreateCompatibleDC(dc);
        _old = SelectObject(_dc, _bitmap);
        // Pixels the picture leaves untouched keep the destination's colour, so blending them back
        // changes nothing visible: d * a + d * (1 - a) is d again.
        BitBlt(_dc, 0, 0, w, h, dc, x, y, SRCCOPY);
    }
    ~Backdrop() {
        // GDI does not delete a bitmap that is still selected into a DC, hence deselect, delete
        // the DC, then the bitmap.
        SelectObject(_dc, _old);
        DeleteDC(_dc);
        DeleteObject(_bitmap);
    }
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;
    HDC get() const { return _dc; }
    void blendTo(HDC dc, int x, int y, BYTE alpha) {
        AlphaBlend(dc, x, y, _w, _h, _dc, 0, 0, _w, _h, constantAlpha(alpha));
    }

private:
    int _w;
    int _h;
    HBITMAP _bitmap = nullptr;
    HDC _dc = nullptr;
    HGDIOBJ _old = nullptr;
};

// Source size comes from the cell, destination size from dw and dh. The flags are tested from the
// most specific case down: key and alpha, key alone, alpha alone, plain copy.
void drawBitmapMode(HDC dc, ItemImageBMP* cell, int x, int y, int dw, int dh) {
    const int w = cell->width;
    const int h = cell->height;
    if (cell->transparent && cell->alphaOn) {
        Backdrop back(dc, x, y, dw, dh);
        TransparentImage(back.get(), 0, 0, dw, dh, cell->bitmap, 0, 0, w, h, cell->keyColor);
        back.blendTo(dc, x, y, cell->alpha);
        return;
    }
    if (cell->transparent) {
        TransparentImage(dc, x, y, dw, dh, cell->bitmap, 0, 0, w, h, cell->keyColor);
        return;
    }
    // The keyed branches above hand TransparentImage the bitmap handle itself; the calls below
    // need it selected into a DC.
    SelectedDC src(dc, cell->bitmap);
    if (cell->alphaOn) {
        AlphaBlend(dc, x, y, dw, dh, src.get(), 0, 0, w, h, constantAlpha(cell->alpha));
    } else if (dw == w && dh == h) {
        BitBlt(dc, x, y, w, h, src.get(), 0, 0, SRCCOPY);
    } else {
        StretchBlt(dc, x, y, dw, dh, src.get(), 0, 0, w, h, SRCCOPY);
    }
}

} // namespace

namespace ImageUtil {

HRESULT createImageFromBuffer(const void* data, int size, IImage** image) {
    if (!data || size < 0 || !image) {
        return E_INVALIDARG;
    }
    IImagingFactory* factory = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                                  reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(hr) && factory) {
        // BufferDisposalFlagNone leaves the bytes with the caller. On success the caller also owns
        // one reference to the image.
        hr = factory->CreateImageFromBuffer(data, (UINT)size, BufferDisposalFlagNone, image);
    }
    if (factory) {
        factory->Release();
    }
    return hr;
}

HRESULT loadPngResource(HINSTANCE instance, UINT id, ItemImageBMP* cell) {
    HRSRC res = FindResourceW(instance, MAKEINTRESOURCEW(id), L"PNG");
    if (!res) {
        return S_FALSE;
    }
    HGLOBAL loaded = LoadResource(instance, res);
    if (!loaded) {
        return S_FALSE;
    }
    IImage* image = nullptr;
    HRESULT hr = createImageFromBuffer(LockResource(loaded), (int)SizeofResource(instance, res), &image);
    // The cell takes over the image's reference and releases it in its destructor. The pointer is
    // simply overwritten, so pass a cell without an image. With a null cell the image is released
    // at once and just the result remains.
    if (SUCCEEDED(hr) && cell) {
        cell->image = image;
    } else if (image) {
        image->Release();
    }
    return hr;
}

ItemImageBMP* loadImageResource(HINSTANCE instance, UINT id, int kind) {
    auto* cell = new ItemImageBMP;
    cell->imageKind = kind;
    bool ok = false;
    if (kind == kBitmap) {
        cell->bitmap = LoadBitmapW(instance, MAKEINTRESOURCEW(id));
        BITMAP bm{};
        if (cell->bitmap && GetObjectW(cell->bitmap, sizeof bm, &bm)) {
            cell->width = bm.bmWidth;
            cell->height = bm.bmHeight;
            ok = true;
        }
    } else if (kind == kPng) {
        // S_FALSE means "no such resource": only S_OK with an image is a load.
        ImageInfo info{};
        if (loadPngResource(instance, id, cell) == S_OK && cell->image &&
            SUCCEEDED(cell->image->GetImageInfo(&info))) {
            cell->width = (int)info.Width;
            cell->height = (int)info.Height;
            ok = true;
        }
    }
    // A kind other than the two also ends here. Deleting the cell frees whatever was loaded before
    // the failing step.
    if (!ok) {
        reportError(__LINE__, L"Image Load Error\r\n");
        delete cell;
        return nullptr;
    }
    cell->x = 0;
    cell->y = 0;
    return cell;
}

ItemImageBMP* loadImage(HINSTANCE instance, UINT id, int x, int y, int kind) {
    ItemImageBMP* cell = nullptr;
    if (kind == kPng) {
        cell = loadImageResource(instance, id, kind);
        if (!cell) {
            return nullptr;
        }
    } else {
        // This branch does not report a failed load: the cell keeps width 0, which is what callers
        // must test for, as CTableView::CreateScrollBar does.
        cell = new ItemImageBMP;
        cell->imageKind = kind;
        if (kind == kBitmap) {
            cell->bitmap = LoadBitmapW(instance, MAKEINTRESOURCEW(id));
            BITMAP bm{};
            if (cell->bitmap && GetObjectW(cell->bitmap, sizeof bm, &bm)) {
                cell->width = bm.bmWidth;
                cell->height = bm.bmHeight;
            }
        }
    }
    cell->x = x;
    cell->y = y;
    // Right and bottom are exclusive: x 10 with width 30 gives 10 to 40.
    SetRect(&cell->bounds, x, y, x + cell->width, y + cell->height);
    return cell;
}

void DrawBitmap(HDC dc, ItemImageBMP* cell) {
    if (!cell) {
        reportError(__LINE__, L"DrawBitmap() -> Image Null\r\n");
        return;
    }
    // An empty cell from loadImage is a legal argument, so it is skipped without a report.
    if (!cell->bitmap) {
        return;
    }
    drawBitmapMode(dc, cell, cell->x, cell->y, cell->width, cell->height);
}

void DrawPNG(HDC dc, ItemImageBMP* cell, const RECT& rect) {
    if (!cell || !cell->image) {
        reportError(__LINE__, L"DrawPNG -> Image Null\r\n");
        return;
    }
    if (!cell->alphaOn) {
        cell->image->Draw(dc, &rect, nullptr);
        return;
    }
    const int w = cell->width;
    const int h = cell->height;
    Backdrop back(dc, cell->x, cell->y, w, h);
    RECT whole{0, 0, w, h};
    // The two alphas multiply: a PNG pixel at half opacity in a cell with alpha 128 ends at about
    // a quarter.
    cell->image->Draw(back.get(), &whole, nullptr);
    back.blendTo(dc, cell->x, cell->y, cell->alpha);
}

void drawPngCell(HDC dc, ItemImageBMP* cell) {
    // Tested here because DrawPNG would report the same case as an error.
    if (!cell || !cell->image) {
        return;
    }
    RECT r{cell->x, cell->y, cell->x + cell->width, cell->y + cell->height};
    DrawPNG(dc, cell, r);
}

} // namespace ImageUtil

void ItemImageBMP::DrawBitmap(HDC dc, ItemImageBMP* cell, int left, int top, int right, int bottom) {
    if (!cell) {
        reportError(__LINE__, L"ItemImageBMP::DrawBitmap -> Image Null\r\n");
        return;
    }
    if (!cell->bitmap) {
        return;
    }
    // The arguments are edges, turned into a size here; the cell's own x and y play no part.
    drawBitmapMode(dc, cell, left, top, right - left, bottom - top);
}
