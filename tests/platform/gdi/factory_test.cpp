// The imaging factory on DCs: PNG and JPEG drawn with alpha and scaling, locked bitmaps, JPEG encoding,
// and images that are broken or too large.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "gdi_support.h"
#include "handset_fixture.h"
#include "platform/fs.h"
#include "platform/imagingfactory.h"

using gditest::Canvas;

namespace {

// B G R A pixels, straight alpha.
std::vector<uint8_t> png(int w, int h, const std::vector<uint32_t>& argb) {
    // The loop runs over argb, so argb must hold no more than w * h entries; with fewer, the
    // remaining pixels stay zero, fully transparent.
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4), out;
    for (size_t i = 0; i < argb.size(); ++i) {
        // On a little-endian machine 0xAARRGGBB lands in memory as B, G, R, A: 0x80FF0000 becomes
        // 00 00 FF 80.
        memcpy(&px[i * 4], &argb[i], 4);
    }
    EXPECT_TRUE(platform::encodePng(px.data(), w, h, w * 4, out));
    return out;
}

struct FactoryTest : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                                   reinterpret_cast<void**>(&factory)),
                  S_OK);
    }
    void TearDown() override { factory->Release(); }
    // Hands the caller a reference it must release. BufferDisposalFlagNone leaves the buffer with
    // the caller, so bytes has to outlive the image. A failure is recorded without stopping the
    // test, which is why callers assert the result is not null.
    IImage* image(const std::vector<uint8_t>& bytes) {
        IImage* img = nullptr;
        EXPECT_EQ(
            factory->CreateImageFromBuffer(bytes.data(), UINT(bytes.size()), BufferDisposalFlagNone, &img),
            S_OK);
        return img;
    }
    IImagingFactory* factory = nullptr;
};

TEST_F(FactoryTest, APngWithPartialAlphaBlendsOverTheColourBelow) {
    auto bytes = png(3, 1, {0x80FF0000, 0x00FFFFFF, 0xFF00FF00});
    IImage* img = image(bytes);
    ASSERT_NE(img, nullptr);
    ImageInfo info{};
    ASSERT_EQ(img->GetImageInfo(&info), S_OK);
    EXPECT_EQ(info.Width, 3u);
    EXPECT_EQ(info.PixelFormat, DWORD(PixelFormat32bppARGB));
    Canvas c(6, 2, RGB(0, 0, 200));
    // Source pixel 0 covers columns 0 and 1, pixel 1 columns 2 and 3, pixel 2 columns 4 and 5.
    RECT dst{0, 0, 6, 2}; // stretched twice as wide and tall
    ASSERT_EQ(img->Draw(c.dc, &dst, nullptr), S_OK);
    // Alpha 0x80 is 128, leaving 127 for the background, and adding 127 rounds to nearest: red is
    // 32767 / 255 = 128, blue is 25527 / 255 = 100.
    const uint32_t red = (128 * 255 + 127) / 255, blue = (200 * 127 + 127) / 255;
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(c.at(0, y), (red << 16) | blue);
        EXPECT_EQ(c.at(1, y), (red << 16) | blue);
        // This source pixel is white with alpha 0, so a draw that ignored alpha would show white
        // here. Canvas::at answers 0xRRGGBB, hence blue in the low byte.
        EXPECT_EQ(c.at(2, y), 200u); // transparent: the background shows
        EXPECT_EQ(c.at(3, y), 200u);
        EXPECT_EQ(c.at(5, y), 0x00FF00u);
    }
    img->Release();
}

