// bench_coldstart: cold start to a complete first view. The engine is attached to a headless window of the
// platform layer as the application attaches it; its draw loop ticks at the application's 45 per second with
// the real HTTP pool, decoding and GLES2 frame until a frame has drawn every visible tile of the start view.
// The floor fetches the same tiles from the same stand-in over four parallel curl connections (one thread
// and one kept-alive easy handle each) and decodes them with libpng. Both run in the same process against
// the same stand-in, at several added latencies; the ratio's goal is at most 1.3 at 50 and 200 ms of added
// latency (on loopback it shows the engine's own pacing, without a goal).
//
//     bench_coldstart [--runs N]
//
// The engine's phases are printed too, so that its own pacing (request step every 1/21 s, at most four
// requests, delivery every 0.05 s, hand-over every 0.1 s, one texture per frame beyond the budget) can be
// told from the network.
#include <curl/curl.h>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../support/Figures.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/EngineGlobals.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/MapViewHost.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "foundation/net/NetConnectionWin.h"
#include "map/camera/MapCamera.h"
#include "map/gl/EglContext.h"
#include "map/image/ImageRegistry.h"
#include "map/image/WinDrawableBuilder.h"
#include "map/layer/LayerRegistry.h"
#include "map/layer/MapDrawer.h"
#include "map/layer/TileLayer.h"
#include "map/tile/MemoryCache.h"
#include "map/tile/TileClient.h"
#include "map/tile/TileEntry.h"
#include "map/tile/TileImage.h"
#include "map/tile/TileInfo.h"
#include "map/view/MapViewManager.h"
#include "platform/display.h"
#include "platform/text.h"
#include "platform/win.h"
#include "standin/StandinProcess.h"

#include "MapViewSession.h"
#include "host/EngineHost.h"

using kivo::standin::harness::StandinProcess;
using Clock = std::chrono::steady_clock;

