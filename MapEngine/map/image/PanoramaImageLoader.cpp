#include "map/image/PanoramaImageLoader.h"

#include "foundation/core/Log.h"

void PanoramaImageLoader::replace(PanoramaImageReceiver*& slot, int32_t kind, int32_t tileIndex) {
    delete slot;
    slot = _factory ? _factory(kind, tileIndex) : nullptr;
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
