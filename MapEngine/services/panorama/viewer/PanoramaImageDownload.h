// One download of a panorama image (the thumbnail or a tile), collected into a 512 KiB buffer and decoded
// into the viewer's RGB565 buffer of that kind. The viewer stands behind PanoramaImageSink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/net/NetListener.h"
#include "map/image/PanoramaImageLoader.h"

class NetConnection;
namespace platform {
struct Image;
}

constexpr int32_t kPanoramaTileSize = 256;
constexpr int32_t kPanoramaThumbnailWidth = 512;
constexpr int32_t kPanoramaThumbnailHeight = 256;
constexpr int32_t kPanoramaImageCapacity = 524288;

// What a download needs of the viewer. A generation names the photograph's image set: a download started
// for one set reports with its number, and the viewer ignores reports of an older set.
class PanoramaImageSink {
public:
    virtual std::wstring imageUrl(int32_t kind, int32_t tileIndex) = 0;
    virtual uint32_t imageGeneration() const = 0;
    virtual uint16_t* imagePixels(int32_t kind) = 0;
    virtual platform::Image& decodeScratch() = 0;
    virtual void onThumbnailStarted() = 0;
    virtual void onImageDecoded(int32_t kind, int32_t tileIndex, uint32_t generation) = 0;
    virtual void onImageFailed(int32_t kind, int32_t tileIndex, uint32_t generation) = 0;

protected:
    ~PanoramaImageSink() = default;
};

struct DisplayColourTables;

// Decodes a JPEG (or PNG) of exactly width x height into RGB565 pixels (little-endian, rows top-down).
// Any other size, and data that does not decode, fails before a pixel is written. With dither tables the
// colours are first reduced with error diffusion to what the display shows.
bool decodeToRgb565(const uint8_t* bytes, size_t length, int32_t width, int32_t height,
                    const DisplayColourTables* dither, uint16_t* out, platform::Image& scratch);

// The colours a display of these bits per channel shows (each value cut to its top bits and widened again).
DisplayColourTables displayTablesForBits(int32_t red, int32_t green, int32_t blue);
// For a current GL surface of fewer than 24 colour bits its tables, otherwise null.
const DisplayColourTables* displayDitherTables();

class PanoramaImageDownload : public PanoramaImageReceiver, public NetListener {
public:
    PanoramaImageDownload(PanoramaImageSink* sink, int32_t kind, int32_t tileIndex);
    ~PanoramaImageDownload() override;

    // Does nothing when a connection exists; false when the request could not start (reported as failed).
    bool start();

    void onResponse(NetResponse* response, int32_t state) override;
    void onData(const uint8_t* bytes, int32_t length) override;
    void onError(NetError* error, int32_t state) override;
    void onComplete() override;

    int32_t received() const { return _received; }
    bool overflowed() const { return _overflowed; }
    // Decodes what was received and reports (the connection's completion calls it).
    void finish();

    // What the viewer's image loader makes its receivers with: a started download for the sink (the
    // viewer); null without one.
    static PanoramaImageReceiver* startFor(PanoramaImageSink* sink, int32_t kind, int32_t tileIndex);

private:
    void fail();

    PanoramaImageSink* _sink;
    NetConnection* _connection = nullptr;
    uint8_t* _data;
    int32_t _received = 0;
    int32_t _capacity = kPanoramaImageCapacity;
    int32_t _kind;
    int32_t _tileIndex;
    uint32_t _generation;
    bool _overflowed = false;
    bool _done = false;
};
