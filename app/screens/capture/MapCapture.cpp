// Map capture: read back, turned upright and into a DIB's byte order, then encoded.
#include "screens/capture/MapCapture.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <vector>

#include "map/camera/ViewConfiguration.h"
#include "platform/gdi.h"
#include "platform/imagingfactory.h"
#include "platform/win.h"

namespace {

// Releases a COM pointer when the scope ends, whichever step failed.
template <class T> struct Held {
    // Starts null, so a step that never filled it leaves nothing to release.
    T* p = nullptr;
    ~Held() {
        if (p) {
            p->Release();
        }
    }
};

} // namespace

// glReadPixels reads the framebuffer of the calling thread's current GL context, so call this on
// the drawing thread while the map picture is still there.
bool captureMapJpeg(const wchar_t* path) {
    ViewConfiguration* view = ViewConfiguration::instance();
    const int width = static_cast<int>(view->width());
    const int height = static_cast<int>(view->height());
    if (width < 0 || height < 0) {
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> read(rowBytes * static_cast<size_t>(height));
    if (!read.empty()) {
        // Rows are packed without padding, which matches the buffer size: a view of 240 by 320
        // takes 960 bytes a row and 307200 in all.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    }
    // GL's first row is the picture's bottom row.
    std::vector<uint8_t> upright(read.size());
    // With a height of 320, row 0 is copied from row 319 and row 319 from row 0.
    for (int y = 0; y < height; ++y) {
        memcpy(upright.data() + static_cast<size_t>(y) * rowBytes,
               read.data() + static_cast<size_t>(height - 1 - y) * rowBytes, rowBytes);
    }
    // Swaps red and blue, as a 32-bit DIB stores blue first: bytes 10, 20, 30, 255 become 30, 20,
    // 10, 255. The first buffer is reused for the output, which works because the source is now
    // the upright copy.
    for (size_t i = 0; i < upright.size(); i += 4) {
        read[i] = upright[i + 2];
        read[i + 1] = upright[i + 1];
        read[i + 2] = upright[i];
        read[i + 3] = upright[i + 3];
    }
    return encodeBitmapAsJpeg(read.data(), path, width, height);
}

// Expects rows from the top down with four bytes a pixel, blue first. The DIB section only tests
// whether a bitmap of this size can be made; it is deleted unused and the caller's pixels go on to
// the encoder.
bool encodeBitmapAsJpeg(const uint8_t* pixels, const wchar_t* path, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = width;
    // A negative height tells GDI that the first row is the top one.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HWND foreground = GetForegroundWindow();
    HDC dc = GetDC(foreground);
    void* bits = nullptr;
    HBITMAP check = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dc) {
        ReleaseDC(foreground, dc);
    }
    if (!check) {
        return false;
    }
    DeleteObject(check);
    return saveBitsAsJpeg(pixels, path, width, height);
}

// COM must already be initialised on the calling thread, or creating the factory fails and the
// result is false.
bool saveBitsAsJpeg(const uint8_t* pixels, const wchar_t* path, int width, int height) {
    Held<IImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                                reinterpret_cast<void**>(&factory.p)))) {
        return false;
    }
    UINT count = 0;
    ImageCodecInfo* encoders = nullptr;
    if (FAILED(factory.p->GetInstalledEncoders(&count, &encoders))) {
        return false;
    }
    const ImageCodecInfo* jpeg = nullptr;
    for (UINT i = 0; i < count && !jpeg; ++i) {
        if (encoders[i].MimeType && wcscmp(encoders[i].MimeType, L"image/jpeg") == 0) {
            jpeg = &encoders[i];
        }
    }
    CLSID encoderId{};
    if (jpeg) {
        // Copied out because jpeg points into the encoder array, which is freed next; after that
        // jpeg is only compared with null.
        encoderId = jpeg->Clsid;
    }
    CoTaskMemFree(encoders);
    if (!jpeg) {
        return false;
    }
    Held<IImageEncoder> encoder;
    // Declared last and so released first: the sink, then the encoder, then the factory.
    Held<IImageSink> sink;
    if (FAILED(factory.p->CreateImageEncoderToFile(&encoderId, path, &encoder.p)) ||
        FAILED(encoder.p->GetEncodeSink(&sink.p))) {
        return false;
    }
    ImageInfo info{};
    info.RawDataFormat = ImageFormatMemoryBMP;
    info.PixelFormat = PixelFormat32bppARGB;
    info.Width = static_cast<UINT>(width);
    info.Height = static_cast<UINT>(height);
    info.Flags = SinkFlagsHasAlpha | SinkFlagsTopDown | SinkFlagsFullWidth;
    ColorPalette palette{};
    palette.Flags = 1;
    RECT all{0, 0, width, height};
    // The stride is width * 4, the row size that captureMapJpeg builds; rows with padding would
    // come out skewed.
    BitmapData data{static_cast<UINT>(width), static_cast<UINT>(height), width * 4, PixelFormat32bppARGB,
                    const_cast<uint8_t*>(pixels), 0};
    // Stops at the first step that fails. EndSink has to return exactly S_OK, so another success
    // code counts as failure there.
    bool ok = SUCCEEDED(sink.p->BeginSink(&info, nullptr)) && SUCCEEDED(sink.p->SetPalette(&palette)) &&
              SUCCEEDED(sink.p->PushPixelData(&all, &data, TRUE)) && sink.p->EndSink(S_OK) == S_OK;
    // The encoder writes the file when it ends; a sink that failed leaves nothing to write.
    ok = SUCCEEDED(encoder.p->TerminateEncoder()) && ok;
    return ok;
}
