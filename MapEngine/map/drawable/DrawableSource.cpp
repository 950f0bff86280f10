#include "map/drawable/DrawableSource.h"

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicData.h"

DrawableSource* DrawableSource::create() {
    DrawableSource* source = new DrawableSource();
    autorelease(source);
    return source;
}

DrawableSource* DrawableSource::createOwned() {
    return new DrawableSource();
}

DrawableSource::~DrawableSource() {
    releaseAndClear(_pixels);
}

void DrawableSource::setPixels(BasicData* pixels) {
    setRetained(_pixels, pixels);
}
