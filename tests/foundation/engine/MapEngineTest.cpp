// Engine start-up with a stand-in platform abstraction, the handset implementations' folder rules, the
// busy indicator and the host that ticks the draw loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "EngineFakes.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/BusyIndicatorHolder.h"
#include "foundation/engine/EngineGlobals.h"
#include "foundation/engine/JoinPath.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/MapViewHost.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "foundation/loop/AsyncTaskWorkerRegistry.h"
#include "foundation/loop/DrawLoop.h"
#include "handset_fixture.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/kernel.h"

void FakeHolders::create() {
    _log->push_back("images.create");
    registryReadyAtImages = AsyncTaskWorkerRegistry::getInstance()->isInitialized();
}

namespace {

const std::string kBang68(68, '!');

bool has(const CallLog& log, const std::string& call) {
    return std::find(log.begin(), log.end(), call) != log.end();
}

size_t indexOf(const CallLog& log, const std::string& call) {
    return std::find(log.begin(), log.end(), call) - log.begin();
}

class EngineTest : public testsupport::HandsetTest {
protected:
    EngineTest() : HandsetTest(5000) {}

    void SetUp() override {
        seam::engineParts.coreViews.set(&holders);
        seam::engineParts.searchOverlays.set(&holders);
        seam::engineParts.routeOverlays.set(&holders);
        seam::engineParts.strevioOverlays.set(&holders);
        seam::engineParts.entrySetup.set(&holders);
        seam::engineParts.layerSetup.set(&holders);
        seam::engineParts.imageSetup.set(&holders);
        seam::engineParts.trafficRefresh.set(traffic->serviceInterface());
        seam::drawLoopParts.frame.set(&map);
    }
    void TearDown() override {
        for (MapEngineHolder* h : {MapEngine::getInstance()}) {
            h->set(nullptr);
        }
        MapCore::getInstance()->set(nullptr);
        MapSearch::getInstance()->set(nullptr);
        MapRoute::getInstance()->set(nullptr);
        StrevioPlatformAbstraction::instance()->set(nullptr);
        seam::engineParts.clear();
        seam::drawLoopParts.frame.set(nullptr);
        setMapViewWindow(nullptr);
        traffic->release();
    }

    std::string initCaptured(float w = 480, float h = 800) {
        platform::beginConsoleCapture();
        MapEngine::init(MapEngine::getInstance(), w, h);
        return platform::endConsoleCapture();
    }

    AutoreleasePoolScope pool;
    CallLog log;
    FakeHolders holders{&log};
    FakeMapViewManager map{&log};
    FakeTrafficService* traffic = new FakeTrafficService(&log);
};

} // namespace

TEST_F(EngineTest, WithoutAnEnginePartNothingIsInitialised) {
    bool registryBefore = AsyncTaskWorkerRegistry::getInstance()->isInitialized();
    std::string out = initCaptured();
    EXPECT_EQ(out, "ERROR:" + kBang68 + "\nERROR:you must set MapEnginePlatformAbstraction\n");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(AsyncTaskWorkerRegistry::getInstance()->isInitialized(), registryBefore);
    EXPECT_EQ(MapCore::getInstance()->get(), nullptr);
}

TEST_F(EngineTest, FullStartUpInOrder) {
    FakeEnginePart* engine = new FakeEnginePart(&log);
    MapEngine::getInstance()->set(engine);
    engine->release();
    std::string out = initCaptured(480, 800);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(holders.registryReadyAtImages); // the worker registry comes first
    EXPECT_TRUE(AsyncTaskWorkerRegistry::getInstance()->isInitialized());
    const CallLog expected = {
        "images.create",         "part.core",           "map.init 480x800",    "layers.setDefault",
        "entries.init",          "make.locationMarker", "core.locationMarker", "make.infoWindow",
        "core.infoWindow",       "make.infoPanelGroup", "infoPanelGroup.show", "core.infoPanelGroup",
        "make.copyright",        "core.copyright",      "make.debugLayer",     "core.debugLayer",
        "part.search",           "search.group",        "part.route",          "route.group",
        "route.marker1",         "route.marker2",       "part.strevio",        "strevio.walker",
        "strevio.walkerControl", "traffic.initialize"};
    EXPECT_EQ(log, expected);
    // Every product was handed over and the caller's reference given back: the holder's is the only one.
    for (BaseObject* o : holders.held) {
        EXPECT_EQ(o->retainCount(), 1);
    }
    EXPECT_EQ(engine->core->factory->retainCount(), 1); // only the test's
    EXPECT_EQ(MapCore::getInstance()->get(), engine->core);
    EXPECT_EQ(engine->core->retainCount(), 1); // the holder's
    EXPECT_NE(MapSearch::getInstance()->get(), nullptr);
    EXPECT_NE(StrevioPlatformAbstraction::instance()->get(), nullptr);
}

