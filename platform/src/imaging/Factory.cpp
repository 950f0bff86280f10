// The imaging factory's objects: images over platform::decodeImage, drawn through GDI's AlphaBlend;
// bitmaps with locked pixels; the JPEG encoder behind an image sink.
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/imagingfactory.h"
#include "platform/kernel.h"

const CLSID CLSID_ImagingFactory = {
    0x327ABDA8, 0x072B, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const IID IID_IImagingFactory = {
    0x327ABDA7, 0x072B, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const IID IID_IImage = {0x327ABDA9, 0x072B, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const IID IID_IBitmapImage = {0x327ABDAF, 0x072B, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatMemoryBMP = {
    0xB96B3CAA, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatJPEG = {0xB96B3CAE, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatPNG = {0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

namespace {

// The class id of our JPEG encoder.
const CLSID kJpegEncoder = {0x557CF401, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr int kDefaultJpegQuality = 75;

template <class Interface> class Object : public Interface {
public:
    virtual ~Object() = default;
    ULONG AddRef() override { return ++_refs; }
    ULONG Release() override {
        ULONG n = --_refs;
        if (n == 0) {
            delete this;
        }
        return n;
    }

protected:
    HRESULT answer(REFIID iid, const IID& own, void** object) {
        if (!object) {
            return E_POINTER;
        }
        if (iid == own || iid == IID_IUnknown) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

private:
    std::atomic<ULONG> _refs{1};
};

class Image final : public Object<IImage> {
public:
    Image(std::vector<uint8_t> bytes, const platform::ImageHeader& header)
        : _bytes(std::move(bytes)), _header(header) {}
    HRESULT QueryInterface(REFIID iid, void** object) override { return answer(iid, IID_IImage, object); }

    HRESULT GetImageInfo(ImageInfo* info) override {
        if (!info) {
            return E_POINTER;
        }
        *info = ImageInfo{};
        info->RawDataFormat = _header.format == platform::ImageFormat::Png ? ImageFormatPNG : ImageFormatJPEG;
        info->PixelFormat = _header.hasAlpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
        info->Width = UINT(_header.width);
        info->Height = UINT(_header.height);
        info->TileWidth = info->Width;
        info->TileHeight = 1;
        info->Xdpi = info->Ydpi = 192;
        info->Flags = _header.hasAlpha ? ImageFlagsHasAlpha : 0;
        return S_OK;
    }

    HRESULT Draw(HDC dc, const RECT* dst, const RECT* src) override;

    // Decoded at no more than maxW x maxH (0: its own size), then scaled to exactly w x h when given.
    bool decode(int maxW, int maxH, platform::Image& out) const {
        return platform::decodeImage(_bytes.data(), _bytes.size(), maxW, maxH, out,
                                     platform::ImageFit::ScaleDown);
    }

private:
    std::vector<uint8_t> _bytes;
    platform::ImageHeader _header;
};

// Premultiplied B G R A rows into a top-down DIB section, drawn with per-pixel alpha.
HRESULT Image::Draw(HDC dc, const RECT* dst, const RECT* src) {
    if (!dc || !dst) {
        return E_INVALIDARG;
    }
    if (src) {
        return E_NOTIMPL;
    }
    const int dw = dst->right - dst->left, dh = dst->bottom - dst->top;
    if (dw <= 0 || dh <= 0) {
        return S_OK;
    }
    platform::Image img;
    // Never decode beyond what the destination shows.
    if (!decode(dw < _header.width ? dw : 0, dh < _header.height ? dh : 0, img)) {
        return E_FAIL;
    }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = img.width;
    bi.bmiHeader.biHeight = -img.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bm) {
        return E_OUTOFMEMORY;
    }
    uint8_t* out = static_cast<uint8_t*>(bits);
    const uint8_t* in = img.pixels.data();
    for (size_t i = 0, n = size_t(img.width) * size_t(img.height); i < n; ++i, in += 4, out += 4) {
        uint32_t a = in[3];
        for (int k = 0; k < 3; ++k) {
            out[k] = uint8_t((in[k] * a + 127) / 255);
        }
        out[3] = uint8_t(a);
    }
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bm);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    BOOL ok = AlphaBlend(dc, dst->left, dst->top, dw, dh, mem, 0, 0, img.width, img.height, bf);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bm);
    return ok ? S_OK : E_FAIL;
}

class BitmapImage final : public Object<IBitmapImage> {
public:
    BitmapImage(int w, int h, std::vector<uint8_t> pixels) : _w(w), _h(h), _pixels(std::move(pixels)) {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        return answer(iid, IID_IBitmapImage, object);
    }
    HRESULT GetSize(SIZE* size) override {
        if (!size) {
            return E_POINTER;
        }
        *size = SIZE{_w, _h};
        return S_OK;
    }
    HRESULT GetPixelFormatID(PixelFormat* format) override {
        if (!format) {
            return E_POINTER;
        }
        *format = PixelFormat32bppARGB;
        return S_OK;
    }
    HRESULT LockBits(const RECT* rect, UINT flags, PixelFormat format, BitmapData* data) override {
        if (!data || (format != PixelFormat32bppARGB && format != PixelFormat32bppRGB) || _locked) {
            return E_INVALIDARG;
        }
        RECT r = rect ? *rect : RECT{0, 0, _w, _h};
        if (r.left < 0 || r.top < 0 || r.right > _w || r.bottom > _h || r.right <= r.left ||
            r.bottom <= r.top) {
            return E_INVALIDARG;
        }
        _locked = true;
        data->Width = UINT(r.right - r.left);
        data->Height = UINT(r.bottom - r.top);
        data->Stride = _w * 4;
        data->PixelFormat = format;
        data->Scan0 = _pixels.data() + (size_t(r.top) * size_t(_w) + size_t(r.left)) * 4;
        data->Reserved = flags;
        return S_OK;
    }
    HRESULT UnlockBits(const BitmapData*) override {
        if (!_locked) {
            return E_UNEXPECTED;
        }
        _locked = false;
        return S_OK;
    }

private:
    LONG _w, _h;
    std::vector<uint8_t> _pixels; // B G R A, straight alpha, top-down
    bool _locked = false;
};

class JpegEncoder final : public Object<IImageEncoder> {
    // The sink is part of the encoder: it collects the pushed rows.
    class Sink final : public IImageSink {
    public:
        explicit Sink(JpegEncoder& e) : _e(e) {}
        HRESULT QueryInterface(REFIID iid, void** object) override {
            if (!object) {
                return E_POINTER;
            }
            if (iid == IID_IUnknown) {
                *object = static_cast<IImageSink*>(this);
                AddRef();
                return S_OK;
            }
            *object = nullptr;
            return E_NOINTERFACE;
        }
        ULONG AddRef() override { return _e.AddRef(); }
        ULONG Release() override { return _e.Release(); }
        HRESULT BeginSink(ImageInfo* info, RECT*) override {
            if (!info || info->Width > UINT(platform::kMaxImageSide) ||
                info->Height > UINT(platform::kMaxImageSide)) {
                return E_INVALIDARG;
            }
            _e._w = int(info->Width);
            _e._h = int(info->Height);
            _e._bottomUp = (info->Flags & SinkFlagsBottomUp) != 0;
            _e._pixels.assign(size_t(_e._w) * size_t(_e._h) * 4, 0);
            _e._begun = true;
            return S_OK;
        }
        HRESULT EndSink(HRESULT status) override {
            _e._ended = SUCCEEDED(status);
            return S_OK;
        }
        HRESULT SetPalette(const ColorPalette*) override { return S_OK; }
        HRESULT PushPixelData(const RECT* rect, BitmapData* data, BOOL) override {
            if (!_e._begun || !rect || !data || !data->Scan0 ||
                (data->PixelFormat != PixelFormat32bppARGB && data->PixelFormat != PixelFormat32bppRGB)) {
                return E_INVALIDARG;
            }
            if (rect->left < 0 || rect->top < 0 || rect->right > _e._w || rect->bottom > _e._h ||
                rect->right < rect->left || rect->bottom < rect->top ||
                data->Width < UINT(rect->right - rect->left) ||
                data->Height < UINT(rect->bottom - rect->top)) {
                return E_INVALIDARG;
            }
            const size_t rowBytes = size_t(rect->right - rect->left) * 4;
            for (LONG y = rect->top; y < rect->bottom; ++y) {
                const uint8_t* src =
                    static_cast<const uint8_t*>(data->Scan0) + ptrdiff_t(y - rect->top) * data->Stride;
                LONG row = _e._bottomUp ? _e._h - 1 - y : y;
                memcpy(_e._pixels.data() + (size_t(row) * size_t(_e._w) + size_t(rect->left)) * 4, src,
                       rowBytes);
            }
            return S_OK;
        }

    private:
        JpegEncoder& _e;
    };

public:
    explicit JpegEncoder(std::wstring path) : _path(std::move(path)), _sink(*this) {}
    HRESULT QueryInterface(REFIID iid, void** object) override { return answer(iid, IID_IUnknown, object); }
    HRESULT GetEncodeSink(IImageSink** sink) override {
        if (!sink) {
            return E_POINTER;
        }
        _sink.AddRef();
        *sink = &_sink;
        return S_OK;
    }
    HRESULT TerminateEncoder() override {
        if (!_ended) {
            return E_FAIL;
        }
        _ended = false;
        std::vector<uint8_t> jpeg;
        if (!platform::encodeJpeg(_pixels.data(), _w, _h, _w * 4, kDefaultJpegQuality, jpeg)) {
            return E_FAIL;
        }
        HANDLE f = CreateFileW(_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (f == INVALID_HANDLE_VALUE) {
            return E_FAIL;
        }
        DWORD written = 0;
        BOOL ok = WriteFile(f, jpeg.data(), DWORD(jpeg.size()), &written, nullptr) && written == jpeg.size();
        CloseHandle(f);
        return ok ? S_OK : E_FAIL;
    }

private:
    std::wstring _path;
    Sink _sink;
    int _w = 0, _h = 0;
    bool _bottomUp = false, _begun = false, _ended = false;
    std::vector<uint8_t> _pixels;
};

class Factory final : public Object<IImagingFactory> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        return answer(iid, IID_IImagingFactory, object);
    }

    HRESULT CreateImageFromBuffer(const void* buffer, UINT size, BufferDisposalFlag,
                                  IImage** image) override {
        if (!image) {
            return E_POINTER;
        }
        *image = nullptr;
        if (!buffer) {
            return E_INVALIDARG;
        }
        platform::ImageHeader header;
        if (!platform::readImageHeader(buffer, size, header) || header.width <= 0 || header.height <= 0) {
            return E_FAIL;
        }
        const uint8_t* b = static_cast<const uint8_t*>(buffer);
        *image = new Image(std::vector<uint8_t>(b, b + size), header);
        return S_OK;
    }

    HRESULT CreateImageFromFile(const WCHAR* path, IImage** image) override {
        if (!image || !path) {
            return E_POINTER;
        }
        *image = nullptr;
        HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (f == INVALID_HANDLE_VALUE) {
            return E_FAIL;
        }
        std::vector<uint8_t> bytes;
        uint8_t chunk[65536];
        DWORD got = 0;
        while (ReadFile(f, chunk, sizeof chunk, &got, nullptr) && got > 0 &&
               bytes.size() < (size_t(256) << 20)) {
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        CloseHandle(f);
        return CreateImageFromBuffer(bytes.data(), UINT(bytes.size()), BufferDisposalFlagNone, image);
    }

    HRESULT CreateBitmapFromImage(IImage* image, UINT width, UINT height, PixelFormat format,
                                  InterpolationHint, IBitmapImage** bitmap) override {
        if (!image || !bitmap) {
            return E_POINTER;
        }
        *bitmap = nullptr;
        if (format != PixelFormat32bppARGB && format != PixelFormat32bppRGB) {
            return E_NOTIMPL;
        }
        ImageInfo info;
        image->GetImageInfo(&info);
        int w = width ? int(width) : int(info.Width), h = height ? int(height) : int(info.Height);
        if (w <= 0 || h <= 0 || w > platform::kMaxImageSide || h > platform::kMaxImageSide ||
            int64_t(w) * h > platform::kMaxImagePixels) {
            return E_INVALIDARG;
        }
        platform::Image img;
        if (!static_cast<Image*>(image)->decode(w < int(info.Width) ? w : 0, h < int(info.Height) ? h : 0,
                                                img)) {
            return E_FAIL;
        }
        // Exactly w x h: nearest source pixel of what was decoded.
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                memcpy(&px[(size_t(y) * size_t(w) + size_t(x)) * 4],
                       &img.pixels[(size_t(int64_t(y) * img.height / h) * size_t(img.width) +
                                    size_t(int64_t(x) * img.width / w)) *
                                   4],
                       4);
            }
        }
        *bitmap = new BitmapImage(w, h, std::move(px));
        return S_OK;
    }

    HRESULT GetInstalledEncoders(UINT* count, ImageCodecInfo** encoders) override {
        if (!count || !encoders) {
            return E_POINTER;
        }
        auto* list = static_cast<ImageCodecInfo*>(CoTaskMemAlloc(sizeof(ImageCodecInfo)));
        if (!list) {
            return E_OUTOFMEMORY;
        }
        *list = ImageCodecInfo{};
        list->Clsid = kJpegEncoder;
        list->FormatID = ImageFormatJPEG;
        list->CodecName = L"JPEG encoder";
        list->FormatDescription = L"JPEG";
        list->FilenameExtension = L"*.JPG;*.JPEG;*.JPE;*.JFIF";
        list->MimeType = L"image/jpeg";
        *count = 1;
        *encoders = list;
        return S_OK;
    }

    HRESULT CreateImageEncoderToFile(const CLSID* encoder, const WCHAR* path, IImageEncoder** out) override {
        if (!encoder || !path || !out) {
            return E_POINTER;
        }
        *out = nullptr;
        if (*encoder != kJpegEncoder) {
            return E_INVALIDARG;
        }
        *out = new JpegEncoder(path);
        return S_OK;
    }
};

} // namespace

namespace platform {

HRESULT createImagingFactory(REFIID iid, void** object) {
    if (!object) {
        return E_POINTER;
    }
    auto* f = new Factory;
    HRESULT hr = f->QueryInterface(iid, object);
    f->Release();
    return hr;
}

} // namespace platform

namespace {
// The layer's own class, there whenever a program names it: a caller of CoCreateInstance uses
// CLSID_ImagingFactory, which links this file and so this registration.
const bool kFactoryRegistered =
    (platform::registerComClass(CLSID_ImagingFactory, platform::createImagingFactory), true);
} // namespace
