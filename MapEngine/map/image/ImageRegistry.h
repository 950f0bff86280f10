// Numeric image ids to PNG resource names and anchors, and the drawables built for image names.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "foundation/core/BaseObject.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/EngineSeams.h"
#include "foundation/geo/Geometry.h"

class BaseDrawable;

class ImageInfo : public BaseObject {
    KIVO_RUNTIME_INFO(ImageInfo)

public:
    ImageInfo() : _anchor(Coordinate::undefined()) {}

    BasicString* name() const { return _name; }
    void setName(BasicString* name) { setRetained(_name, name); }
    const Coordinate& anchor() const { return _anchor; }
    void setAnchor(const Coordinate& anchor) { _anchor = anchor; }

protected:
    ~ImageInfo() override;

private:
    BasicString* _name = nullptr;
    Coordinate _anchor;
};

class ImageInfoRegistry {
public:
    // Nothing without a name.
    static void registerImage(int32_t id, BasicString* name, const Coordinate& anchor);
    // Null for an unknown id.
    static BasicString* imageName(int32_t id);
    // (-1e8, -1e8) for an unknown id.
    static Coordinate anchor(int32_t id);
    static size_t count();
    // Empties the table (tests).
    static void clear();
};

// Fills the image registry at engine start-up with the program's image table.
class ImageAnchorRegistry : public seam::ImageSetup {
public:
    void create() override;
    static ImageAnchorRegistry* instance();
    // Plugs into the engine's start-up.
    static void install();

protected:
    ~ImageAnchorRegistry() = default;
};

class ImageResourceRegistry : public PolymorphicRoot {
public:
    static ImageResourceRegistry* instance();

    // The drawable built for the name (kept and shared), or null when it cannot be built. A name whose
    // build failed is remembered and not tried again.
    BaseDrawable* drawableFor(const wchar_t* name, bool mipmap);
    // The missing-image drawable "noImage" from "res:21102".
    BaseDrawable* placeholder();

    // Releases every drawable and forgets failures (tests; needs the GL context that built them).
    void reset();

    static constexpr const wchar_t* kPlaceholderName = L"res:21102";

private:
    ImageResourceRegistry() = default;
    ~ImageResourceRegistry() override;

    std::map<std::wstring, BaseDrawable*> _drawables;
    std::set<std::wstring> _failed;
    BaseDrawable* _placeholder = nullptr;
    bool _placeholderFailed = false;
};

// A texture drawable built synchronously by the platform's builder from the source path ("res:<id>"),
// or null; one reference for the caller.
BaseDrawable* buildNamedDrawable(const wchar_t* sourcePath, const wchar_t* name, bool mipmap);
