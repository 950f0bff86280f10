// bench_search_screen: from a place search's request to the first frame that shows its results. The engine
// and its map services are attached to a headless window of the platform layer as the application attaches
// them, with the real HTTP pool, its delivery job, the XML binder and the GLES2 frame, the draw loop ticking
// at the application's 45 a second; the search is the keyword search of the search screen, in search mode.
// The floor, taken between the runs, fetches the same answer from the same stand-in over a fresh curl
// connection and reads it with a bare libxml2 SAX pass.
//
//     bench_search_screen [--runs N]
//
// Printed: the median time to the frame, when the results were bound (the answer waits for the delivery
// job, which comes round every third tick), the floor and the program's share of the time. The Parts set
// no goal for it; their pacing bounds it (the delivery job every 66.7 ms, then a frame within two ticks),
// and the runs start at different points of that cycle.
#include <curl/curl.h>
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../support/Figures.h"
#include "foundation/core/AutoreleasePool.h"
#include "foundation/core/BasicString.h"
#include "foundation/engine/MapViewHost.h"
#include "map/camera/MapCamera.h"
#include "map/layer/LayerRegistry.h"
#include "map/overlay/OverlayList.h"
#include "map/view/MapViewManager.h"
#include "platform/display.h"
#include "platform/text.h"
#include "platform/win.h"
#include "services/search/SearchManager.h"
#include "standin/StandinProcess.h"

#include "MapViewServices.h"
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
constexpr double kTickMs = 1000.0 / 45;
constexpr double kGiveUpMs = 20000;
const wchar_t* const kKeyword = L"서울역";

int shownResults() {
    SearchOverlayGroup* group = searchOverlayGroup();
    OverlayList* list = group && group->isVisible() ? group->overlays() : nullptr;
    return list ? list->count() : 0;
}

// Notes the first frame drawn with the search's markers in it.
class ResultFrameListener : public MapViewManagerListener {
public:
    void onFrameDrawn() override {
        if (armed && frameMs < 0 && shownResults() > 0) {
            frameMs = msSince(t0);
        }
    }
    bool armed = false;
    Clock::time_point t0;
    double frameMs = -1;
};

HWND gWindow = nullptr;
MapViewHost* gHost = nullptr;
ResultFrameListener* gFrames = nullptr;

void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Ticks the draw loop at 45 a second until `done` holds or the run gives up; false when it gave up.
template <class F> bool tickUntil(F&& done) {
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(kTickMs));
    const Clock::time_point start = Clock::now();
    auto next = start;
    while (!done()) {
        if (msSince(start) > kGiveUpMs) {
            return false;
        }
        next += period;
        std::this_thread::sleep_until(next);
        AutoreleasePoolScope scope;
        gHost->loopStep();
        pump();
    }
    return true;
}

bool startEngine(const std::string& authority) {
    std::vector<char*> args{const_cast<char*>("bench_search_screen"), const_cast<char*>("--headless")};
    int n = static_cast<int>(args.size());
    platform::initDisplay(n, args.data());
    setenv("KIVO_STANDIN", authority.c_str(), 1); // every host is the stand-in's
    mapview::installEngineServices();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"BENCH_SEARCH_SCREEN";
    RegisterClassW(&wc);
    gWindow = CreateWindowExW(0, L"BENCH_SEARCH_SCREEN", L"map", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                              nullptr, nullptr, nullptr, nullptr);
    gHost = new MapViewHost();
    if (!mapview::attachEngine(*gHost, gWindow, kWidth, kHeight)) {
        return false;
    }
    mapview::startEngine(*gHost, kWidth, kHeight);
    gFrames = new ResultFrameListener();
    MapViewManager::getInstance()->addFrameListener(gFrames);
    // The start view first, so that the search starts from a map at rest.
    return tickUntil([] {
        enginehost::ViewTiles tiles = enginehost::viewTiles(MapCamera::instance()->displayed());
        return tiles.visible > 0 && tiles.textured == tiles.visible;
    });
}

struct EngineRun {
    bool ok = false;
    double boundMs = -1, frameMs = -1;
};

