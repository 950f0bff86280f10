/*
 * Fetches one panorama image, the thumbnail or a tile, into a fixed buffer and turns it into
 * 16-bit pixels for its sink. start opens the connection, onData gathers the bytes, and completion
 * leads to finish, which decodes into the sink's buffers and reports. The done flag lets at most
 * one outcome through. The generation taken at construction ties the download to the photograph it
 * was asked for, so a late image is dropped without a report.
 */
#include "services/panorama/viewer/PanoramaImageDownload.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/core/Log.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstraction.h"
#include "foundation/net/NetConnection.h"
#include "map/image/Dither.h"
#include "platform/imaging.h"

// The output must hold width * height values. On false its contents are not to be used, and
// scratch may already have been overwritten.
bool decodeToRgb565(const uint8_t* bytes, size_t length, int32_t width, int32_t height,
                    const DisplayColourTables* dither, uint16_t* out, platform::Image& scratch) {
    platform::ImageHeader header;
    if (!bytes || !platform::readImageHeader(bytes, length, header)) {
        return false;
    }
    // The buffers are exactly this size: anything else is refused before decoding.
    if (header.width != width || header.height != height) {
        logError(L"panorama image of %d x %d where %d x %d belongs", header.width, header.height, width,
                 height);
        return false;
    }
    if (!platform::decodeImage(bytes, length, width, height, scratch) || scratch.width != width ||
        scratch.height != height) {
        return false;
    }
    uint8_t* bits = scratch.pixels.data();
    // Dithering comes before the low bits are cut off below, while the full 8 bits per channel are
    // still there to work from.
    if (dither) {
        ditherPixels(bits, width, height, 4, width * 4, *dither);
    }
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = bits + i * 4; // blue, green, red, alpha
        // Red keeps 5 bits, green 6, blue 5. Red 64, green 128, blue 255 become 0x4000 | 0x0400 |
        // 0x001F = 0x441F.
        out[i] = static_cast<uint16_t>(((p[2] & 0xF8) << 8) | ((p[1] >> 2) << 5) | (p[0] >> 3));
    }
    return true;
}

DisplayColourTables displayTablesForBits(int32_t red, int32_t green, int32_t blue) {
    DisplayColourTables t{};
    const int32_t bits[3] = {blue, green, red}; // channel 0 is the pixel's first byte, blue
    for (int32_t c = 0; c < 3; ++c) {
        // At least 1 bit, so that top is never 0 in the division below.
        const int32_t b = std::clamp(bits[c], 1, 8);
        const int32_t top = (1 << b) - 1;
        for (int32_t v = 0; v < 256; ++v) {
            const int32_t level = v >> (8 - b);
            // Spreads the levels over 0 to 255 with rounding. With 5 bits, 100 is level 12, and
            // (3060 + 15) / 31 gives 99.
            t.channel[c][v] = static_cast<uint8_t>((level * 255 + top / 2) / top);
        }
    }
    return t;
}

// The screen probe of the map view window answers the window system's 32-bit format; the GL surface
// knows what the display really shows.
const DisplayColourTables* displayDitherTables() {
    // Needs a current GL context. The starting values of 8 stand if a query writes nothing, which
    // means no dithering.
    GLint r = 8, g = 8, b = 8;
    glGetIntegerv(GL_RED_BITS, &r);
    glGetIntegerv(GL_GREEN_BITS, &g);
    glGetIntegerv(GL_BLUE_BITS, &b);
    if (r + g + b <= 0 || r + g + b >= 24) {
        return nullptr;
    }
    // One shared table, rewritten by the next call that needs it, so callers should not keep the
    // pointer.
    static DisplayColourTables tables;
    tables = displayTablesForBits(r, g, b);
    return &tables;
}

// A failed buffer allocation leaves null, which start reports as a failed image instead of
// throwing.
PanoramaImageDownload::PanoramaImageDownload(PanoramaImageSink* sink, int32_t kind, int32_t tileIndex)
    : _sink(sink), _data(new (std::nothrow) uint8_t[kPanoramaImageCapacity]), _kind(kind),
      _tileIndex(tileIndex), _generation(sink ? sink->imageGeneration() : 0) {}

