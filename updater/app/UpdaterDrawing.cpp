/*
 * Supplies the texts and shared decorations of the updater's windows from the module's resources.
 * The drawing functions work on a device context the caller owns and keep nothing between calls,
 * so they serve an offscreen buffer as well as a window.
 */
#include "updater/app/UpdaterDrawing.h"

#include "platform/classlib.h"
#include "platform/imagingfactory.h"
#include "platform/resources.h"
#include "toolkit/GdiKit.h"

namespace updater {

std::wstring loadText(UINT id) {
    const wchar_t* text = nullptr;
    // A buffer length of 0 makes LoadStringW return a pointer into the resource itself. That text
    // need not end in a null, so the copy is made by the returned length.
    int n = LoadStringW(classlibResourceInstance(), id, reinterpret_cast<LPWSTR>(&text), 0);
    return n > 0 && text ? std::wstring(text, size_t(n)) : std::wstring();
}

void drawPngResource(HDC dc, UINT pngId) {
    HINSTANCE module = classlibResourceInstance();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(pngId), L"PNG");
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) {
        return;
    }
    IImagingFactory* factory = nullptr;
    // Needs COM initialised on the calling thread; without it this fails and nothing is drawn.
    if (FAILED(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                                reinterpret_cast<void**>(&factory)))) {
        return;
    }
    IImage* image = nullptr;
    // The disposal flag leaves the bytes with the module, since resource memory is not the imaging
    // factory's to free.
    if (SUCCEEDED(factory->CreateImageFromBuffer(bytes, SizeofResource(module, found), BufferDisposalFlagNone,
                                                 &image))) {
        ImageInfo info{};
        if (SUCCEEDED(image->GetImageInfo(&info))) {
            RECT rect{0, 0, LONG(info.Width), LONG(info.Height)};
            image->Draw(dc, &rect, nullptr);
        }
        image->Release();
    }
    factory->Release();
}

void drawTitleBand(HDC dc, int width, const wchar_t* title) {
    RECT band{0, 0, width, kTitleBandHeight};
    drawCappedImage(dc, kTitleBandBitmap, band);
    FontSelector font(dc);
    font.select(25, FW_BOLD, kFace);
    SetTextColor(dc, kTitleColour);
    // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in the
    // title visible.
    DrawTextW(dc, title, -1, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void drawFrames(HDC dc, const RECT& rect) {
    drawFrame3D(dc, rect, kOuterFrameColour, kOuterFrameColour);
    RECT inner = rect;
    InflateRect(&inner, -1, -1);
    drawFrame3D(dc, inner, kInnerFrameColour, kInnerFrameColour);
}

} // namespace updater
