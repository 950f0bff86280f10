// The platform's drawable builder: PNG and JPEG bytes, or PNG resources named "res:<id>", decoded into a
// drawable source laid out at its power-of-two texture size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "map/drawable/BaseDrawableBuilder.h"

class WinDrawableBuilder : public BaseDrawableBuilder {
    KIVO_RUNTIME_INFO(WinDrawableBuilder)

public:
    static WinDrawableBuilder* create(); // autoreleased
    // The core platform abstraction's hook: a new builder with one reference for the caller.
    static BaseDrawableBuilder* createForPlatform();

    // Bytes when there are any, else the resource name.
    bool decode(DrawableSource* source) override;

    static bool decodeBytes(DrawableSource* source, const uint8_t* bytes, size_t length);
    static bool decodeResource(DrawableSource* source, const wchar_t* name);
    // The number after "res:", or 0 (logged) for any other text. Names never reach the file system.
    static uint32_t parseResId(const wchar_t* text);
    static bool loadPngResource(DrawableSource* source, uint32_t id);

protected:
    WinDrawableBuilder() = default;
    ~WinDrawableBuilder() override = default;
};
