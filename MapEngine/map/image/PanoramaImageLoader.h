// The panorama viewer's image loader: at most one thumbnail download and one tile download at a time, each
// a new receiver in place of the previous one. The receivers are the panorama streaming code's; the viewer
// that holds the loader gives it the factory that makes them.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/core/BaseObject.h"

constexpr int32_t kPanoramaReceiverTile = 0;
constexpr int32_t kPanoramaReceiverThumbnail = 1;
constexpr int32_t kPanoramaTileCount = 32;

// One download of a panorama image; destroying it ends the download.
class PanoramaImageReceiver : public PolymorphicRoot {};

// A started receiver of the kind (for a tile, of that tile index), or null.
using PanoramaImageReceiverFactory = std::function<PanoramaImageReceiver*(int32_t kind, int32_t tileIndex)>;

class PanoramaImageLoader : public PolymorphicRoot {
public:
    PanoramaImageLoader() = default;
    ~PanoramaImageLoader() override;
    PanoramaImageLoader(const PanoramaImageLoader&) = delete;
    PanoramaImageLoader& operator=(const PanoramaImageLoader&) = delete;

    // Without a factory nothing is downloaded.
    void setReceiverFactory(PanoramaImageReceiverFactory factory) { _factory = std::move(factory); }
    // The current photograph's thumbnail, in place of any thumbnail download.
    void requestThumbnail();
    // Tile 0..31 of the current photograph, in place of any tile download; other indexes are refused.
    void requestTile(int32_t tileIndex);
    // The receivers finish or are replaced on their own.
    void stop() {}

    PanoramaImageReceiver* thumbnailReceiver() const { return _thumbnail; }
    PanoramaImageReceiver* tileReceiver() const { return _tile; }

private:
    void replace(PanoramaImageReceiver*& slot, int32_t kind, int32_t tileIndex);

    PanoramaImageReceiverFactory _factory;
    PanoramaImageReceiver* _thumbnail = nullptr;
    PanoramaImageReceiver* _tile = nullptr;
};
