#include "map/image/PanoramaImageLoader.h"

#include "foundation/core/Log.h"

namespace {
PanoramaImageReceiverFactory gFactory = nullptr;

void replace(PanoramaImageReceiver*& slot, int32_t kind, int32_t tileIndex) {
    delete slot;
    slot = gFactory ? gFactory(kind, tileIndex) : nullptr;
}
} // namespace

void PanoramaImageLoader::setReceiverFactory(PanoramaImageReceiverFactory factory) {
    gFactory = factory;
}

PanoramaImageLoader::~PanoramaImageLoader() {
    delete _thumbnail;
    delete _tile;
}

void PanoramaImageLoader::requestThumbnail() {
    replace(_thumbnail, kPanoramaReceiverThumbnail, 0);
}

void PanoramaImageLoader::requestTile(int32_t tileIndex) {
    if (tileIndex < 0 || tileIndex >= kPanoramaTileCount) {
        logError(L"PanoramaImageLoader::requestTile: no tile %d", tileIndex);
        return;
    }
    replace(_tile, kPanoramaReceiverTile, tileIndex);
}
