// kivo-standin: the map service, tile hosts, panorama image hosts and update server on 127.0.0.1.
#include "MapService.h"
#include "MapTiles.h"
#include "Standin.h"
#include "Update.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

namespace {

// The port the host settings written by the run scripts point at.
constexpr int kDefaultPort = 8631;

// A raw string, so a closing parenthesis directly followed by a double quote would end it early.
// The switch names, default port and default version are repeated here by hand and must be changed
// together with the code that defines them.
const char* kUsage = R"(usage: kivo-standin [--port N] [--tiles flat|map] [--data DIR] [--update-version V]
                    [--update-faults LIST] [--verbose] [--help]

Plays the map service, its tile hosts, the panorama image hosts and the update server on 127.0.0.1,
all on one port, told apart by path prefix. Listens on 127.0.0.1 only and contacts nothing.

  --port N    port to listen on (default 8631); 0 picks a free one
  --tiles K   flat (default): each tile one colour that encodes it, for tests;
              map: tiles drawn like a map from the fixture (land, water, roads, Korean labels)
  --data DIR  the fixture folder (default: the source tree's tools/standin/data)
  --update-version V   the version W.X.Y.Z of every file the update server offers (default 1.0.6.0)
  --update-faults LIST the update server's switches (also /update/control/faults?set=LIST):
              wrong-checksum[:NAME] cut[:NAME] missing-file[:NAME] malformed no-answer[:MS] redirect
              no-items server-error
  --verbose   one line per request on stderr
  --help      this text

The first line on stdout is "listening on 127.0.0.1:PORT". SIGTERM, SIGINT or /control/quit stop it.

Hosts (a host setting is "127.0.0.1:PORT" followed by the prefix):
  map service          (none)             /mm/search/poi.xml  /mm/search/getAddress.xml  /mm/route/car.xml
                                          /mm/route/transit.xml  /mm/streetView/info.xml  /mm/streetView/area.xml
                                          /mm/streetView/streets.xml  /mm/bus/busStopDetail.xml
                                          /mm/subway/subwayDetail.xml             XML from the fixture world
  map tiles            /tiles/map         /L<level>/<row>/<col>.png     PNG 128x128
  aerial tiles         /tiles/aerial      /L<level>/<row>/<col>.jpg     JPEG 128x128
  hybrid tiles         /tiles/hybrid      /L<level>/<row>/<col>.jpg     JPEG 128x128
  traffic tiles        /tiles/traffic     /map/mapdata/mobile/L<level>/<row>/<col>.png   PNG RGBA
  coverage tiles       /tiles/coverage    /L<level>/<row>/<col>.png     PNG RGBA
  panorama thumbnails  /pano              <image path>.jpg              JPEG 512x256
  panorama tiles       /pano0 .. /pano3   <image path>/<name>_NN.jpg    JPEG 256x256, NN 01..32
  update server        /update            /mm/wm/system/updateInfo.xml?lang=ko&platform=..&deviceModelName=..
                                          &installedVersion=..  the description;  /files/NAME  its files
  HTTP checks          /http/echo         the request's headers and cookies as text lines
                       /http/set-cookie?NAME=VALUE...   one Set-Cookie per parameter
Levels are the server's, 2 to 13. Each tile is one colour that encodes kind, level, column and row
(include/standin/TileColor.h); overlay tiles are opaque in their middle half of rows only.

Faults: add "fault=SWITCHES" to any request, or set a rule with
  /control/fault?path=GLOB&fault=SWITCHES[&count=N]   for the next N matching requests (default 1, 0 = until cleared)
SWITCHES is a comma-separated list of
  latency:MS  hang[:MS]  close  status:CODE  status-empty:CODE  empty  short:N (1-7)  truncate[:N]
  no-content-type  content-type:TYPE  html  huge-length[:N]  corrupt  oversized[:PX]  pad:BYTES
and, for the map service's documents,
  xml-cut[:N]  xml-malformed  xml-no-root  xml-second-root  xml-misplaced  xml-entities  xml-long-hangul
  xml-amp-ids  xml-imgpath-noslash  xml-imgpath-dot  xml-bad-date  xml-method-shortest

Control: /control/log[?format=json]  /control/reset  /control/faults  /control/clear-faults  /control/quit
)";

// Returns the code it was given so that main can print and leave in one statement: 0 with stdout
// for --help, 2 with stderr for a bad command line.
int usage(FILE* to, int code) {
    std::fputs(kUsage, to);
    return code;
}

} // namespace

