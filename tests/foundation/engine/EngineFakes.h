// Stand-ins for the map engine, the map services and the application, recording what start-up does.
#pragma once

#include <string>
#include <vector>

#include "foundation/core/Service.h"
#include "foundation/engine/EngineSeams.h"
#include "foundation/engine/PlatformAbstraction.h"
#include "foundation/loop/DrawLoopSeams.h"

typedef std::vector<std::string> CallLog;

class FakeEntry : public seam::PlacedView {
public:
    FakeEntry(CallLog* log, std::string name) : _log(log), _name(std::move(name)) {}
    void setVisible(bool visible) override {
        this->visible = visible;
        _log->push_back(_name + (visible ? ".show" : ".hide"));
    }
    bool visible = false;

private:
    CallLog* _log;
    std::string _name;
};

// Keeps what it is given (retained), as the real holders' registrations do.
class FakeHolders : public seam::CoreViewTarget,
                    public seam::SearchOverlayTarget,
                    public seam::RouteOverlayTarget,
                    public seam::StrevioOverlayTarget,
                    public seam::EntrySetup,
                    public seam::LayerSetup,
                    public seam::ImageSetup {
public:
    explicit FakeHolders(CallLog* log) : _log(log) {}
    ~FakeHolders() {
        for (BaseObject* o : held) {
            o->release();
        }
    }
    void keep(const std::string& call, seam::PlacedView* e) {
        _log->push_back(call);
        if (e) {
            e->retain();
            held.push_back(e);
        }
    }
    void setLocationMarker(seam::PlacedView* v) override { keep("core.locationMarker", v); }
    void setInfoWindow(seam::PlacedView* v) override { keep("core.infoWindow", v); }
    void setInfoPanelGroup(seam::PlacedView* v) override { keep("core.infoPanelGroup", v); }
    void setCopyrightControl(seam::PlacedView* v) override {
        keep("core.copyright", v);
        copyright = v;
    }
    void setDebugLayerControl(seam::PlacedView* v) override {
        keep("core.debugLayer", v);
        debugLayer = v;
    }
    seam::PlacedView* copyrightControl() override { return copyright; }
    seam::PlacedView* debugLayerControl() override { return debugLayer; }
    void setGroup(seam::PlacedView* g) override { keep("search.group", g); }
    void setOverlayGroup(seam::PlacedView* g) override { keep("route.group", g); }
    void setPointMarker(int32_t kind, seam::PlacedView* m) override {
        keep("route.marker" + std::to_string(kind), m);
    }
    void setWalker(seam::PlacedView* w) override { keep("strevio.walker", w); }
    void setWalkerControl(seam::PlacedView* c) override { keep("strevio.walkerControl", c); }
    void init() override { _log->push_back("entries.init"); }
    void setDefault() override { _log->push_back("layers.setDefault"); }
    void create() override;

    std::vector<BaseObject*> held;
    seam::PlacedView* copyright = nullptr;
    seam::PlacedView* debugLayer = nullptr;
    bool registryReadyAtImages = false;

private:
    CallLog* _log;
};

class FakeMapViewManager : public seam::MapFrame {
public:
    explicit FakeMapViewManager(CallLog* log) : _log(log) {}
    void init(float w, float h) override {
        _log->push_back("map.init " + std::to_string(int(w)) + "x" + std::to_string(int(h)));
    }
    void resizeView(float w, float h) override {
        _log->push_back("map.resize " + std::to_string(int(w)) + "x" + std::to_string(int(h)));
    }
    void startTileRefresh() override { _log->push_back("map.startTileRefresh"); }
    bool onBeforeDraw() override {
        ++beforeDraws;
        return true;
    }
    bool draw() override {
        ++draws;
        return true;
    }
    int beforeDraws = 0;
    int draws = 0;

private:
    CallLog* _log;
};

class FakeTrafficService : public Service {
public:
    explicit FakeTrafficService(CallLog* log) : _log(log) {}

protected:
    bool onInitialize() override {
        _log->push_back("traffic.initialize");
        return true;
    }

private:
    CallLog* _log;
};

// Factories that make fresh entries named after the factory operation.
class FakeCoreFactory : public seam::MapCoreViewFactory {
public:
    explicit FakeCoreFactory(CallLog* log) : _log(log) {}
    seam::PlacedView* make(const char* name) {
        _log->push_back(std::string("make.") + name);
        FakeEntry* e = new FakeEntry(_log, name);
        made.push_back(e);
        return e;
    }
    seam::PlacedView* createLocationMarker() override { return make("locationMarker"); }
    seam::PlacedView* createInfoWindow() override { return make("infoWindow"); }
    seam::PlacedView* createInfoPanelGroup() override { return make("infoPanelGroup"); }
    seam::PlacedView* createCopyrightControl() override { return make("copyright"); }
    seam::PlacedView* createDebugLayerControl() override { return make("debugLayer"); }
    std::vector<FakeEntry*> made;

private:
    CallLog* _log;
};

