#include "map/tile/TileImage.h"

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicData.h"
#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "foundation/engine/MapEngine.h"
#include "map/drawable/BaseDrawableBuilder.h"
#include "map/drawable/Drawables.h"

// The completion interface a tile image hands to its builders.
class TileImageBuildListener final : public DrawableBuilderListener {
public:
    explicit TileImageBuildListener(TileImage* image) : _image(image) {}
    void onDrawableBuilt(BaseDrawableBuilder* builder) override { _image->onDrawableBuilt(builder); }

private:
    TileImage* _image;
};

TileImage* TileImage::create(BasicData* data) {
    int32_t status = kTileLoaded;
    if (!data) {
        status = kTileFailed;
    } else if (data->length() == 0) {
        status = kTileEmpty;
    } else if (data->length() < kTileMinimumBytes || !data->bytes()) {
        status = kTileFailed;
    }
    TileImage* image = new TileImage(status);
    if (status != kTileFailed) {
        setRetained(image->_data, data);
    }
    autorelease(image);
    return image;
}

TileImage* TileImage::createWithStatus(int32_t loadStatus) {
    TileImage* image = new TileImage(loadStatus);
    autorelease(image);
    return image;
}

TileImage::TileImage(int32_t loadStatus)
    : _loadStatus(loadStatus), _listener(new TileImageBuildListener(this)) {}

TileImage::~TileImage() {
    if (_builder) {
        _builder->setListener(nullptr);
    }
    releaseAndClear(_data);
    releaseAndClear(_name);
    releaseAndClear(_drawable);
    releaseAndClear(_builder);
    delete _listener;
}

void TileImage::setName(BasicString* name) {
    setRetained(_name, name);
}

void TileImage::setGenerationStatus(int32_t status) {
    bool legal = status == kTileNotGenerated ||
                 (status == kTileGenerating && _generationStatus == kTileNotGenerated) ||
                 ((status == kTileGenerated || status == kTileGenerationFailed) &&
                  (_generationStatus == kTileNotGenerated || _generationStatus == kTileGenerating));
    if (!legal) {
        logError(L"TileImage::setGenerationStatus invalid operation");
    }
    _generationStatus = status;
}

BaseDrawableBuilder* TileImage::prepareBuilder() {
    MapCorePlatformAbstraction* core = mapCorePlatformAbstraction();
    BaseDrawableBuilder* builder = core ? core->createDrawableBuilder() : nullptr;
    if (!builder) {
        return nullptr;
    }
    builder->setBytes(_data);
    builder->setSecondName(_name);
    builder->setMipmap(true);
    setRetained(_drawable, TextureImageDrawable::create());
    return builder;
}

void TileImage::dropBuilder() {
    if (_builder) {
        _builder->setListener(nullptr);
    }
    releaseAndClear(_builder);
}

int32_t TileImage::generateAsync() {
    if (!canGenerate() || !_data || _data->length() < 1) {
        return 0;
    }
    dropBuilder();
    BaseDrawableBuilder* builder = prepareBuilder();
    if (builder) {
        _builder = builder;
        _builder->setListener(_listener);
    }
    setGenerationStatus(kTileGenerating);
    // The builder may finish (and call back) before buildAsync returns; hold it for the call.
    if (builder) {
        builder->retain();
        bool accepted = builder->buildAsync(_drawable);
        builder->release();
        if (accepted) {
            return 1;
        }
    }
    dropBuilder();
    releaseAndClear(_drawable);
    setGenerationStatus(kTileGenerationFailed);
    _loadStatus = kTileFailed;
    return -1;
}

void TileImage::onDrawableBuilt(BaseDrawableBuilder* builder) {
    bool built = builder && builder->isBuilt();
    if (!built) {
        releaseAndClear(_drawable);
    }
    if (built && _drawable) {
        setGenerationStatus(kTileGenerated);
    } else {
        _loadStatus = kTileFailed;
        setGenerationStatus(kTileGenerationFailed);
    }
    if (builder) {
        builder->setListener(nullptr);
    }
}

int32_t TileImage::generateNow() {
    if (!canGenerate() || !_data || _data->length() < 1) {
        return 0;
    }
    BaseDrawableBuilder* builder = prepareBuilder();
    bool ok = builder && _drawable && builder->build(_drawable);
    if (builder) {
        builder->release();
    }
    if (ok) {
        setGenerationStatus(kTileGenerated);
        return 1;
    }
    setGenerationStatus(kTileGenerationFailed);
    _loadStatus = kTileFailed;
    releaseAndClear(_drawable);
    return -1;
}

void TileImage::resetGeneration() {
    releaseAndClear(_drawable);
    setGenerationStatus(kTileNotGenerated);
}