TEST_F(EngineTest, AMissingSearchPartLeavesTheRestRunning) {
    FakeEnginePart* engine = new FakeEnginePart(&log);
    engine->withSearch = false;
    MapEngine::getInstance()->set(engine);
    engine->release();
    std::string out = initCaptured();
    EXPECT_EQ(out, "ERROR:!!!! mapSearchPlatformAbstraction is NULL\n");
    EXPECT_FALSE(has(log, "search.group"));
    EXPECT_TRUE(has(log, "route.marker2"));
    EXPECT_TRUE(has(log, "strevio.walkerControl"));
    EXPECT_TRUE(has(log, "traffic.initialize"));
    EXPECT_EQ(MapSearch::getInstance()->get(), nullptr);
}

TEST_F(EngineTest, AMissingCorePartStopsStartUp) {
    FakeEnginePart* engine = new FakeEnginePart(&log);
    engine->withCore = false;
    MapEngine::getInstance()->set(engine);
    engine->release();
    std::string out = initCaptured();
    EXPECT_EQ(out, "ERROR:!!!! mapCorePlatformAbstraction is NULL\n");
    EXPECT_EQ(log, (CallLog{"images.create", "part.core"}));
}

TEST_F(EngineTest, MissingFactoryAndMissingPanoramaPartAreReported) {
    FakeEnginePart* engine = new FakeEnginePart(&log);
    engine->withCoreFactory = false;
    engine->withStrevio = false;
    MapEngine::getInstance()->set(engine);
    engine->release();
    std::string out = initCaptured();
    EXPECT_EQ(out, "ERROR:" + kBang68 + "\nERROR:you must set MapCoreViewFactory\n" +
                       "ERROR:!!!! strevioPlatformAbstraction is NULL\n");
    EXPECT_FALSE(has(log, "core.locationMarker"));
    EXPECT_TRUE(has(log, "route.group"));
    EXPECT_LT(indexOf(log, "route.group"), indexOf(log, "traffic.initialize"));

    platform::beginConsoleCapture();
    MapRoute::init(nullptr);
    StrevioPlatformAbstraction::set(StrevioPlatformAbstraction::instance());
    EXPECT_EQ(platform::endConsoleCapture(),
              "ERROR:" + kBang68 + "\nERROR:you must set MapRoutePlatformAbstraction\n" + "ERROR:" + kBang68 +
                  "\nERROR:you must set StrevioPlatformAbstraction\n");
}

TEST_F(EngineTest, AHolderReleasesItsPartWhenDeleted) {
    FakeSearchPart* part = new FakeSearchPart(&log);
    MapSearchHolder* holder = new MapSearchHolder();
    holder->set(part);
    holder->set(part); // the same part: no count changes
    EXPECT_EQ(part->retainCount(), 2);
    EXPECT_EQ(holder->get(), part);
    delete holder;
    EXPECT_EQ(part->retainCount(), 1);
    part->release();
}

TEST_F(EngineTest, HandsetFolders) {
    platform::setModuleFileName(L"\\Program Files\\Kivo Maps\\Kivo Maps.exe");
    MapCorePlatformAbstractionWin* core = new MapCorePlatformAbstractionWin();
    BasicString* resources = core->resourceDirectory();
    ASSERT_NE(resources, nullptr);
    EXPECT_STREQ(resources->c_str(), L"\\Program Files\\Kivo Maps");
    EXPECT_EQ(core->resourceDirectory(), resources); // made once, the same object

    // Before the map view window is known the document folder is relative.
    EXPECT_STREQ(core->documentDirectory()->c_str(), L"Kivo\\Kivo Maps");
    setMapViewWindow(reinterpret_cast<HWND>(0x1000));
    BasicString* documents = core->documentDirectory();
    EXPECT_STREQ(documents->c_str(), L"\\Application Data\\Kivo\\Kivo Maps");
    EXPECT_TRUE(core->secondaryDocumentDirectory()->equals(documents));
    EXPECT_EQ(core->createViewFactory(), nullptr);
    EXPECT_EQ(core->createNetConnection(), nullptr);
    core->release();

    MapEnginePlatformAbstractionWin* engine = new MapEnginePlatformAbstractionWin();
    MapCorePlatformAbstraction* a = engine->mapCorePlatformAbstraction();
    MapCorePlatformAbstraction* b = engine->mapCorePlatformAbstraction();
    EXPECT_NE(a, b); // a new part on every call
    a->release();
    b->release();
    static std::vector<uintptr_t> details;
    platformParts.resultDetailScreen.set([](uintptr_t argument) { details.push_back(argument); });
    engine->showRoutePointDetail(2);
    engine->showSearchResultDetail(engine);
    EXPECT_EQ(details, (std::vector<uintptr_t>{2, reinterpret_cast<uintptr_t>(engine)}));
    platformParts.resultDetailScreen.clear();
    engine->release();
}