namespace {

using benchruns::gOut;
using benchruns::median;
using benchruns::msSince;
using benchruns::quietEngineLog;

constexpr int kWidth = 480, kHeight = 800;
constexpr int kWorkers = 4;
constexpr double kGiveUpSeconds = 60;

// The start view's tiles: the positions and their URLs below the stand-in's map host, nearest the centre
// first (the order the engine asks for them).
struct StartView {
    int level = 0;
    std::vector<TilePosition> tiles;
    std::vector<std::string> urls;
};

StartView startView(const std::string& authority) {
    StartView v;
    const MapViewpoint* displayed = MapCamera::instance()->displayed();
    v.level = displayed->getLevel();
    TileRange r = computeVisibleTileRange(displayed);
    std::vector<TileInfo*> infos;
    for (int32_t row = r.firstRow; row < r.endRow; ++row) {
        for (int32_t column = r.firstColumn; column < r.endColumn; ++column) {
            infos.push_back(TileInfo::create({column, row, v.level}, kMapTypeBase, kSubTypeMap));
        }
    }
    std::sort(infos.begin(), infos.end(),
              [displayed](const TileInfo* a, const TileInfo* b) { return tileIsBefore(a, b, displayed); });
    for (TileInfo* t : infos) {
        v.tiles.push_back({t->column(), t->row(), t->level()});
        char path[96];
        std::snprintf(path, sizeof path, "/tiles/map/L%d/%d/%d.png", t->level() + 2, t->row(), t->column());
        v.urls.push_back("http://" + authority + path);
    }
    return v;
}

// ---- the engine ----------------------------------------------------------------------------------------

// Phases of one engine run, in ms from its start; -1 while not reached.
struct EnginePhases {
    double firstRequest = -1; // the first request is running
    double allFetched = -1;   // every tile's answer has reached the UI thread (memory cache)
    double allInLayer = -1;   // every tile has been handed over to the tile layer
    double allTextured = -1;  // every tile's texture is built
    double complete = -1;     // a frame has drawn them all
    int ticks = 0, frames = 0;
};

// Counts the start view's tiles that the layer holds and that are textured.
void layerCounts(const StartView& v, int* held, int* textured) {
    enginehost::ViewTiles tiles = enginehost::viewTiles(MapCamera::instance()->displayed());
    bool sameView = tiles.level == v.level && tiles.visible == static_cast<int>(v.tiles.size());
    *held = sameView ? tiles.held : 0;
    *textured = sameView ? tiles.textured : 0;
}

// Watches every drawn frame: the run is complete when a frame drew every tile of the view.
class CompletionListener : public MapViewManagerListener {
public:
    const StartView* view = nullptr;
    EnginePhases* phases = nullptr;
    Clock::time_point t0;
    void onFrameDrawn() override {
        if (!phases) {
            return;
        }
        ++phases->frames;
        int held = 0, textured = 0;
        layerCounts(*view, &held, &textured);
        if (phases->complete < 0 && textured == static_cast<int>(view->tiles.size())) {
            phases->complete = msSince(t0);
        }
    }
};

StandinProcess* gStandin = nullptr;
HWND gWindow = nullptr;
MapViewHost* gHost = nullptr;
CompletionListener* gCompletion = nullptr;

void attachEngine(const std::string& authority) {
    std::vector<char*> args{const_cast<char*>("bench_coldstart"), const_cast<char*>("--headless")};
    int n = static_cast<int>(args.size());
    platform::initDisplay(n, args.data());
    // The benchmark's stand-in plays every host (the host rule).
    setenv("KIVO_STANDIN", authority.c_str(), 1);
    mapview::installEngineServices();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"BENCH_COLDSTART";
    RegisterClassW(&wc);
    gWindow = CreateWindowExW(0, L"BENCH_COLDSTART", L"map", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                              nullptr, nullptr, nullptr, nullptr);
    gHost = new MapViewHost();
}

void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Ticks the draw loop every `periodMs` of real time until the view is complete, noting the phases.
void tickUntilComplete(const StartView& v, EnginePhases& p, Clock::time_point t0, double periodMs) {
    TileClient* client = LayerRegistry::instance()->tileClient();
    MemoryCache* cache = MemoryCache::instance();
    std::vector<std::wstring> names;
    for (const TilePosition& t : v.tiles) {
        names.push_back(TileInfo::create(t, kMapTypeBase, kSubTypeMap)->fileNameText());
    }
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(periodMs));
    auto next = Clock::now();
    while (p.complete < 0 && msSince(t0) < kGiveUpSeconds * 1000) {
        next += period;
        std::this_thread::sleep_until(next);
        gHost->loopStep();
        pump();
        ++p.ticks;
        double now = msSince(t0);
        if (p.firstRequest < 0 && client->runningCount() > 0) {
            p.firstRequest = now;
        }
        if (p.allFetched < 0 && std::all_of(names.begin(), names.end(),
                                            [cache](const std::wstring& n) { return cache->contains(n); })) {
            p.allFetched = now;
        }
        int held = 0, textured = 0;
        layerCounts(v, &held, &textured);
        if (p.allInLayer < 0 && held == static_cast<int>(v.tiles.size())) {
            p.allInLayer = now;
        }
        if (p.allTextured < 0 && textured == static_cast<int>(v.tiles.size())) {
            p.allTextured = now;
        }
    }
}

// The first run: the engine starts from nothing (engine start-up, layers, jobs, first refresh).
EnginePhases firstEngineRun(StartView* view, const std::string& authority, double* startUpMs) {
    EnginePhases p;
    Clock::time_point t0 = Clock::now();
    if (!mapview::attachEngine(*gHost, gWindow, kWidth, kHeight)) {
        std::fprintf(gOut, "bench_coldstart: no EGL context for the window\n");
        std::exit(1);
    }
    gCompletion = new CompletionListener();
    MapViewManager::getInstance()->addFrameListener(gCompletion);
    *view = startView(authority);
    gCompletion->view = view;
    gCompletion->phases = &p;
    gCompletion->t0 = t0;
    mapview::startEngine(*gHost, kWidth, kHeight);
    *startUpMs = msSince(t0);
    tickUntilComplete(*view, p, t0, 1000.0 / 45);
    gCompletion->phases = nullptr;
    return p;
}

