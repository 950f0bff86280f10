// The bytes of one tile, how they loaded, and the texture built from them.
#pragma once

#include <cstdint>

#include "foundation/core/BaseObject.h"

class BasicData;
class BasicString;
class BaseDrawableBuilder;
class TextureImageDrawable;
class TileImageBuildListener;

// Load statuses.
constexpr int32_t kTileLoaded = 1;   // bytes present
constexpr int32_t kTileFailed = 2;   // failed or unusable
constexpr int32_t kTileEmpty = 3;    // zero bytes present
constexpr int32_t kTileNotFound = 4; // the server answered 404

// Generation statuses.
constexpr int32_t kTileNotGenerated = 0;
constexpr int32_t kTileGenerating = 1;
constexpr int32_t kTileGenerated = 2;
constexpr int32_t kTileGenerationFailed = 3;

// Tile bodies shorter than this are never decoded.
constexpr int32_t kTileMinimumBytes = 8;

class TileImage : public BaseObject {
    KIVO_RUNTIME_INFO(TileImage)

public:
    // The load status follows the bytes: none, fewer than 8 or without storage -> 2 (not kept); zero -> 3
    // (kept); otherwise 1 (kept). Autoreleased.
    static TileImage* create(BasicData* data);
    // An image without bytes (failed or not found). Autoreleased.
    static TileImage* createWithStatus(int32_t loadStatus);

    int32_t loadStatus() const { return _loadStatus; }
    int32_t generationStatus() const { return _generationStatus; }
    BasicData* data() const { return _data; }
    BasicString* name() const { return _name; }
    void setName(BasicString* name);

    bool isValid() const { return _loadStatus == kTileLoaded || _loadStatus == kTileEmpty; }
    bool canGenerate() const { return isValid() && _generationStatus == kTileNotGenerated; }
    bool isGenerated() const { return _generationStatus == kTileGenerated && _drawable; }
    // The texture, or null while not generated.
    TextureImageDrawable* drawable() const { return isGenerated() ? _drawable : nullptr; }

    // 1 started (or built), 0 nothing to do, -1 refused or failed.
    int32_t generateAsync();
    int32_t generateNow();
    void resetGeneration();

    // The builder's completion, on the UI thread.
    void onDrawableBuilt(BaseDrawableBuilder* builder);

protected:
    explicit TileImage(int32_t loadStatus);
    ~TileImage() override;

private:
    void setGenerationStatus(int32_t status);
    // A builder for the image's bytes, with a fresh texture drawable; one reference for the caller.
    BaseDrawableBuilder* prepareBuilder();
    void dropBuilder();

    int32_t _loadStatus;
    BasicData* _data = nullptr;
    BasicString* _name = nullptr;
    int32_t _generationStatus = kTileNotGenerated;
    TextureImageDrawable* _drawable = nullptr;
    BaseDrawableBuilder* _builder = nullptr;
    TileImageBuildListener* _listener = nullptr; // the completion interface handed to builders
};
