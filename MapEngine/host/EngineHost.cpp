/*
 * Connects the engine's parts to those a host provides, and measures the running map from its
 * frame callbacks. plugEngineParts copies a HostParts into the platform abstraction's factories,
 * fills the other slots and registrations, applies the host settings and checks the slots last, so
 * whatever fills a slot has to come before that check. Two frame listeners can be added to the
 * MapViewManager, each only when its environment variable names a file. One counts frames in
 * shared memory; the other asks viewTiles after a frame whether the displayed view is fully
 * textured, then reports once and quits.
 */
#include "host/EngineHost.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "foundation/core/BasicData.h"
#include "foundation/engine/EngineGlobals.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "foundation/net/NetFactories.h"
#include "foundation/net/NetHeaderMap.h"
#include "foundation/store/DiskCache.h"
#include "host/HostSettings.h"
#include "host/SeamCheck.h"
#include "map/camera/MapCamera.h"
#include "map/camera/MapViewUiModel.h"
#include "map/camera/ViewConfiguration.h"
#include "map/factory/ViewFactoriesWin.h"
#include "map/gl/EglContext.h"
#include "map/image/GdiTextRasterizer.h"
#include "map/image/ImageRegistry.h"
#include "map/image/WinDrawableBuilder.h"
#include "map/layer/LayerRegistry.h"
#include "map/layer/MapDrawer.h"
#include "map/layer/TileLayer.h"
#include "map/tile/TileClient.h"
#include "map/tile/TileEntry.h"
#include "map/tile/TileImage.h"
#include "map/tile/TileInfo.h"
#include "map/view/MapViewManager.h"
#include "platform/gdi.h"
#include "platform/win.h"
#include "services/panorama/map/StrevioLayer.h"
#include "services/panorama/map/StrevioViewFactoryWin.h"
#include "services/request/ServiceHosts.h"
#include "services/route/RouteManager.h"
#include "services/search/SearchParts.h"
#include "services/search/SearchViews.h"

