// The map engine headless against a stand-in, for the suites that drive it as the map program does: one
// stand-in process for the suite with every host pointed at it, the engine's services installed and a map
// window of the given size with the engine started on it (engine_window.h), and frame ticks of the virtual
// clock. For test programs that link kivo_mapview_session, kivo_test_ui and kivo_standin_testing.
#pragma once

#include <gtest/gtest.h>

#include "foundation/core/AutoreleasePool.h"
#include "foundation/engine/MapViewHost.h"
#include "map/layer/LayerRegistry.h"
#include "standin/StandinProcess.h"

#include "MapViewSession.h"
#include "engine_window.h"
#include "ui_harness.h"

namespace testengine {

class EngineOnStandin : public ::testing::Test {
protected:
    static constexpr int kScreenWidth = 480, kScreenHeight = 800;

    // A suite with a map of another size calls startEngineOnStandin from its own SetUpTestSuite.
    static void SetUpTestSuite() { startEngineOnStandin(kScreenWidth, kScreenHeight); }
    static void TearDownTestSuite() { stopEngineOnStandin(); }

    static void startEngineOnStandin(int width, int height) {
        standin = new kivo::standin::harness::StandinProcess();
        ASSERT_TRUE(standin->start());
        testui::start(width, height);
        standin->useForAllHosts();
        mapview::installEngineServices();
        host = new MapViewHost();
        window = openMapWindow(host, L"ENGINE_ON_STANDIN", width, height);
        ASSERT_NE(window, nullptr);
    }

    static void stopEngineOnStandin() {
        LayerRegistry::instance()->stop();
        delete host;
        host = nullptr;
        window = nullptr;
        destroyGlobalAutoreleasePool();
        testui::stop();
        if (standin) {
            standin->stop();
        }
        delete standin;
        standin = nullptr;
    }

    // Frame ticks of 22 ms of virtual time, each with a moment of real time for the HTTP workers.
    static void tick(int frames = 1) { testengine::tick(host, frames); }

    inline static kivo::standin::harness::StandinProcess* standin = nullptr;
    inline static MapViewHost* host = nullptr;
    inline static HWND window = nullptr;
};

} // namespace testengine
