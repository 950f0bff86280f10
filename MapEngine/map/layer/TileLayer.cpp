#include "map/layer/TileLayer.h"

#include <algorithm>

#include "foundation/core/BasicString.h"
#include "foundation/core/Log.h"
#include "foundation/loop/DrawLoopSeams.h"
#include "foundation/loop/WorkBudget.h"
#include "map/camera/MapCamera.h"
#include "map/camera/ViewConfiguration.h"
#include "map/drawable/Drawables.h"
#include "map/graphics/Graphics2D.h"
#include "map/image/ImageRegistry.h"
#include "map/tile/MemoryCache.h"
#include "map/tile/TileEntry.h"
#include "map/tile/TileImage.h"
#include "map/tile/TileInfo.h"

namespace {

bool isBusy() {
    return seam::drawLoopParts.isBusy();
}

int32_t displayedLevel() {
    return MapCamera::instance()->displayed()->getLevel();
}

} // namespace

TileLayer::~TileLayer() {
    clear();
}

void TileLayer::clear() {
    std::vector<TileEntry*> entries;
    entries.swap(_entries);
    for (TileEntry* e : entries) {
        if (e) {
            e->release();
        }
    }
}

void TileLayer::setTileData(TileData* data, int32_t baseSubType) {
    if (!data) {
        return;
    }
    if (data->replacesAll()) {
        clear();
        for (int32_t i = 0; i < data->count(); ++i) {
            TileEntry* e = data->entryAt(i);
            if (e && e->hasInfo()) {
                e->retain();
                _entries.push_back(e);
            }
        }
        return;
    }
    if (data->isComplete()) {
        int32_t type = data->mapType();
        for (size_t i = 0; i < _entries.size();) {
            TileEntry* e = _entries[i];
            if (!e || !e->info() || e->info()->mapType() == type) {
                _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(i));
                if (e) {
                    e->release();
                }
            } else {
                ++i;
            }
        }
    }
    int32_t level = displayedLevel();
    for (int32_t i = 0; i < data->count(); ++i) {
        TileEntry* e = data->entryAt(i);
        if (!e || !e->info() || e->info()->level() != level) {
            continue;
        }
        removeEqual(e);
        if (e->info()->isBaseMap() && e->info()->subType() != baseSubType) {
            continue;
        }
        insertSorted(e);
    }
}

void TileLayer::removeEqual(TileEntry* entry) {
    for (size_t i = 0; i < _entries.size();) {
        TileEntry* e = _entries[i];
        if (e && e->info() && e->info()->equals(entry->info())) {
            _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(i));
            e->release();
            if (!isBusy() && entry->image()) {
                entry->image()->generateNow();
            }
        } else {
            ++i;
        }
    }
}

void TileLayer::insertSorted(TileEntry* entry) {
    TileInfo* info = entry ? entry->info() : nullptr;
    if (!info) {
        return;
    }
    size_t at = _entries.size();
    bool inGroup = false;
    for (size_t i = 0; i < _entries.size(); ++i) {
        TileInfo* other = _entries[i] ? _entries[i]->info() : nullptr;
        bool samePosition = other && TileInfo::comparePosition(info->position(), other->position()) == 0;
        if (!inGroup) {
            if (samePosition) {
                inGroup = true;
            } else {
                continue;
            }
        }
        if (!samePosition || other->mapType() > info->mapType()) {
            at = i;
            break;
        }
    }
    entry->retain();
    _entries.insert(_entries.begin() + static_cast<std::ptrdiff_t>(at), entry);
}