namespace enginehost {

namespace {

// Seconds and nanoseconds are joined into one fractional millisecond value: 2 s and 500,000,000 ns
// give 2500.0.
double clockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Milliseconds since this process started: its start time in /proc (clock ticks since boot) against the
// boot clock; -1 when it cannot be read.
double processAgeMs() {
    FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) {
        return -1;
    }
    char line[1024] = {};
    // One byte is held back, so n is at most 1023 and the terminator written at line[n] stays
    // inside the buffer.
    size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = 0;
    // The fields after the command name, which is in parentheses and may hold spaces; start time is the
    // 22nd field, the 20th after the name.
    const char* p = std::strrchr(line, ')');
    // The search runs from the end because the command name may itself contain a closing
    // parenthesis; only the last one surely ends it.
    if (!p) {
        return -1;
    }
    unsigned long long startTicks = 0;
    // The starred conversions skip 19 fields and are not counted in the result, so a successful
    // parse returns exactly 1.
    if (std::sscanf(p + 1,
                    " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                    &startTicks) != 1) {
        return -1;
    }
    // Both values count from boot, so their difference is the age. At 100 ticks per second, a
    // start of 12345 ticks is 123450 ms. The product is a double before the division, which keeps
    // the fraction of a second.
    return clockMs(CLOCK_BOOTTIME) - static_cast<double>(startTicks) * 1000 / sysconf(_SC_CLK_TCK);
}

// Tests each drawn frame until the displayed view is complete, then writes one line and posts the
// quit message. The _done flag keeps frames drawn before that message is handled from reporting
// again.
class FirstFrameWatcher : public MapViewManagerListener {
public:
    explicit FirstFrameWatcher(std::string path) : _path(std::move(path)) {}
    void onFrameDrawn() override {
        if (_done) {
            return;
        }
        ViewTiles tiles = viewTiles(MapCamera::instance()->displayed());
        // The zero test is needed because a view without visible tiles would otherwise pass as
        // complete, 0 being not less than 0. With 12 visible and 11 textured the watcher waits for
        // another frame.
        if (tiles.visible == 0 || tiles.textured < tiles.visible) {
            return;
        }
        // Set before the file is opened, so a failed open is not tried again on the next frame.
        _done = true;
        // The monotonic clock too, for a caller that noted it before starting the process.
        double age = processAgeMs(), now = clockMs(CLOCK_MONOTONIC);
        ViewConfiguration* view = ViewConfiguration::instance();
        char line[160];
        std::snprintf(line, sizeof line, "%.1f %dx%d level %d tiles %d clock %.3f\n", age,
                      static_cast<int>(view->width()), static_cast<int>(view->height()), tiles.level,
                      tiles.visible, now);
        if (FILE* f = std::fopen(_path.c_str(), "w")) {
            std::fputs(line, f);
            std::fclose(f);
        }
        // Posted even when the file could not be written, so the program ends either way.
        PostQuitMessage(0);
    }

private:
    std::string _path;
    bool _done = false;
};

// Counts drawn frames into a mapped file: one store per frame, no system call.
class FrameCounter : public MapViewManagerListener {
public:
    // The record is borrowed, not owned: it has to stay mapped for as long as frames can arrive.
    explicit FrameCounter(FrameCounts* counts) : _counts(counts) {}
    void onFrameDrawn() override {
        double now = clockMs(CLOCK_MONOTONIC);
        _counts->frames += 1;
        _counts->lastFrameMs = now;
        if (MapViewUiModel::instance()->isGestureState(kGestureDragging)) {
            // A count of zero marks the first dragged frame, so this test must come before the
            // increment below. The first time is then kept for the whole run, and the span up to
            // lastDraggingMs includes any pauses between separate drags.
            if (_counts->draggingFrames == 0) {
                _counts->firstDraggingMs = now;
            }
            _counts->draggingFrames += 1;
            _counts->lastDraggingMs = now;
        }
    }

private:
    FrameCounts* _counts;
};

// Maps a fresh record into the file and starts counting. If opening, sizing or mapping fails, it
// returns without adding a listener and the program runs on uncounted.
void countFrames(const char* path) {
    int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    void* mapped = MAP_FAILED;
    // Opening with O_TRUNC leaves the file empty, and touching a mapped page beyond the end of a
    // file raises SIGBUS, so the file must get its full size before the mapping is used.
    // MAP_SHARED lets another process see the counts.
    if (::ftruncate(fd, sizeof(FrameCounts)) == 0) {
        mapped = ::mmap(nullptr, sizeof(FrameCounts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    ::close(fd);
    // The mapping stays valid after the descriptor is closed, so only the mapping itself needs
    // checking here.
    if (mapped == MAP_FAILED) {
        return;
    }
    // Placement new builds the record directly in the mapped memory, which starts every field at
    // 0.
    FrameCounter* counter = new FrameCounter(new (mapped) FrameCounts());
    MapViewManager::getInstance()->addFrameListener(counter);
    counter->release(); // the manager holds it for the run; the mapping lives as long as the process
}

} // namespace

// Counts the visible tiles from the viewpoint's range alone, then walks the tile layer to see
// which of them are there.
ViewTiles viewTiles(const MapViewpoint* view) {
    ViewTiles tiles;
    tiles.level = view->getLevel();
    TileRange range = computeVisibleTileRange(view);
    // The end column and row are exclusive: columns 10 to 14 and rows 5 to 8 give 4 * 3 = 12
    // tiles.
    tiles.visible = (range.endColumn - range.firstColumn) * (range.endRow - range.firstRow);
    int32_t subType = LayerRegistry::instance()->baseSubType();
    TileLayer* layer = MapDrawer::instance()->tileLayer();
    for (int i = 0; i < layer->count(); ++i) {
        TileEntry* e = layer->entryAt(i);
        TileInfo* info = e ? e->info() : nullptr;
        // The layer may also hold entries of another level, another sub type or outside the range.
        // Counting those could make textured reach visible while the view still has gaps.
        if (!info || !info->isBaseMap() || info->level() != tiles.level || info->subType() != subType ||
            !tileRangeContains(range, info->column(), info->row())) {
            continue;
        }
        ++tiles.held;
        // The condition adds 1 or 0. An entry without an image, or with one not yet generated, is
        // held but not textured, so textured never exceeds held.
        tiles.textured += e->image() && e->image()->isGenerated();
    }
    return tiles;
}

// The two variables work independently of each other, and an empty value counts as unset.
void watchFirstCompleteFrame() {
    if (const char* counts = std::getenv("KIVO_FRAME_COUNT_FILE"); counts && *counts) {
        countFrames(counts);
    }
    const char* path = std::getenv("KIVO_FIRST_FRAME_FILE");
    if (!path || !*path) {
        return;
    }
    FirstFrameWatcher* watcher = new FirstFrameWatcher(path);
    MapViewManager::getInstance()->addFrameListener(watcher);
    watcher->release(); // the manager holds it for the run
}

HostParts programParts() {
    HostParts parts;
    parts.coreViews = &MapCoreViewFactoryWin::make;
    MapCorePlatformAbstractionWin::Factories net;
    // The installer fills the abstraction's own struct, so a local one receives the result and
    // just the two connection factories are taken from it.
    installNetConnectionFactories(net);
    parts.netConnection = net.netConnection;
    parts.syncNetConnection = net.syncNetConnection;
    parts.drawableBuilder = &WinDrawableBuilder::createForPlatform;
    parts.textRasterizer = &GdiTextRasterizer::createForPlatform;
    parts.deviceContexts = {&GetDC, &GetWindowDC, &ReleaseDC};
    return parts;
}

void applyHostSettings() {
    using hosts::Host;
    using hosts::hostSetting;
    // The temporary strings live until the end of this statement, so the c_str pointers are good
    // only for the duration of the call.
    setServiceHosts(hostSetting(Host::Service).c_str(), hostSetting(Host::ServiceNumeric).c_str());
    // Each row ties a map type and sub type to the host its tiles come from. The sub type tells
    // the three base map kinds apart; traffic and coverage use 0.
    const struct {
        int32_t mapType, subType;
        Host host;
    } tiles[] = {{kMapTypeBase, kSubTypeMap, Host::TilesMap},
                 {kMapTypeBase, kSubTypeAerial, Host::TilesAerial},
                 {kMapTypeBase, kSubTypeHybrid, Host::TilesHybrid},
                 {kMapTypeTraffic, 0, Host::TilesTraffic},
                 {kMapTypePanorama, 0, Host::TilesCoverage}};
    for (const auto& t : tiles) {
        TileHosts::setHost(t.mapType, t.subType, hostSetting(t.host));
    }
    setMapHosts(hostSetting(Host::PanoramaImages).c_str(), hostSetting(Host::PanoramaMirrorPrefix).c_str(),
                hostSetting(Host::PanoramaMirrorSuffix).c_str());
}

void plugEngineParts(const HostParts& parts) {
    // The members are copied as they are, so a factory the host left null goes into the
    // abstraction as null.
    MapCorePlatformAbstractionWin::Factories factories;
    factories.viewFactory = parts.coreViews;
    factories.netConnection = parts.netConnection;
    factories.drawableBuilder = parts.drawableBuilder;
    factories.textRasterizer = parts.textRasterizer;
    factories.syncNetConnection = parts.syncNetConnection;
    platformParts.core.set(factories);
    platformParts.searchViews.set(&MapSearchViewFactoryWin::make);
    platformParts.routeViews.set(&MapRouteViewFactoryWin::make);
    platformParts.panoramaViews.set(&StrevioViewFactoryWin::make);
    seam::engineParts.deviceContexts.set(parts.deviceContexts);

    EglContext::registerFactory();
    registerMapViewTargets();
    registerMapLayerTargets();
    tileClientParts.host.set(LayerRegistry::instance());
    registerMapOverlayTargets();
    ImageAnchorRegistry::install();
    // The disk cache opens its store on its first tick, once the engine knows its document folder.
    seam::drawLoopParts.diskUpkeep.set(DiskCache::getInstance());
    // The route manager is made when first used (it opens its history then); until then these reach it.
    seam::engineParts.routeOverlays.set(RouteServiceHolder::instance());
    markerServices.routePoints.set(routeManagerAsPointEditor());
    searchParts.resultsListener.set(routeManagerAsResultsListener());
    StrevioMode::instance()->plugIn();
    applyHostSettings();
    checkSeamSlots(SlotOwner::Engine);
}

} // namespace enginehost