TEST_F(FactoryTest, BrokenImagesFailCleanly) {
    Canvas c(8, 8, RGB(1, 2, 3));
    RECT dst{0, 0, 8, 8};
    const std::vector<uint8_t> noise(100, 0x5A);
    IImage* img = nullptr;
    EXPECT_TRUE(FAILED(
        factory->CreateImageFromBuffer(noise.data(), UINT(noise.size()), BufferDisposalFlagNone, &img)));
    EXPECT_EQ(img, nullptr);
    EXPECT_TRUE(FAILED(factory->CreateImageFromBuffer(nullptr, 10, BufferDisposalFlagNone, &img)));

    // A PNG whose pixel data is corrupt: the header reads, drawing fails and leaves the DC alone.
    auto good = png(8, 8, std::vector<uint32_t>(64, 0xFFFF0000));
    auto corrupt = good;
    // The PNG signature and the header chunk fill bytes 0 to 32 and the closing IEND chunk the
    // last 12. Both stay intact, so the image still opens and the damage shows up in decoding.
    for (size_t i = 40; i + 12 < corrupt.size(); ++i) {
        corrupt[i] ^= 0xA5;
    }
    img = image(corrupt);
    ASSERT_NE(img, nullptr);
    EXPECT_TRUE(FAILED(img->Draw(c.dc, &dst, nullptr)));
    // The background's three channels differ, so this value also tells a swapped channel from an
    // untouched pixel.
    EXPECT_EQ(c.at(4, 4), 0x010203u);
    img->Release();

    // A truncated JPEG.
    std::vector<uint8_t> px(16 * 16 * 4, 0x80), jpeg;
    ASSERT_TRUE(platform::encodeJpeg(px.data(), 16, 16, 64, 90, jpeg));
    jpeg.resize(jpeg.size() / 2);
    img = nullptr;
    // Both outcomes are accepted: the factory may refuse half a JPEG at once, or hand out an image
    // whose decoding then succeeds or fails. What matters is that references are released on the
    // paths that got them.
    if (SUCCEEDED(
            factory->CreateImageFromBuffer(jpeg.data(), UINT(jpeg.size()), BufferDisposalFlagNone, &img))) {
        IBitmapImage* bm = nullptr;
        HRESULT hr =
            factory->CreateBitmapFromImage(img, 0, 0, PixelFormat32bppARGB, InterpolationHintDefault, &bm);
        if (SUCCEEDED(hr)) {
            bm->Release();
        }
        img->Draw(c.dc, &dst, nullptr); // whatever it decides, within the DC
        img->Release();
    }
}

TEST_F(FactoryTest, ALargeImageIsDecodedAtTheSizeAskedFor) {
    // Decoded in full this is 4096 * 4096 * 4 bytes, 64 MiB, for a picture drawn at 80 x 40.
    auto bytes = png(4096, 4096, std::vector<uint32_t>(size_t(4096) * 4096, 0xFF336699));
    IImage* img = image(bytes);
    ASSERT_NE(img, nullptr);
    Canvas c(100, 60, 0);
    RECT dst{10, 10, 90, 50};
    ASSERT_EQ(img->Draw(c.dc, &dst, nullptr), S_OK);
    // The right and bottom edges of a RECT are exclusive, so the picture covers columns 10 to 89
    // and rows 10 to 49. The four checks sit just inside and just outside two opposite corners.
    EXPECT_EQ(c.at(10, 10), 0x336699u);
    EXPECT_EQ(c.at(89, 49), 0x336699u);
    EXPECT_EQ(c.at(9, 9), 0u);
    EXPECT_EQ(c.at(90, 50), 0u);

    IBitmapImage* bm = nullptr;
    // A 2 : 1 size is asked of a square image, so the result must follow the request and not the
    // source's proportions.
    ASSERT_EQ(
        factory->CreateBitmapFromImage(img, 64, 32, PixelFormat32bppARGB, InterpolationHintDefault, &bm),
        S_OK);
    SIZE size{};
    bm->GetSize(&size);
    EXPECT_EQ(size.cx, 64);
    EXPECT_EQ(size.cy, 32);
    BitmapData data{};
    RECT all{0, 0, 64, 32};
    ASSERT_EQ(bm->LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &data), S_OK);
    EXPECT_EQ(data.Stride, 64 * 4);
    // The last pixel: 31 * 256 + 63 * 4 = 8188, the final four bytes of the 8192-byte buffer, in B
    // G R A order.
    const uint8_t* p = static_cast<uint8_t*>(data.Scan0) + 31 * data.Stride + 63 * 4;
    EXPECT_EQ(p[0], 0x99);
    EXPECT_EQ(p[2], 0x33);
    EXPECT_EQ(p[3], 0xFF);
    // One column wider than the 64-pixel bitmap, so the lock must be refused and not cut down to
    // fit.
    RECT outside{0, 0, 65, 32};
    BitmapData again{};
    EXPECT_TRUE(FAILED(bm->LockBits(&outside, ImageLockModeRead, PixelFormat32bppARGB, &again)));
    bm->UnlockBits(&data);
    bm->Release();
    img->Release();
}

