#include "map/image/WinDrawableBuilder.h"

#include <cstring>
#include <new>
#include <string>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicData.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "map/drawable/DrawableSource.h"
#include "map/drawable/TextureSizeInfo.h"
#include "map/gl/TextureOpenGles2.h"
#include "platform/imaging.h"
#include "platform/resources.h"
#include "platform/text.h"

namespace {

int32_t atLeastOne(float value) {
    int32_t n = static_cast<int32_t>(value);
    return n < 1 ? 1 : n;
}

// Rows of the decoded image into a buffer of the texture size: R, G, B (and A) bytes, the image's first
// row first. Every copy is bounded by the destination.
BasicData* layOut(const platform::Image& image, int32_t format, int32_t textureWidth, int32_t textureHeight) {
    int32_t bpp = bytesPerPixel(format);
    size_t size =
        static_cast<size_t>(textureWidth) * static_cast<size_t>(textureHeight) * static_cast<size_t>(bpp);
    uint8_t* buffer = new (std::nothrow) uint8_t[size];
    if (!buffer) {
        logError(L"cannot allocate %d bytes", static_cast<int32_t>(size));
        return nullptr;
    }
    std::memset(buffer, 0, size);
    int32_t rows = image.height < textureHeight ? image.height : textureHeight;
    int32_t columns = image.width < textureWidth ? image.width : textureWidth;
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* src =
            image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width) * 4;
        uint8_t* dst =
            buffer + static_cast<size_t>(y) * static_cast<size_t>(textureWidth) * static_cast<size_t>(bpp);
        for (int32_t x = 0; x < columns; ++x, src += 4, dst += bpp) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            if (bpp == 4) {
                dst[3] = src[3];
            }
        }
    }
    return BasicData::create(buffer, static_cast<int32_t>(size));
}

} // namespace

WinDrawableBuilder* WinDrawableBuilder::create() {
    WinDrawableBuilder* builder = new WinDrawableBuilder();
    autorelease(builder);
    return builder;
}

BaseDrawableBuilder* WinDrawableBuilder::createForPlatform() {
    return new WinDrawableBuilder();
}

bool WinDrawableBuilder::decode(DrawableSource* source) {
    BasicData* data = bytes();
    if (!data || data->length() <= 0) {
        BasicString* name = resourceName();
        return decodeResource(source, name ? name->c_str() : nullptr);
    }
    return decodeBytes(source, data->bytes(), static_cast<size_t>(data->length()));
}

bool WinDrawableBuilder::decodeBytes(DrawableSource* source, const uint8_t* bytes, size_t length) {
    if (!source || !bytes || length == 0) {
        return false;
    }
    // The header decides the layout before any pixel is decoded: an image beyond the texture limit is
    // decoded straight into the halved size that TextureSizeInfo gives, never into a larger buffer.
    platform::ImageHeader header;
    if (!platform::readImageHeader(bytes, length, header) || header.width <= 0 || header.height <= 0) {
        logError(L"cannot decode image (%d bytes)", static_cast<int32_t>(length));
        return false;
    }
    TextureSizeInfo sizeInfo(static_cast<float>(header.width), static_cast<float>(header.height));
    sizeInfo.computeTextureSize();
    int32_t textureWidth = atLeastOne(sizeInfo.textureSize().first);
    int32_t textureHeight = atLeastOne(sizeInfo.textureSize().second);
    int32_t maxWidth = atLeastOne(sizeInfo.imageSize().first);
    int32_t maxHeight = atLeastOne(sizeInfo.imageSize().second);

    platform::Image image;
    std::string error;
    if (!platform::decodeImage(bytes, length, maxWidth, maxHeight, image, platform::ImageFit::ScaleDown,
                               &error)) {
        logError(L"cannot decode image : %S", error.c_str());
        return false;
    }
    // Images with any transparency keep their alpha; the others go without.
    int32_t format = image.hasAlpha ? RGBA8888 : RGB888;
    BasicData* pixels = layOut(image, format, textureWidth, textureHeight);
    if (!pixels) {
        return false;
    }
    int32_t contentWidth = image.width < textureWidth ? image.width : textureWidth;
    int32_t contentHeight = image.height < textureHeight ? image.height : textureHeight;
    source->setPixelFormat(format);
    source->setContentSize(FloatPair(static_cast<float>(contentWidth), static_cast<float>(contentHeight)));
    source->setTextureSize(FloatPair(static_cast<float>(textureWidth), static_cast<float>(textureHeight)));
    source->setPixels(pixels);
    return true;
}

uint32_t WinDrawableBuilder::parseResId(const wchar_t* text) {
    const wchar_t* colon = text ? std::wcschr(text, L':') : nullptr;
    if (!colon || colon - text != 3 || std::wcsncmp(text, L"res", 3) != 0 || colon[1] == L'\0') {
        logError(L"not resId format: '%s'", text ? text : L"");
        return 0;
    }
    return static_cast<uint32_t>(_wtol(colon + 1));
}

bool WinDrawableBuilder::decodeResource(DrawableSource* source, const wchar_t* name) {
    return loadPngResource(source, parseResId(name));
}

bool WinDrawableBuilder::loadPngResource(DrawableSource* source, uint32_t id) {
    HMODULE module = platform::mainModule();
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id & 0xFFFF), L"PNG");
    if (!resource) {
        logError(L"failed ::FindResource");
        return false;
    }
    HGLOBAL loaded = LoadResource(module, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) {
        logError(L"failed ::LoadResource");
        return false;
    }
    return decodeBytes(source, static_cast<const uint8_t*>(bytes), SizeofResource(module, resource));
}