// Everything that can fail is done before the "listening" line: arguments, fixture data, switches,
// then the port. The exit code is 2 for a bad command line, 1 when data cannot be loaded or the
// port cannot be opened, and 0 after --help or a normal stop.
int main(int argc, char** argv) {
    int port = kDefaultPort;
    bool verbose = false;
    bool mapLike = false;
    std::string dataFolder = kivo::standin::defaultDataFolder();
    std::string updateVersion = "1.0.6.0";
    std::string updateFaults;
    // An option that takes a value matches only if another argument follows, and ++i then consumes
    // it. A final "--port" with nothing after it therefore falls through to the unknown-argument
    // branch. When an option is repeated the last one wins.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            return usage(stdout, 0);
        }
        if (arg == "--verbose") {
            verbose = true;
        } else if (arg == "--tiles" && i + 1 < argc) {
            const std::string kind = argv[++i];
            if (kind != "flat" && kind != "map") {
                return usage(stderr, 2);
            }
            mapLike = kind == "map";
        } else if (arg == "--data" && i + 1 < argc) {
            dataFolder = argv[++i];
        } else if (arg == "--update-version" && i + 1 < argc) {
            updateVersion = argv[++i];
        } else if (arg == "--update-faults" && i + 1 < argc) {
            updateFaults = argv[++i];
        } else if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            // end stops at the first character that is not part of the number, so "80x" is
            // refused. A number too large for long comes back as the largest long and fails the
            // range test.
            if (*end != '\0' || v < 0 || v > 65535) {
                return usage(stderr, 2);
            }
            port = static_cast<int>(v);
        } else {
            std::fprintf(stderr, "kivo-standin: unknown argument %s\n", arg.c_str());
            return usage(stderr, 2);
        }
    }

    // Signals are taken by one thread (below), not by whichever thread they happen to hit.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // New threads inherit the signal mask, so this has to run before any thread is started; a
    // thread with SIGTERM unblocked could take it and end the process at once. A stop signal that
    // arrives during loading stays pending until the signal thread below collects it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Stays null with flat tiles, and addTileRoutes is then given a null pointer. It is handed
    // over as a raw pointer, so ownership remains here and the object must live as long as the
    // server runs.
    std::unique_ptr<kivo::standin::MapTiles> mapTiles;
    if (mapLike) {
        kivo::standin::MapFixture fixture;
        std::string error;
        if (!fixture.load(dataFolder, error)) {
            std::fprintf(stderr, "kivo-standin: %s\n", error.c_str());
            return 1;
        }
        mapTiles = std::make_unique<kivo::standin::MapTiles>(std::move(fixture));
        // Only a warning: the server still starts and draws its tiles without labels.
        if (!mapTiles->hasLabels()) {
            std::fprintf(stderr, "kivo-standin: no Korean face found; map tiles have no labels\n");
        }
    }

    kivo::standin::ServiceWorld world;
    std::string worldError;
    // Loaded in both tile modes, so the data folder has to be usable even with flat tiles.
    if (!world.load(dataFolder, worldError)) {
        std::fprintf(stderr, "kivo-standin: %s\n", worldError.c_str());
        return 1;
    }

    kivo::standin::Standin standin;
    standin.setVerbose(verbose);
    kivo::standin::addMapServiceRoutes(standin, world);
    kivo::standin::addTileRoutes(standin, mapTiles.get());
    kivo::standin::addHttpCheckRoutes(standin);
    kivo::standin::addPageRoutes(standin, dataFolder);
    kivo::standin::UpdateFixture updateFixture(updateVersion);
    kivo::standin::UpdateSwitches updateSwitches;
    std::string switchError;
    // Without --update-faults the list is empty, which is accepted and leaves all switches off. An
    // unknown name stops the program here, before the port is opened.
    if (!updateSwitches.set(updateFaults, switchError)) {
        std::fprintf(stderr, "kivo-standin: %s\n", switchError.c_str());
        return usage(stderr, 2);
    }
    kivo::standin::addUpdateRoutes(standin, updateFixture, updateSwitches);

    // The result is the port really in use. With --port 0 it differs from the one asked for, so
    // the line below must print bound and not port.
    const int bound = standin.bind(port);
    if (bound < 0) {
        std::fprintf(stderr, "kivo-standin: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("listening on 127.0.0.1:%d\n", bound);
    // Output to a pipe or file is buffered, so without the flush a script waiting for this line
    // might not see it while the server runs.
    std::fflush(stdout);

    std::thread signals([&] {
        const timespec tick{0, 100 * 1000 * 1000};
        while (!standin.stopping()) {
            // Waits at most 100 ms at a time: a signal gives its positive number, a timeout gives
            // -1. The short wait lets the loop notice a stop that came another way, such as
            // /control/quit, and end without a signal.
            if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) {
                standin.requestStop();
            }
        }
    });
    standin.run();
    // Destroying a std::thread that has not been joined ends the program with std::terminate. The
    // thread leaves its loop within about one tick once stopping() is true.
    signals.join();
    return 0;
}