PanoramaImageDownload::~PanoramaImageDownload() {
    if (_connection) {
        _connection->cancel();
        // The connection may be held elsewhere too, so it must not keep a pointer to this object.
        // The buffer goes last, since onData writes into it.
        _connection->setListener(nullptr);
        releaseAndClear(_connection);
    }
    delete[] _data;
}

PanoramaImageReceiver* PanoramaImageDownload::startFor(PanoramaImageSink* sink, int32_t kind,
                                                       int32_t tileIndex) {
    if (!sink) {
        return nullptr;
    }
    PanoramaImageDownload* download = new PanoramaImageDownload(sink, kind, tileIndex);
    // The object is returned even if start fails; the sink has then been told of the failure
    // before the caller gets the pointer.
    download->start();
    return download;
}

bool PanoramaImageDownload::start() {
    if (_connection || _done || !_sink) {
        return _connection != nullptr;
    }
    // Announced before anything can fail, so the sink hears of the start ahead of a failure.
    if (_kind == kPanoramaReceiverThumbnail) {
        _sink->onThumbnailStarted();
    }
    const std::wstring url = _sink->imageUrl(_kind, _tileIndex);
    MapCorePlatformAbstraction* core = mapCorePlatformAbstraction();
    _connection = !url.empty() && _data && core ? core->createNetConnection() : nullptr;
    if (!_connection) {
        fail();
        return false;
    }
    _connection->setListener(this);
    if (!_connection->request(url.c_str())) {
        fail();
        return false;
    }
    return true;
}

void PanoramaImageDownload::onResponse(NetResponse*, int32_t) {}

void PanoramaImageDownload::onData(const uint8_t* bytes, int32_t length) {
    // Once a chunk did not fit, later ones would splice a corrupt stream: the image is lost.
    if (_overflowed || length <= 0) {
        return;
    }
    // An image that would fill the buffer exactly also counts as too large, so at most one byte
    // less than the capacity is taken.
    if (_received + length >= _capacity) {
        _overflowed = true;
        return;
    }
    std::memcpy(_data + _received, bytes, static_cast<size_t>(length));
    _received += length;
}

// Bytes received so far are never decoded after an error, because fail marks the download done.
void PanoramaImageDownload::onError(NetError*, int32_t) {
    fail();
}

void PanoramaImageDownload::onComplete() {
    finish();
}

void PanoramaImageDownload::finish() {
    if (_done || !_sink) {
        return;
    }
    if (_overflowed) {
        logError(L"panorama image %d/%d passes %d bytes", _kind, _tileIndex, _capacity);
        fail();
        return;
    }
    const bool thumbnail = _kind == kPanoramaReceiverThumbnail;
    if (_generation != _sink->imageGeneration()) {
        _done = true; // of the previous photograph: its pixels go nowhere
        return;
    }
    const int32_t width = thumbnail ? kPanoramaThumbnailWidth : kPanoramaTileSize;
    const int32_t height = thumbnail ? kPanoramaThumbnailHeight : kPanoramaTileSize;
    // The sink is asked for its pixel buffer by kind alone, without the tile index, so it should
    // use up one tile's pixels before the next tile is decoded.
    if (!decodeToRgb565(_data, static_cast<size_t>(_received), width, height, displayDitherTables(),
                        _sink->imagePixels(_kind), _sink->decodeScratch())) {
        fail();
        return;
    }
    // Set before the sink is called, so a finish or fail from inside the callback does nothing.
    _done = true;
    _sink->onImageDecoded(_kind, _tileIndex, _generation);
}

void PanoramaImageDownload::fail() {
    if (_done) {
        return;
    }
    _done = true;
    if (_sink) {
        // The generation goes along, so the sink can tell a failure that belongs to an earlier
        // photograph.
        _sink->onImageFailed(_kind, _tileIndex, _generation);
    }
}