class FakeSearchFactory : public seam::MapSearchViewFactory {
public:
    explicit FakeSearchFactory(CallLog* log) : _log(log) {}
    seam::PlacedView* createSearchOverlayGroup() override { return new FakeEntry(_log, "searchGroup"); }
    seam::PlacedView* createSearchResultMarker(BaseObject*) override { return new FakeEntry(_log, "pin"); }

private:
    CallLog* _log;
};

class FakeRouteFactory : public seam::MapRouteViewFactory {
public:
    explicit FakeRouteFactory(CallLog* log) : _log(log) {}
    seam::PlacedView* createRouteOverlayGroup() override { return new FakeEntry(_log, "routeGroup"); }
    seam::PlacedView* createStartMarker() override { return new FakeEntry(_log, "start"); }
    seam::PlacedView* createEndMarker() override { return new FakeEntry(_log, "end"); }
    seam::PlacedView* createRouteResultMarker(BaseObject*) override { return new FakeEntry(_log, "step"); }

private:
    CallLog* _log;
};

class FakeStrevioFactory : public seam::StrevioViewFactory {
public:
    explicit FakeStrevioFactory(CallLog* log) : _log(log) {}
    seam::PlacedView* createWalkerOverlay() override { return new FakeEntry(_log, "walker"); }
    seam::PlacedView* createWalkerControl() override { return new FakeEntry(_log, "walkerControl"); }

private:
    CallLog* _log;
};

class FakeCorePart : public MapCorePlatformAbstraction {
public:
    FakeCorePart(CallLog* log, bool withFactory) : _log(log), _withFactory(withFactory) {}
    BasicString* resourceDirectory() override { return nullptr; }
    BasicString* documentDirectory() override { return nullptr; }
    BasicString* secondaryDocumentDirectory() override { return nullptr; }
    seam::MapCoreViewFactory* createViewFactory() override {
        if (!_withFactory) {
            return nullptr;
        }
        factory = new FakeCoreFactory(_log);
        factory->retain(); // kept for the test to look at
        return factory;
    }
    NetConnection* createNetConnection() override { return nullptr; }
    BaseDrawableBuilder* createDrawableBuilder() override { return nullptr; }
    TextRasterizerSettings* createTextRasterizer() override { return nullptr; }
    NetConnection* createSyncNetConnection() override { return nullptr; }

    FakeCoreFactory* factory = nullptr;

protected:
    ~FakeCorePart() override {
        if (factory) {
            factory->release();
        }
    }

private:
    CallLog* _log;
    bool _withFactory;
};

class FakeSearchPart : public MapSearchPlatformAbstraction {
public:
    explicit FakeSearchPart(CallLog* log) : _log(log) {}
    seam::MapSearchViewFactory* createViewFactory() override { return new FakeSearchFactory(_log); }

private:
    CallLog* _log;
};

class FakeRoutePart : public MapRoutePlatformAbstraction {
public:
    explicit FakeRoutePart(CallLog* log) : _log(log) {}
    seam::MapRouteViewFactory* createViewFactory() override { return new FakeRouteFactory(_log); }

private:
    CallLog* _log;
};

class FakeStrevioPart : public StrevioPlatformAbstraction {
public:
    explicit FakeStrevioPart(CallLog* log) : _log(log) {}
    seam::StrevioViewFactory* createViewFactory() override { return new FakeStrevioFactory(_log); }

private:
    CallLog* _log;
};

// The application's engine abstraction; each part can be left out.
class FakeEnginePart : public MapEnginePlatformAbstraction {
public:
    explicit FakeEnginePart(CallLog* log) : _log(log) {}
    MapCorePlatformAbstraction* mapCorePlatformAbstraction() override {
        _log->push_back("part.core");
        if (!withCore) {
            return nullptr;
        }
        core = new FakeCorePart(_log, withCoreFactory);
        return core;
    }
    MapSearchPlatformAbstraction* mapSearchPlatformAbstraction() override {
        _log->push_back("part.search");
        return withSearch ? new FakeSearchPart(_log) : nullptr;
    }
    MapRoutePlatformAbstraction* mapRoutePlatformAbstraction() override {
        _log->push_back("part.route");
        return withRoute ? new FakeRoutePart(_log) : nullptr;
    }
    StrevioPlatformAbstraction* strevioPlatformAbstraction() override {
        _log->push_back("part.strevio");
        return withStrevio ? new FakeStrevioPart(_log) : nullptr;
    }
    void showSearchResultDetail(BaseObject*) override {}
    void showRoutePointDetail(int32_t) override {}
    void showRouteStepDetail(BaseObject*) override {}

    bool withCore = true, withCoreFactory = true, withSearch = true, withRoute = true, withStrevio = true;
    FakeCorePart* core = nullptr; // not retained; alive while the core holder keeps it

private:
    CallLog* _log;
};
