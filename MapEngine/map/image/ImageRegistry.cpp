#include "map/image/ImageRegistry.h"

#include <map>

#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "foundation/engine/FatalConfigurationError.h"
#include "foundation/engine/MapEngine.h"
#include "map/drawable/BaseDrawableBuilder.h"
#include "map/drawable/Drawables.h"

namespace {

std::map<int32_t, ImageInfo*>& imageTable() {
    static std::map<int32_t, ImageInfo*>* table = new std::map<int32_t, ImageInfo*>();
    return *table;
}

struct ImageEntry {
    int32_t id;
    int32_t resource;
    bool anchored;
    float x;
    float y;
};

// The program's images: PNG resources "res:<id>", pinned to their points at the anchors.
const ImageEntry kImages[] = {
    {1000, 21000, true, 24, 0},  {1020, 21020, false, 0, 0},  {1021, 21021, false, 0, 0},
    {1100, 21100, true, 37, 0},  {1101, 21101, true, 36, 0},  {1102, 21110, false, 0, 0},
    {1150, 21150, false, 0, 0},  {1200, 21200, true, 13, 4},  {1201, 21201, true, 13, 4},
    {1202, 21202, true, 10, 3},  {1300, 21300, true, 28, 0},  {1301, 21301, true, 36, 0},
    {1302, 21302, true, 28, 0},  {1303, 21303, true, 36, 0},  {1400, 21400, true, 60, 20},
    {1401, 21401, true, 60, 20}, {1402, 21402, true, 60, 20}, {1403, 21403, true, 60, 20},
    {1404, 21404, true, 77, 17}, {1405, 21405, true, 44, 17}, {1410, 21410, true, 31, 12},
    {1420, 21420, true, 0, 0},   {1421, 21421, true, 0, 0},
};

} // namespace

ImageInfo::~ImageInfo() {
    releaseAndClear(_name);
}

void ImageInfoRegistry::registerImage(int32_t id, BasicString* name, const Coordinate& anchor) {
    if (!name) {
        return;
    }
    std::map<int32_t, ImageInfo*>& table = imageTable();
    ImageInfo*& info = table[id];
    if (!info) {
        info = new ImageInfo();
    }
    info->setName(name);
    info->setAnchor(anchor);
}

BasicString* ImageInfoRegistry::imageName(int32_t id) {
    std::map<int32_t, ImageInfo*>& table = imageTable();
    auto it = table.find(id);
    return it == table.end() ? nullptr : it->second->name();
}

Coordinate ImageInfoRegistry::anchor(int32_t id) {
    std::map<int32_t, ImageInfo*>& table = imageTable();
    auto it = table.find(id);
    return it == table.end() ? Coordinate::undefined() : it->second->anchor();
}

size_t ImageInfoRegistry::count() {
    return imageTable().size();
}

void ImageInfoRegistry::clear() {
    std::map<int32_t, ImageInfo*>& table = imageTable();
    for (auto& entry : table) {
        entry.second->release();
    }
    table.clear();
}

void ImageAnchorRegistry::create() {
    for (const ImageEntry& entry : kImages) {
        Coordinate anchor = entry.anchored ? Coordinate(entry.x, entry.y, defaultCoordinateSystem())
                                           : Coordinate::undefined();
        BasicString* name = BasicString::format(L"res:%d", entry.resource);
        ImageInfoRegistry::registerImage(entry.id, name, anchor);
    }
}

ImageAnchorRegistry* ImageAnchorRegistry::instance() {
    static ImageAnchorRegistry* registry = new ImageAnchorRegistry();
    return registry;
}

void ImageAnchorRegistry::install() {
    seam::engineParts.imageSetup.set(instance());
}

BaseDrawable* buildNamedDrawable(const wchar_t* sourcePath, const wchar_t* name, bool mipmap) {
    MapCorePlatformAbstraction* core = mapCorePlatformAbstraction();
    if (!core) {
        fatalConfigurationError(L"you must set MapCorePlatformAbstraction");
        return nullptr;
    }
    BaseDrawableBuilder* builder = core->createDrawableBuilder();
    if (!builder) {
        logError(L"no drawable builder for '%s'", name ? name : L"");
        return nullptr;
    }
    BaseDrawable* drawable = TextureImageDrawable::create();
    drawable->retain();
    builder->setResourceName(BasicString::create(sourcePath));
    builder->setSecondName(BasicString::create(name));
    builder->setMipmap(mipmap);
    bool built = builder->build(drawable);
    builder->release();
    if (!built) {
        drawable->release();
        return nullptr;
    }
    return drawable;
}

ImageResourceRegistry* ImageResourceRegistry::instance() {
    static ImageResourceRegistry* registry = new ImageResourceRegistry();
    return registry;
}

ImageResourceRegistry::~ImageResourceRegistry() {
    reset();
}

BaseDrawable* ImageResourceRegistry::drawableFor(const wchar_t* name, bool mipmap) {
    if (!name) {
        return nullptr;
    }
    std::wstring key(name);
    auto it = _drawables.find(key);
    if (it != _drawables.end()) {
        return it->second;
    }
    // Resources are built into the program: a name that failed once fails every time.
    if (_failed.count(key)) {
        return nullptr;
    }
    BaseDrawable* drawable = buildNamedDrawable(name, name, mipmap);
    if (!drawable) {
        _failed.insert(key);
        return nullptr;
    }
    _drawables[key] = drawable;
    return drawable;
}

BaseDrawable* ImageResourceRegistry::placeholder() {
    if (!_placeholder && !_placeholderFailed) {
        _placeholder = buildNamedDrawable(kPlaceholderName, L"noImage", true);
        _placeholderFailed = _placeholder == nullptr;
    }
    return _placeholder;
}

void ImageResourceRegistry::reset() {
    for (auto& entry : _drawables) {
        entry.second->release();
    }
    _drawables.clear();
    _failed.clear();
    releaseAndClear(_placeholder);
    _placeholderFailed = false;
}