TEST_F(FactoryTest, APictureIsWrittenAsJpegThroughTheSink) {
    testsupport::TempHandset handset;
    const int w = 16, h = 8;
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* q = &px[(size_t(y) * w + x) * 4];
            q[0] = x < 8 ? 0 : 255; // left red, right blue
            q[1] = 0;
            q[2] = x < 8 ? 255 : 0;
            q[3] = 255;
        }
    }
    UINT count = 0;
    ImageCodecInfo* codecs = nullptr;
    ASSERT_EQ(factory->GetInstalledEncoders(&count, &codecs), S_OK);
    // Asserted, not expected, because codecs[0] is read next.
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(codecs[0].MimeType, L"image/jpeg");
    IImageEncoder* enc = nullptr;
    ASSERT_EQ(factory->CreateImageEncoderToFile(&codecs[0].Clsid, L"\\map.jpg", &enc), S_OK);
    // The class id passed to CreateImageEncoderToFile points into this array, so the array is
    // freed after that call and not before.
    CoTaskMemFree(codecs);
    IImageSink* sink = nullptr;
    ASSERT_EQ(enc->GetEncodeSink(&sink), S_OK);
    ImageInfo info{};
    info.RawDataFormat = ImageFormatMemoryBMP;
    info.PixelFormat = PixelFormat32bppARGB;
    info.Width = w;
    info.Height = h;
    // Top-down matches px, whose row 0 is the top of the picture; full width matches the pushed
    // rectangle, which spans columns 0 to w.
    info.Flags = SinkFlagsHasAlpha | SinkFlagsTopDown | SinkFlagsFullWidth;
    // The sink is driven in a fixed order: begin, palette, pixels, end, and then the encoder is
    // terminated. The file is read back after all of that.
    ASSERT_EQ(sink->BeginSink(&info, nullptr), S_OK);
    ColorPalette palette{1, 0, {0}};
    sink->SetPalette(&palette);
    RECT r{0, 0, w, h};
    BitmapData data{UINT(w), UINT(h), w * 4, PixelFormat32bppARGB, px.data(), 0};
    ASSERT_EQ(sink->PushPixelData(&r, &data, TRUE), S_OK);
    ASSERT_EQ(sink->EndSink(S_OK), S_OK);
    ASSERT_EQ(enc->TerminateEncoder(), S_OK);
    sink->Release();
    enc->Release();

    std::ifstream in(platform::nativePath(L"\\map.jpg"), std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::Image back;
    ASSERT_TRUE(platform::decodeImage(file.data(), file.size(), 0, 0, back));
    EXPECT_EQ(back.width, w);
    // JPEG is lossy and blurs the border at x = 8, so the samples are taken well inside each half
    // and compared with loose limits instead of exact colours.
    uint32_t left = back.pixel(2, 4), right = back.pixel(13, 4);
    EXPECT_GT((left >> 16) & 0xFF, 200u); // red stays red: no channel swap, right way up
    EXPECT_LT(left & 0xFF, 60u);
    EXPECT_GT(right & 0xFF, 200u);
}

TEST(Com, UnknownClassesAreNotRegistered) {
    // Starts as a non-null pointer, so the null check below proves that the failing call cleared
    // it.
    void* object = &object;
    const CLSID none = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(CoCreateInstance(none, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
}

} // namespace
