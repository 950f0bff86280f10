// Shared stand-ins of the tile tests: a scripted HTTP connection, a drawable builder that builds without
// GL, a recording layer registry, and a fixture on the virtual clock at the start view.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicData.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "foundation/net/NetConnection.h"
#include "foundation/net/NetHeaderMap.h"
#include "foundation/net/NetResponse.h"
#include "handset_fixture.h"
#include "map/camera/MapCamera.h"
#include "map/camera/ViewConfiguration.h"
#include "map/drawable/BaseDrawableBuilder.h"
#include "map/drawable/Drawables.h"
#include "map/layer/MapLayerRegistry.h"
#include "map/tile/MemoryCache.h"
#include "map/tile/TileClient.h"
#include "map/tile/TileCommand.h"
#include "map/tile/TileEntry.h"
#include "map/tile/TileImage.h"
#include "map/tile/TileInfo.h"
#include "map/tile/TileReceiver.h"
#include "platform/kernel.h"

namespace tiletest {

// Every connection the factory made, in order; tests answer them by hand.
class FakeConnection : public NetConnection {
public:
    static std::vector<FakeConnection*>& all() {
        static std::vector<FakeConnection*> list;
        return list;
    }
    static bool& refuse() {
        static bool flag = false;
        return flag;
    }
    static NetConnection* make() {
        FakeConnection* c = new FakeConnection();
        c->retain(); // the test's hold, dropped by clearAll
        all().push_back(c);
        return c;
    }
    static void clearAll() {
        for (FakeConnection* c : all()) {
            c->release();
        }
        all().clear();
        refuse() = false;
    }

    bool request(const wchar_t* url) override {
        _url = url ? url : L"";
        return !refuse();
    }
    void cancel() override {
        _cancelled = true;
        setListener(nullptr);
    }

    NetListener* target() const { return _target; }
    void setListener(NetListener* listener) override {
        _target = listener;
        NetConnection::setListener(listener);
    }

    // A whole answer: head (null without Content-Type), body in one chunk, complete.
    void answer(int32_t status, const std::string& body, const wchar_t* contentType = L"image/png") {
        NetListener* l = _target;
        if (!l) {
            return;
        }
        NetResponse* response = nullptr;
        if (contentType) {
            response = makeResponse(status, contentType);
        }
        l->onResponse(response, 5);
        if (!body.empty()) {
            l->onData(reinterpret_cast<const uint8_t*>(body.data()), static_cast<int32_t>(body.size()));
        }
        _target = nullptr; // a finished connection reports nothing more
        l->onComplete();
        if (response) {
            response->release();
        }
    }
    void fail() {
        if (NetListener* l = _target) {
            _target = nullptr;
            l->onError(nullptr, 4);
        }
    }

    static NetResponse* makeResponse(int32_t status, const wchar_t* contentType);

    const std::wstring& url() const { return _url; }
    bool cancelled() const { return _cancelled; }

private:
    NetListener* _target = nullptr;
    std::wstring _url;
    bool _cancelled = false;
};

// Builds every drawable without decoding or GL: enough for the texture bookkeeping.
class FakeBuilder : public BaseDrawableBuilder {
public:
    static BaseDrawableBuilder* make() { return new FakeBuilder(); }
    static int& builds() {
        static int n = 0;
        return n;
    }
    static bool& failNext() {
        static bool flag = false;
        return flag;
    }
    bool decode(DrawableSource*) override { return true; }
    bool build(BaseDrawable*) override {
        ++builds();
        bool ok = !failNext();
        failNext() = false;
        return ok;
    }
    bool buildAsync(BaseDrawable* drawable) override {
        bool ok = build(drawable);
        _ok = ok;
        if (_listener) {
            _listener->onDrawableBuilt(this);
        }
        return true;
    }
    void setListener(DrawableBuilderListener* listener) override {
        _listener = listener;
        BaseDrawableBuilder::setListener(listener);
    }
    bool isBuilt() const override { return _ok; }

private:
    DrawableBuilderListener* _listener = nullptr;
    bool _ok = false;
};

// The layer registry's side: the base kind, the layers, and every delivered set (retained).
class RecordingHost : public TileClientHost {
public:
    int32_t subType = kSubTypeMap;
    std::vector<int32_t> layers{kMapTypeBase};
    std::vector<TileData*> deliveries;

