// The imaging factory: the platform's COM surface over platform/imaging.h's decoders and encoders, for
// code written against the handset's imaging component (drawing PNG and JPEG images on DCs, locking a
// decoded bitmap's pixels, encoding a picture as a JPEG file).
#pragma once

#include "platform/com.h"
#include "platform/gdi.h"
#include "platform/imaging.h"

// ---- the imaging factory (the platform's COM surface) -------------------------------------------------
// CoCreateInstance(CLSID_ImagingFactory, null, CLSCTX_INPROC_SERVER, IID_IImagingFactory, &factory).
// Images keep a copy of the bytes they were made from and decode when drawn or turned into a bitmap,
// never larger than asked (Draw decodes at most at the destination's size). A buffer that is not a PNG
// or JPEG fails at once; corrupt or truncated data fails when decoded, drawing nothing.

typedef DWORD PixelFormat;
typedef DWORD ARGB;
#define PixelFormat8bppIndexed 0x00030803
#define PixelFormat16bppRGB565 0x00021006
#define PixelFormat24bppRGB 0x00021808
#define PixelFormat32bppRGB 0x00022009
#define PixelFormat32bppARGB 0x0026200A
#define PixelFormat32bppPARGB 0x000E200B

enum BufferDisposalFlag {
    BufferDisposalFlagNone,
    BufferDisposalFlagGlobalFree,
    BufferDisposalFlagCoTaskMemFree
};
enum InterpolationHint {
    InterpolationHintDefault,
    InterpolationHintNearestNeighbor,
    InterpolationHintBilinear
};
enum ImageLockMode { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };
enum SinkFlags {
    SinkFlagsScalable = 0x0001,
    SinkFlagsHasAlpha = 0x0002,
    SinkFlagsPartiallyScalable = 0x0004,
    SinkFlagsTopDown = 0x00010000,
    SinkFlagsBottomUp = 0x00020000,
    SinkFlagsFullWidth = 0x00040000,
};
#define ImageFlagsHasAlpha 0x0002

typedef struct tagImageInfo {
    GUID RawDataFormat;
    ::PixelFormat PixelFormat;
    UINT Width;
    UINT Height;
    UINT TileWidth;
    UINT TileHeight;
    double Xdpi;
    double Ydpi;
    UINT Flags;
} ImageInfo;

typedef struct tagBitmapData {
    UINT Width;
    UINT Height;
    INT Stride;
    ::PixelFormat PixelFormat;
    void* Scan0;
    UINT_PTR Reserved;
} BitmapData;

typedef struct tagColorPalette {
    UINT Flags;
    UINT Count;
    ARGB Entries[1];
} ColorPalette;

typedef struct tagImageCodecInfo {
    CLSID Clsid;
    GUID FormatID;
    const WCHAR* CodecName;
    const WCHAR* DllName;
    const WCHAR* FormatDescription;
    const WCHAR* FilenameExtension;
    const WCHAR* MimeType;
    DWORD Flags;
    DWORD Version;
    DWORD SigCount;
    DWORD SigSize;
    const BYTE* SigPattern;
    const BYTE* SigMask;
} ImageCodecInfo;

extern const CLSID CLSID_ImagingFactory;
extern const IID IID_IImagingFactory;
extern const IID IID_IImage;
extern const IID IID_IBitmapImage;
extern const GUID ImageFormatMemoryBMP;
extern const GUID ImageFormatPNG;
extern const GUID ImageFormatJPEG;

struct IImage : IUnknown {
    virtual HRESULT GetImageInfo(ImageInfo* info) = 0;
    // Scaled into dst with the image's alpha; src must be null (the whole image).
    virtual HRESULT Draw(HDC dc, const RECT* dst, const RECT* src) = 0;
};

struct IBitmapImage : IUnknown {
    virtual HRESULT GetSize(SIZE* size) = 0;
    virtual HRESULT GetPixelFormatID(PixelFormat* format) = 0;
    // Read or write access to a rectangle in the bitmap's own pixel format (32-bit ARGB here).
    virtual HRESULT LockBits(const RECT* rect, UINT flags, PixelFormat format, BitmapData* data) = 0;
    virtual HRESULT UnlockBits(const BitmapData* data) = 0;
};

struct IImageSink : IUnknown {
    virtual HRESULT BeginSink(ImageInfo* info, RECT* subarea) = 0;
    virtual HRESULT EndSink(HRESULT status) = 0;
    virtual HRESULT SetPalette(const ColorPalette* palette) = 0;
    virtual HRESULT PushPixelData(const RECT* rect, BitmapData* data, BOOL lastPass) = 0;
};

struct IImageEncoder : IUnknown {
    virtual HRESULT GetEncodeSink(IImageSink** sink) = 0;
    // Writes the file (for JPEG at the encoder's default quality) and ends the encoder.
    virtual HRESULT TerminateEncoder() = 0;
};

struct IImagingFactory : IUnknown {
    virtual HRESULT CreateImageFromBuffer(const void* buffer, UINT size, BufferDisposalFlag disposal,
                                          IImage** image) = 0;
    virtual HRESULT CreateImageFromFile(const WCHAR* path, IImage** image) = 0;
    // The image decoded at width x height (scaled to it), 32-bit ARGB.
    virtual HRESULT CreateBitmapFromImage(IImage* image, UINT width, UINT height, PixelFormat format,
                                          InterpolationHint hint, IBitmapImage** bitmap) = 0;
    // The encoders; free the array with CoTaskMemFree.
    virtual HRESULT GetInstalledEncoders(UINT* count, ImageCodecInfo** encoders) = 0;
    virtual HRESULT CreateImageEncoderToFile(const CLSID* encoder, const WCHAR* path,
                                             IImageEncoder** out) = 0;
};

namespace platform {
// The factory object CoCreateInstance makes for CLSID_ImagingFactory.
HRESULT createImagingFactory(REFIID iid, void** object);
} // namespace platform