TEST_F(EngineTest, JoinPathRules) {
    struct Case {
        const wchar_t* directory;
        const wchar_t* file;
        const wchar_t* expected;
    } cases[] = {
        {L"\\A", L"b.db", L"\\A\\b.db"}, {L"\\A/", L"b.db", L"\\A/b.db"}, {L"\\A\\", L"b", L"\\A\\b"},
        {nullptr, L"b.db", L"b.db"},     {L"", L"map/data", L"map/data"}, {L"\\A", nullptr, L"\\A"},
    };
    for (const Case& k : cases) {
        BasicString* dir = k.directory ? BasicString::create(k.directory) : nullptr;
        EXPECT_STREQ(joinPath(dir, k.file)->c_str(), k.expected);
    }
}

TEST_F(EngineTest, BusyIndicatorNeedsADelegate) {
    struct Delegate : BusyIndicatorDelegate {
        CallLog* log;
        void show(uintptr_t w) override { log->push_back("show " + std::to_string(w)); }
        void hide(uintptr_t w) override { log->push_back("hide " + std::to_string(w)); }
    };
    BusyIndicatorHolder holder;
    holder.show(1);
    holder.hide(1);
    EXPECT_FALSE(holder.isShown());
    EXPECT_TRUE(log.empty());
    Delegate* d = new Delegate();
    d->log = &log;
    holder.setDelegate(d);
    d->release();
    holder.hide(3); // without a prior show: still the delegate's hide
    EXPECT_FALSE(holder.isShown());
    holder.show(7);
    EXPECT_TRUE(holder.isShown());
    EXPECT_EQ(holder.shownWord(), 7u);
    holder.hide(0);
    EXPECT_EQ(holder.shownWord(), 0u);
    EXPECT_EQ(log, (CallLog{"hide 3", "show 7", "hide 0"}));
}

TEST_F(EngineTest, ServiceHostFollowsTheMode) {
    setServiceHosts(L"maps.example.test", L"127.0.0.1:8080");
    EXPECT_EQ(serviceMode(), 2);
    EXPECT_STREQ(serviceHost(), L"maps.example.test");
    setServiceMode(1);
    EXPECT_STREQ(serviceHost(), L"127.0.0.1:8080");
    setServiceMode(kDefaultServiceMode);
}

namespace {

class FakeEgl : public seam::ViewRenderContext {
public:
    static CallLog* log;
    static bool initWorks;
    bool init(HWND, HDC dc) override {
        log->push_back(dc ? "egl.init dc" : "egl.init");
        return initWorks;
    }
    void makeCurrent(bool bind) override { log->push_back(bind ? "egl.current" : "egl.release"); }
    bool swapBuffers() override {
        log->push_back("egl.swap");
        return true;
    }
    bool recreateSurface() override {
        log->push_back("egl.surface");
        return true;
    }
    void destroyContext() override { log->push_back("egl.destroy"); }
    void terminate() override { log->push_back("egl.terminate"); }
};
CallLog* FakeEgl::log = nullptr;
bool FakeEgl::initWorks = true;

} // namespace

// The application's sequence: attach, initEngine, start, resize, then one loop step per frame tick.
TEST_F(EngineTest, HostStartsTheEngineAndTicksTheDrawLoop) {
    FakeEgl::log = &log;
    seam::engineParts.renderContextFactory.set([]() -> seam::ViewRenderContext* { return new FakeEgl(); });
    {
        FakeEgl::initWorks = false;
        MapViewHost failing;
        EXPECT_FALSE(failing.attach(reinterpret_cast<HWND>(0x2000), nullptr));
    }
    log.clear();
    FakeEgl::initWorks = true;
    FakeEnginePart* engine = new FakeEnginePart(&log);
    MapEngine::getInstance()->set(engine);
    engine->release();
    createGlobalAutoreleasePool();

    MapViewHost* host = new MapViewHost();
    EXPECT_TRUE(host->attach(reinterpret_cast<HWND>(0x2000), reinterpret_cast<HDC>(0x3000)));
    host->initEngine(480, 800);
    host->start();
    host->resize(480, 700);
    EXPECT_TRUE(has(log, "egl.init dc"));
    EXPECT_LT(indexOf(log, "egl.init dc"), indexOf(log, "egl.current"));
    EXPECT_LT(indexOf(log, "map.startTileRefresh"), indexOf(log, "copyright.show"));
    EXPECT_TRUE(has(log, "debugLayer.show"));
    EXPECT_LT(indexOf(log, "egl.surface"), indexOf(log, "map.resize 480x700"));
    EXPECT_EQ(DrawLoop::getInstance()->jobCount(), 10);

    for (int i = 0; i < 10; ++i) {
        platform::advanceVirtualClock(17);
        host->loopStep();
    }
    EXPECT_EQ(map.beforeDraws, 10);
    EXPECT_GE(map.draws, 5);
    EXPECT_TRUE(host->swapBuffers());
    delete host;
    EXPECT_EQ(log.back(), "egl.destroy");
}