    int32_t baseSubType() const override { return subType; }
    const std::vector<int32_t>& activeLayerIds() const override { return layers; }
    // The engine's own layer filters, so that the client's choice of tiles is the real one.
    bool layerWantsTile(int32_t mapType, int32_t column, int32_t row, int32_t level) const override {
        const MapLayerTileFilter* filter = MapLayerRegistry::get(mapType);
        return filter && filter->accepts(column, row, level);
    }
    void deliverTiles(TileData* data) override {
        data->retain();
        deliveries.push_back(data);
    }
    TileData* last() const { return deliveries.empty() ? nullptr : deliveries.back(); }
    void clear() {
        for (TileData* d : deliveries) {
            d->release();
        }
        deliveries.clear();
    }
    ~RecordingHost() { clear(); }
};

// Bytes that pass for a tile body.
inline std::string tileBody(int n = 64) {
    return std::string(static_cast<size_t>(n), 'x');
}

inline std::wstring key(int column, int row, int level, int type = kMapTypeBase, int sub = kSubTypeMap) {
    return TileInfo::create(TilePosition{column, row, level}, type, sub)->fileNameText();
}

// A cached tile image (loaded bytes) under the tile's key.
inline TileImage* cacheTile(int column, int row, int level, int type = kMapTypeBase, int sub = kSubTypeMap) {
    TileInfo* info = TileInfo::create(TilePosition{column, row, level}, type, sub);
    uint8_t* bytes = new uint8_t[16]();
    TileImage* image = TileImage::create(BasicData::create(bytes, 16));
    MemoryCache::instance()->setImage(info->fileNameText(), info, image);
    return image;
}

class TileTest : public testsupport::HandsetTest {
protected:
    void SetUp() override {
        _pool = new AutoreleasePoolScope();
        ViewConfiguration::instance()->setSize(480, 800);
        ViewConfiguration::instance()->setScale(1.0f);
        MapCamera::instance()->resetToDefaults();
        MemoryCache::instance()->clear();
        MapCorePlatformAbstractionWin::Factories f;
        f.netConnection = &FakeConnection::make;
        f.drawableBuilder = &FakeBuilder::make;
        platformParts.core.set(f);
        MapCorePlatformAbstraction* core = new MapCorePlatformAbstractionWin();
        MapCore::getInstance()->set(core);
        core->release();
        tileClientParts.host.set(&host);
        FakeBuilder::builds() = 0;
        // The fake connections answer every address; a closed port stands for the tile hosts.
        TileHosts::pointAtStandin(L"127.0.0.1:9");
    }
    void TearDown() override {
        tileClientParts.host.clear();
        host.clear();
        MemoryCache::instance()->clear();
        delete _pool;
        FakeConnection::clearAll();
        MapCore::getInstance()->set(nullptr);
        platformParts.core.clear();
    }

    // A viewpoint at the start centre and the given scale (autoreleased).
    MapViewpoint* view(float scale = 1.0f, float dx = 0, float dy = 0) {
        MapViewpoint* v = new MapViewpoint(
            CoordPoint(kDefaultCenterX + dx, kDefaultCenterY + dy, kCoordSystemWcong), scale);
        autorelease(v);
        return v;
    }
    void pointCamera(MapViewpoint* v) {
        MapCamera::instance()->target()->assign(*v);
        MapCamera::instance()->displayed()->assign(*v);
    }

    RecordingHost host;
    AutoreleasePoolScope* _pool = nullptr;
};

} // namespace tiletest
