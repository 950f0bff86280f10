// Format detection, size limits, the streaming scaler, and the decode entry.
#include <algorithm>
#include <cassert>
#include <cstring>

#include "ImagingInternal.h"

namespace platform {

namespace {

// Streamed sources may be larger than what is ever kept, but not without bound.
constexpr int64_t kMaxSourceSide = 65535;

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

} // namespace

uint32_t Image::pixel(int x, int y) const {
    assert(x >= 0 && y >= 0 && x < width && y < height);
    uint32_t v;
    std::memcpy(&v, &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4], 4);
    return v;
}

ImageFormat sniffImageFormat(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    if (p == nullptr) {
        return ImageFormat::Unknown;
    }
    if (size >= 8 && std::memcmp(p, kPngSignature, 8) == 0) {
        return ImageFormat::Png;
    }
    if (size >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) {
        return ImageFormat::Jpeg;
    }
    return ImageFormat::Unknown;
}

bool readImageHeader(const void* data, size_t size, ImageHeader& out) {
    out = ImageHeader();
    const auto* p = static_cast<const uint8_t*>(data);
    switch (sniffImageFormat(data, size)) {
    case ImageFormat::Png:
        return imaging::readPngHeader(p, size, out);
    case ImageFormat::Jpeg:
        return imaging::readJpegHeader(p, size, out);
    default:
        return false;
    }
}

bool decodeImage(const void* data, size_t size, int maxWidth, int maxHeight, Image& out, ImageFit fit,
                 std::string* error) {
    out = Image();
    std::string why;
    bool ok = false;
    const auto* p = static_cast<const uint8_t*>(data);
    if (maxWidth < 0 || maxHeight < 0) {
        why = "negative size limit";
    } else {
        switch (sniffImageFormat(data, size)) {
        case ImageFormat::Png:
            ok = imaging::decodePng(p, size, maxWidth, maxHeight, fit, out, why);
            break;
        case ImageFormat::Jpeg:
            ok = imaging::decodeJpeg(p, size, maxWidth, maxHeight, fit, out, why);
            break;
        default:
            why = "not a PNG or JPEG image";
            break;
        }
    }
    if (!ok) {
        out = Image();
        if (error) {
            *error = why.empty() ? "cannot decode the image" : why;
        }
    }
    return ok;
}

namespace imaging {

bool targetSize(int64_t w, int64_t h, int maxW, int maxH, ImageFit fit, int& outW, int& outH,
                std::string& error) {
    if (w <= 0 || h <= 0) {
        error = "empty image";
        return false;
    }
    if (w > kMaxSourceSide || h > kMaxSourceSide) {
        error = "image too large: " + std::to_string(w) + " x " + std::to_string(h);
        return false;
    }
    int64_t limW = maxW > 0 ? std::min<int64_t>(maxW, kMaxImageSide) : kMaxImageSide;
    int64_t limH = maxH > 0 ? std::min<int64_t>(maxH, kMaxImageSide) : kMaxImageSide;
    int64_t dw = w, dh = h;
    if (dw > limW || dh > limH) {
        if (fit == ImageFit::Refuse) {
            error = "image larger than allowed: " + std::to_string(w) + " x " + std::to_string(h);
            return false;
        }
        // Keep the aspect ratio: the tighter of the two limits decides.
        if (w * limH <= h * limW) {
            dh = limH;
            dw = std::max<int64_t>(1, w * limH / h);
        } else {
            dw = limW;
            dh = std::max<int64_t>(1, h * limW / w);
        }
    }
    while (dw * dh > kMaxImagePixels) {
        if (fit == ImageFit::Refuse) {
            error = "image has too many pixels: " + std::to_string(w) + " x " + std::to_string(h);
            return false;
        }
        dw = std::max<int64_t>(1, dw / 2);
        dh = std::max<int64_t>(1, dh / 2);
    }
    outW = int(dw);
    outH = int(dh);
    return true;
}

void RowScaler::start(int srcW, int srcH, int dstW, int dstH, uint8_t* dst) {
    _srcW = srcW;
    _srcH = srcH;
    _dstW = dstW;
    _dstH = dstH;
    _dst = dst;
    _srcY = 0;
    _dstY = 0;
    _column.resize(size_t(srcW));
    for (int x = 0; x < srcW; ++x) {
        _column[size_t(x)] = int(int64_t(x) * dstW / srcW);
    }
    _sums.assign(size_t(dstW) * 5, 0);
}

void RowScaler::push(const uint8_t* row) {
    if (_dstY >= _dstH) {
        return;
    }
    for (int x = 0; x < _srcW; ++x) {
        const uint8_t* s = row + size_t(x) * 4;
        uint64_t* acc = &_sums[size_t(_column[size_t(x)]) * 5];
        uint64_t a = s[3];
        acc[0] += s[0] * a;
        acc[1] += s[1] * a;
        acc[2] += s[2] * a;
        acc[3] += a;
        acc[4] += 1;
    }
    ++_srcY;
    // The destination row of the next source row; when it differs, this row is complete.
    int next = _srcY < _srcH ? int(int64_t(_srcY) * _dstH / _srcH) : _dstH;
    if (next != _dstY) {
        flush();
        _dstY = next;
    }
}

void RowScaler::flush() {
    uint8_t* d = _dst + size_t(_dstY) * size_t(_dstW) * 4;
    for (int x = 0; x < _dstW; ++x, d += 4) {
        uint64_t* acc = &_sums[size_t(x) * 5];
        uint64_t a = acc[3], n = acc[4];
        if (a == 0 || n == 0) {
            d[0] = d[1] = d[2] = d[3] = 0;
        } else {
            d[0] = uint8_t((acc[0] + a / 2) / a);
            d[1] = uint8_t((acc[1] + a / 2) / a);
            d[2] = uint8_t((acc[2] + a / 2) / a);
            d[3] = uint8_t((a + n / 2) / n);
        }
        std::fill(acc, acc + 5, 0);
    }
}

} // namespace imaging
} // namespace platform