// Run i starts its search at its own point of the jobs' cycle (the delivery job comes every third tick, the
// draw every second): after 10 + i % 6 quiet ticks and (7 i) % 22 ms into the next tick period, as a user's
// tap falls anywhere in it.
EngineRun searchRun(int i) {
    EngineRun r;
    SearchManager::instance()->clearSearch();
    tickUntil([] { return shownResults() == 0; });
    tickUntil([n = 0, quiet = 10 + i % 6]() mutable { return ++n > quiet; });
    std::this_thread::sleep_for(std::chrono::milliseconds((7 * i) % 22));
    gFrames->frameMs = -1;
    gFrames->t0 = Clock::now();
    gFrames->armed = true;
    mapview::searchOnMap(kKeyword);
    bool done = tickUntil([&r] {
        if (r.boundMs < 0 && shownResults() > 0) {
            r.boundMs = msSince(gFrames->t0);
        }
        return gFrames->frameMs >= 0;
    });
    gFrames->armed = false;
    r.frameMs = gFrames->frameMs;
    r.ok = done && r.boundMs >= 0;
    return r;
}

// ---- the floor -----------------------------------------------------------------------------------------

size_t collect(char* data, size_t size, size_t count, void* to) {
    static_cast<std::string*>(to)->append(data, size * count);
    return size * count;
}

void countStart(void* context, const xmlChar*, const xmlChar**) {
    ++*static_cast<long*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

// One fetch over a fresh connection and a bare SAX pass over the answer; -1 when the fetch failed.
double floorRun(const std::string& url) {
    Clock::time_point t0 = Clock::now();
    CURL* curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    long status = 0;
    bool ok = curl_easy_perform(curl) == CURLE_OK &&
              curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
    curl_easy_cleanup(curl);
    if (!ok) {
        return -1;
    }
    long elements = 0;
    xmlParserCtxtPtr context = xmlCreateMemoryParserCtxt(body.data(), static_cast<int>(body.size()));
    std::memset(context->sax, 0, sizeof *context->sax);
    context->sax->startElement = countStart;
    context->_private = &elements;
    xmlParseDocument(context);
    xmlFreeParserCtxt(context);
    return elements > 0 ? msSince(t0) : -1;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 9;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        }
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    StandinProcess standin;
    if (!standin.start({"--tiles", "map"})) {
        std::fprintf(stderr, "bench_search_screen: the stand-in did not start\n");
        return 1;
    }
    quietEngineLog();
    if (!startEngine(standin.host(""))) {
        std::fprintf(gOut, "bench_search_screen: the engine's start view did not come up\n");
        return 1;
    }
    std::vector<double> frame, bound, floor;
    std::string url;
    int failed = 0;
    for (int i = 0; i < runs + 1; ++i) {
        standin.reset();
        EngineRun r = searchRun(i);
        for (const auto& q : standin.log().requests) {
            if (q.target.rfind("/mm/search/poi.xml", 0) == 0) {
                url = standin.url(q.target);
            }
        }
        if (!r.ok || url.empty()) {
            ++failed;
            continue;
        }
        double f = floorRun(url);
        if (i == 0 || f < 0) {
            continue; // the first run warms the stand-in's answer and the engine's paths
        }
        frame.push_back(r.frameMs);
        bound.push_back(r.boundMs);
        floor.push_back(f);
    }
    if (frame.empty()) {
        std::fprintf(gOut, "bench_search_screen: no search reached the screen\n");
        return 1;
    }
    const double total = median(frame), floorMs = median(floor);
    std::fprintf(
        gOut,
        "search to screen (\"서울역\", %zu runs): the request to the first frame with its results %.1f "
        "ms; results bound after %.1f ms; floor (fresh-connection fetch and bare SAX pass of the same "
        "answer) %.2f ms; the program's share %.0f %% (no goal set; the draw loop's pacing allows up "
        "to %.0f ms)%s\n",
        frame.size(), total, median(bound), floorMs, (total - floorMs) / total * 100,
        3 * kTickMs + 2 * kTickMs + floorMs, failed ? " (SOME RUNS DID NOT COMPLETE)" : "");
    std::fflush(gOut);
    LayerRegistry::instance()->stop();
    gHost->destroyContext();
    gHost->terminate();
    standin.stop();
    curl_global_cleanup();
    return 0;
}