void TileLayer::onBeforeDraw() {
    int32_t generated = 0;
    int32_t level = displayedLevel();
    for (size_t i = 0; i < _entries.size();) {
        TileEntry* e = _entries[i];
        if (!e) {
            logWarn(L"TileLayer::onBeforeDraw entry is NULL");
            _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        TileImage* image = e->image();
        bool drop = !e->info() || !image;
        if (!drop && image->generationStatus() == kTileGenerated && !image->drawable()) {
            logWarn(L"generation success but no image");
            // Forget the cached copy too, so that the tile is fetched again.
            MemoryCache::instance()->setImage(e->info()->fileNameText(), nullptr, nullptr);
            drop = true;
        }
        if (!drop && !e->info()->isBaseMap() && e->info()->level() != level) {
            drop = true;
        }
        if (drop) {
            _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(i));
            e->release();
            continue;
        }
        if (image->canGenerate() && !isBusy()) {
            if (!textGenerationBudgetAllows(generated)) {
                return; // the rest waits for a later frame
            }
            image->generateAsync();
            ++generated;
        }
        ++i;
    }
}

bool TileLayer::coversView(float width, float height) const {
    if (!(width > 0 && height > 0)) {
        return false;
    }
    struct Box {
        float x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    std::vector<float> xs{0, width}, ys{0, height};
    const MapViewpoint* displayed = MapCamera::instance()->displayed();
    for (TileEntry* e : _entries) {
        if (!e || !e->info() || !e->info()->isBaseMap()) {
            continue;
        }
        BaseDrawable* drawable = tileDrawable(e);
        if (!drawable || !drawable->isOpaque()) {
            continue;
        }
        Rect r = e->screenRect(displayed);
        if (r.equals(Rect::emptyRect())) {
            continue;
        }
        Box b{std::min(r.x(), r.x() + r.width()), std::min(r.y(), r.y() + r.height()),
              std::max(r.x(), r.x() + r.width()), std::max(r.y(), r.y() + r.height())};
        if (b.x1 <= 0 || b.y1 <= 0 || b.x0 >= width || b.y0 >= height) {
            continue;
        }
        boxes.push_back(b);
        for (float x : {b.x0, b.x1}) {
            if (x > 0 && x < width) {
                xs.push_back(x);
            }
        }
        for (float y : {b.y0, b.y1}) {
            if (y > 0 && y < height) {
                ys.push_back(y);
            }
        }
    }
    if (boxes.empty()) {
        return false;
    }
    // Cut the view at every tile edge: each cell then lies wholly inside a tile or wholly outside all.
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        const float cx = (xs[i] + xs[i + 1]) * 0.5f;
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            const float cy = (ys[j] + ys[j + 1]) * 0.5f;
            bool inside = false;
            for (const Box& b : boxes) {
                if (cx >= b.x0 && cx <= b.x1 && cy >= b.y0 && cy <= b.y1) {
                    inside = true;
                    break;
                }
            }
            if (!inside) {
                return false;
            }
        }
    }
    return true;
}

BaseDrawable* TileLayer::tileDrawable(const TileEntry* entry) {
    TileImage* image = entry ? entry->image() : nullptr;
    if (!image) {
        return nullptr;
    }
    if (image->isGenerated()) {
        return image->drawable();
    }
    if (entry->isBaseMap() && (image->loadStatus() == kTileNotFound || image->loadStatus() == kTileFailed)) {
        return ImageResourceRegistry::instance()->placeholder();
    }
    return nullptr;
}

void TileLayer::draw(Graphics2D* graphics) {
    if (!graphics) {
        return;
    }
    const MapViewpoint* displayed = MapCamera::instance()->displayed();
    Color white;
    white.set(1, 1, 1, 1);
    Rect shownArea;
    const bool narrowed = ViewConfiguration::instance()->shownArea(shownArea);
    graphics->save();
    for (TileEntry* e : _entries) {
        BaseDrawable* drawable = tileDrawable(e);
        if (!drawable) {
            continue;
        }
        Rect rect = e->screenRect(displayed);
        if (rect.equals(Rect::emptyRect()) || (narrowed && rect.intersection(shownArea).isEmpty())) {
            continue;
        }
        graphics->save();
        graphics->setFillColor(white);
        drawable->drawWhole(graphics, rect);
        graphics->restore();
    }
    graphics->restore();
}