// Later runs: the same process with every tile forgotten (memory cache and tile layer emptied), then the
// refresh the engine's start makes.
EnginePhases engineRun(const StartView& view, double periodMs) {
    LayerRegistry::instance()->cancelRequests();
    MemoryCache::instance()->clear();
    MapDrawer::instance()->tileLayer()->clear();
    EnginePhases p;
    Clock::time_point t0 = Clock::now();
    gCompletion->phases = &p;
    gCompletion->t0 = t0;
    MapViewManager::getInstance()->startTileRefresh();
    tickUntilComplete(view, p, t0, periodMs);
    gCompletion->phases = nullptr;
    return p;
}

// ---- the floor -----------------------------------------------------------------------------------------

size_t collect(char* data, size_t size, size_t count, void* to) {
    static_cast<std::string*>(to)->append(data, size * count);
    return size * count;
}

bool decodePng(const std::string& bytes, std::vector<uint8_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

struct FloorResult {
    double ms = 0;
    double fetchMs = 0, decodeMs = 0; // summed over the workers
    int failures = 0;
};

FloorResult floorRun(const StartView& v) {
    FloorResult result;
    std::atomic<size_t> nextTile{0};
    std::atomic<int> failures{0};
    std::vector<double> fetch(kWorkers), decode(kWorkers);
    Clock::time_point t0 = Clock::now();
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            CURL* curl = curl_easy_init();
            std::string body;
            std::vector<uint8_t> pixels;
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            // A new connection per tile, as the engine makes one session per request. Kept-alive
            // connections to the stand-in wait about 40 ms per answer (its header and body writes meet the
            // client's delayed acknowledgement), which would make the floor slower than the engine.
            curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
            curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
            for (size_t i; (i = nextTile.fetch_add(1)) < v.urls.size();) {
                body.clear();
                Clock::time_point a = Clock::now();
                curl_easy_setopt(curl, CURLOPT_URL, v.urls[i].c_str());
                long status = 0;
                bool ok = curl_easy_perform(curl) == CURLE_OK &&
                          curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
                          status == 200;
                fetch[w] += msSince(a);
                Clock::time_point b = Clock::now();
                ok = ok && decodePng(body, pixels);
                decode[w] += msSince(b);
                if (!ok) {
                    ++failures;
                }
            }
            curl_easy_cleanup(curl);
        });
    }
    for (std::thread& t : workers) {
        t.join();
    }
    result.ms = msSince(t0);
    for (int w = 0; w < kWorkers; ++w) {
        result.fetchMs += fetch[w], result.decodeMs += decode[w];
    }
    result.failures = failures;
    return result;
}

// ---- report --------------------------------------------------------------------------------------------

struct Series {
    std::vector<double> engine, floor, firstRequest, fetched, inLayer, textured;
    std::vector<double> floorFetch, floorDecode;
    int floorFailures = 0;
};

void addEngine(Series& s, const EnginePhases& p) {
    s.engine.push_back(p.complete);
    s.firstRequest.push_back(p.firstRequest);
    s.fetched.push_back(p.allFetched);
    s.inLayer.push_back(p.allInLayer);
    s.textured.push_back(p.allTextured);
}

void addFloor(Series& s, const FloorResult& f) {
    s.floor.push_back(f.ms);
    s.floorFetch.push_back(f.fetchMs);
    s.floorDecode.push_back(f.decodeMs);
    s.floorFailures += f.failures;
}

// The goal holds where the network takes time (the added latencies); on loopback the ratio shows the
// engine's own pacing alone, without a goal.
void report(const char* name, const Series& s, size_t tiles, bool withGoal) {
    double e = median(s.engine), f = median(s.floor);
    std::fprintf(gOut, "cold start %-34s engine %7.1f ms, floor %7.1f ms, ratio %5.2f%s\n", name, e, f, e / f,
                 withGoal ? " (goal <= 1.3)" : " (no goal: loopback)");
    std::fprintf(gOut,
                 "    engine phases (median ms): first request %.1f, all answers on the UI thread %.1f, "
                 "all in the layer %.1f, all textured %.1f, drawn %.1f\n",
                 median(s.firstRequest), median(s.fetched), median(s.inLayer), median(s.textured), e);
    std::fprintf(gOut, "    floor: %zu tiles, fetch %.2f ms and libpng decode %.2f ms per tile%s\n", tiles,
                 median(s.floorFetch) / static_cast<double>(tiles),
                 median(s.floorDecode) / static_cast<double>(tiles),
                 s.floorFailures ? " (SOME FETCHES FAILED)" : "");
}

} // namespace

int main(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        }
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    StandinProcess standin;
    if (!standin.start({"--tiles", "map"})) {
        std::fprintf(stderr, "bench_coldstart: the stand-in did not start\n");
        return 1;
    }
    gStandin = &standin;
    std::string authority = standin.host("");
    quietEngineLog();
    attachEngine(authority);

    // The first run is the real cold start, the stand-in drawing each tile on first request; it keeps them,
    // so the measured runs that follow compare the clients alone.
    StartView view;
    {
        double startUpMs = 0;
        standin.reset();
        EnginePhases first = firstEngineRun(&view, authority, &startUpMs);
        auto log = standin.log();
        FloorResult cold = floorRun(view); // its tiles are now drawn and kept by the stand-in
        FloorResult warm = floorRun(view);
        std::fprintf(
            gOut,
            "start view: level %d, %zu tiles; engine start-up (EGL, engine init, start, resize) %.1f ms\n",
            view.level, view.tiles.size(), startUpMs);
        std::fprintf(
            gOut,
            "first cold start (stand-in drawing its tiles): engine %.1f ms (%zu requests, peak %d, %zu "
            "duplicates); floor then %.1f ms, floor again %.1f ms\n",
            first.complete, log.requests.size(), log.peak, log.duplicates.size(), cold.ms, warm.ms);
    }

    struct Case {
        const char* name;
        int latencyMs;
        double tickMs;
        int runs;
    } cases[] = {
        {"(loopback, tick 45/s)", 0, 1000.0 / 45, runs},
        {"(loopback, tick 200/s, diagnostic)", 0, 5.0, runs},
        {"(50 ms latency, tick 45/s)", 50, 1000.0 / 45, std::max(1, runs / 2 + 1)},
        {"(200 ms latency, tick 45/s)", 200, 1000.0 / 45, std::max(1, runs / 2 + 1)},
    };
    for (const Case& c : cases) {
        Series s;
        int peak = 0;
        size_t requests = 0;
        for (int i = 0; i < c.runs; ++i) {
            standin.reset(); // the log, and the fault rules with it
            if (c.latencyMs) {
                standin.setFault("/tiles/*", "latency:" + std::to_string(c.latencyMs), 0);
            }
            EnginePhases p = engineRun(view, c.tickMs);
            auto log = standin.log();
            peak = std::max(peak, log.peak);
            requests = std::max(requests, log.requests.size());
            if (p.complete < 0) {
                std::fprintf(gOut, "    engine run %d did not complete\n", i);
            }
            addEngine(s, p);
            addFloor(s, floorRun(view));
        }
        report(c.name, s, view.tiles.size(), c.latencyMs > 0);
        std::fprintf(gOut, "    engine requests per run %zu, peak %d at once\n", requests, peak);
    }
    standin.clearFaults();
    std::fflush(gOut);

    LayerRegistry::instance()->stop();
    gHost->destroyContext();
    gHost->terminate();
    standin.stop();
    curl_global_cleanup();
    return 0;
}
