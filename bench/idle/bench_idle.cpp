// bench_idle: the map program idle on the map, and panning it, against the engine's development host on the
// same view, as whole processes side by side in one run against one stand-in.
//
//     bench_idle [--rounds N] [--seconds S] [--maps PATH] [--mapview PATH]
//
// --maps and --mapview measure other builds of the two programs (an older tree's, for a before and after).
//
// Idle: kivo-maps (a fresh handset root each round, first run: the base map with the panorama coverage
// layer) and kivo-mapview at the same size, level and layers (--coverage) run at the same time; once both
// have settled, the CPU time each takes over S seconds (default 15) is read from /proc, and the frames
// each draws from its frame counter ($KIVO_FRAME_COUNT_FILE). Goals: kivo-maps at most 1.15 times
// kivo-mapview, and at most 40 % of a core.
// Panning: both drag the map slowly across the view for four seconds; the frames drawn while dragging give
// the rate, which should stay the draw loop's at 45 ticks a second (the draw interval 1.3 x 22 ms: every
// second tick, 22.7 frames a second).
#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/ProgramRuns.h"
#include "host/EngineHost.h"

namespace fs = std::filesystem;
using kivo::standin::harness::StandinProcess;
using namespace benchruns;

namespace {

constexpr int kSettleSeconds = 12; // kivo-maps' intro (5 s) and both start views loaded

std::string gMaps = KIVO_MAPS, gMapview = KIVO_MAPVIEW;
constexpr double kDrawLoopRate = 1000.0 / (2 * (1000 / 45)); // every second 22 ms tick

// A frame counter file that a program maps and counts into.
class FrameCounter {
public:
    explicit FrameCounter(std::string path) : _path(std::move(path)) { fs::remove(_path); }
    ~FrameCounter() {
        if (_mapped) {
            munmap(_mapped, sizeof(enginehost::FrameCounts));
        }
    }
    const std::string& path() const { return _path; }
    // The counts so far (all 0 until the program has made the file).
    enginehost::FrameCounts read() {
        if (!_mapped) {
            int fd = ::open(_path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                if (fs::file_size(_path) >= sizeof(enginehost::FrameCounts)) {
                    void* m = mmap(nullptr, sizeof(enginehost::FrameCounts), PROT_READ, MAP_SHARED, fd, 0);
                    _mapped = m == MAP_FAILED ? nullptr : m;
                }
                ::close(fd);
            }
        }
        enginehost::FrameCounts counts;
        if (_mapped) {
            std::memcpy(&counts, _mapped, sizeof counts);
        }
        return counts;
    }

private:
    std::string _path;
    void* _mapped = nullptr;
};

struct Probe {
    bool ok = false;
    int width = 0, height = 0, level = 0, tiles = 0;
};

// kivo-maps' map view: its size and level, from its first complete frame.
Probe probeMaps(const std::string& work, const std::string& authority, StandinProcess& standin) {
    Probe p;
    std::string program;
    std::string root = freshMapsRoot(work, "probe", gMaps, &program);
    const std::string result = work + "/first-frame.txt";
    pid_t pid = spawn({program, "--headless"}, {"KIVO_HANDSET_ROOT=" + root, "KIVO_STANDIN=" + authority,
                                                "KIVO_FIRST_FRAME_FILE=" + result});
    if (!pid) {
        return p;
    }
    reap(pid, 60);
    std::ifstream in(result);
    std::string line;
    double age = 0, clock = 0;
    p.ok = std::getline(in, line) && std::sscanf(line.c_str(), "%lf %dx%d level %d tiles %d clock %lf", &age,
                                                 &p.width, &p.height, &p.level, &p.tiles, &clock) == 6;
    auto requests = serviceRequests(standin.log());
    std::printf("kivo-maps' view %dx%d at level %d (%d tiles); its service requests at the stand-in: %s\n",
                p.width, p.height, p.level, p.tiles, describe(requests).c_str());
    if (requests.empty()) {
        std::printf(
            "    (none reached the stand-in: the figures below are not of a program whose requests are "
            "answered)\n");
    }
    return p;
}

struct Side {
    pid_t pid = 0;
    FrameCounter* counter = nullptr;
    double cpu0 = 0, frames0 = 0;
};

std::string scriptFile(const std::string& work, const std::string& name, const std::string& text) {
    std::string path = work + "/" + name;
    std::ofstream(path) << text;
    return path;
}

struct Round {
    double mapsCpu = -1, viewCpu = -1; // % of a core
    double mapsFps = 0, viewFps = 0;
};

// One idle round: both started together (in turns which first), settled, then measured over `seconds`.
Round idleRound(int round, int seconds, const Probe& view, const std::string& work,
                const std::string& authority) {
    std::string program;
    std::string mapsRoot = freshMapsRoot(work, "maps-" + std::to_string(round), gMaps, &program);
    std::string viewRoot = work + "/mapview-" + std::to_string(round);
    fs::remove_all(viewRoot);
    fs::create_directories(viewRoot);
    const int total = kSettleSeconds + seconds + 5;
    std::string script = scriptFile(work, "idle.txt", "wait " + std::to_string(total * 1000) + "\nquit\n");
    FrameCounter mapsFrames(work + "/maps-frames"), viewFrames(work + "/mapview-frames");
    auto startMaps = [&] {
        return spawn({program, "--headless", "--script", script},
                     {"KIVO_HANDSET_ROOT=" + mapsRoot, "KIVO_STANDIN=" + authority,
                      "KIVO_FRAME_COUNT_FILE=" + mapsFrames.path()});
    };
    auto startView = [&] {
        return spawn({gMapview, "--headless", "--coverage", "--level",
                      std::to_string(view.level), "--size",
                      std::to_string(view.width) + "x" + std::to_string(view.height), "--script", script},
                     {"KIVO_HANDSET_ROOT=" + viewRoot, "KIVO_STANDIN=" + authority,
                      "KIVO_FRAME_COUNT_FILE=" + viewFrames.path()});
    };
    Side maps, mapview;
    maps.counter = &mapsFrames;
    mapview.counter = &viewFrames;
    if (round % 2 == 0) {
        maps.pid = startMaps();
        mapview.pid = startView();
    } else {
        mapview.pid = startView();
        maps.pid = startMaps();
    }
    Round r;
    if (!maps.pid || !mapview.pid) {
        return r;
    }
    std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
    const double t0 = monotonicMs();
    for (Side* s : {&maps, &mapview}) {
        s->cpu0 = cpuMs(s->pid);
        s->frames0 = s->counter->read().frames;
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double wall = monotonicMs() - t0;
    auto share = [wall](Side& s, double* cpu, double* fps) {
        double now = cpuMs(s.pid);
        if (s.cpu0 >= 0 && now >= 0) {
            *cpu = (now - s.cpu0) / wall * 100;
        }
        *fps = (s.counter->read().frames - s.frames0) * 1000 / wall;
    };
    share(maps, &r.mapsCpu, &r.mapsFps);
    share(mapview, &r.viewCpu, &r.viewFps);
    for (Side* s : {&maps, &mapview}) {
        kill(s->pid, SIGTERM);
        reap(s->pid, 10);
    }
    fs::remove_all(mapsRoot);
    fs::remove_all(viewRoot);
    return r;
}

// Frames per second drawn while dragging, from a program's frame counter; 0 without two such frames.
double draggingRate(const enginehost::FrameCounts& c) {
    double span = c.lastDraggingMs - c.firstDraggingMs;
    return c.draggingFrames >= 2 && span > 0 ? (c.draggingFrames - 1) * 1000 / span : 0;
}

// Both programs drag the map across their view for four seconds, at the same time.
void panRound(const Probe& view, const std::string& work, const std::string& authority, double* maps,
              double* mapview) {
    std::string program;
    std::string mapsRoot = freshMapsRoot(work, "maps-pan", gMaps, &program);
    std::string viewRoot = work + "/mapview-pan";
    fs::remove_all(viewRoot);
    fs::create_directories(viewRoot);
    // The map view of kivo-maps lies below the shell's bar (52 pixels) and the frame's top line (4).
    const int mapsTop = 56, y = view.height / 2;
    auto drag = [&](int top) {
        return "wait " + std::to_string(kSettleSeconds * 1000) + "\ndrag " + std::to_string(view.width - 40) +
               " " + std::to_string(top + y) + " 40 " + std::to_string(top + y) + " 4000\nwait 1000\nquit\n";
    };
    std::string mapsScript = scriptFile(work, "pan-maps.txt", drag(mapsTop));
    std::string viewScript = scriptFile(work, "pan-mapview.txt", drag(0));
    FrameCounter mapsFrames(work + "/maps-pan-frames"), viewFrames(work + "/mapview-pan-frames");
    pid_t a = spawn({program, "--headless", "--script", mapsScript},
                    {"KIVO_HANDSET_ROOT=" + mapsRoot, "KIVO_STANDIN=" + authority,
                     "KIVO_FRAME_COUNT_FILE=" + mapsFrames.path()});
    pid_t b = spawn({gMapview, "--headless", "--coverage", "--level",
                     std::to_string(view.level), "--size",
                     std::to_string(view.width) + "x" + std::to_string(view.height), "--script", viewScript},
                    {"KIVO_HANDSET_ROOT=" + viewRoot, "KIVO_STANDIN=" + authority,
                     "KIVO_FRAME_COUNT_FILE=" + viewFrames.path()});
    reap(a, kSettleSeconds + 40);
    reap(b, 10);
    *maps = draggingRate(mapsFrames.read());
    *mapview = draggingRate(viewFrames.read());
    fs::remove_all(mapsRoot);
    fs::remove_all(viewRoot);
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 3, seconds = 15;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
            seconds = std::max(5, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--maps") && i + 1 < argc) {
            gMaps = argv[++i];
        } else if (!std::strcmp(argv[i], "--mapview") && i + 1 < argc) {
            gMapview = argv[++i];
        }
    }
    StandinProcess standin;
    if (!standin.start({"--tiles", "map"})) {
        std::fprintf(stderr, "bench_idle: the stand-in did not start\n");
        return 1;
    }
    char pattern[] = "/tmp/bench-idle-XXXXXX";
    if (!mkdtemp(pattern)) {
        return 1;
    }
    const std::string work = pattern, authority = standin.host("");
    Probe view = probeMaps(work, authority, standin);
    if (!view.ok) {
        std::fprintf(stderr, "bench_idle: kivo-maps did not report a complete frame\n");
        return 1;
    }
    std::vector<double> mapsCpu, viewCpu, ratios, mapsFps, viewFps;
    for (int i = 0; i < rounds; ++i) {
        Round r = idleRound(i, seconds, view, work, authority);
        if (r.mapsCpu < 0 || r.viewCpu <= 0) {
            std::fprintf(stderr, "bench_idle: round %d did not run\n", i);
            continue;
        }
        mapsCpu.push_back(r.mapsCpu);
        viewCpu.push_back(r.viewCpu);
        ratios.push_back(r.mapsCpu / r.viewCpu);
        mapsFps.push_back(r.mapsFps);
        viewFps.push_back(r.viewFps);
    }
    if (ratios.empty()) {
        return 1;
    }
    std::printf("idle on the map, %d rounds of %d s side by side, base map and panorama coverage:\n",
                static_cast<int>(ratios.size()), seconds);
    auto line = [](const char* name, const std::vector<double>& cpu, const std::vector<double>& fps) {
        std::printf("    %-12s median %5.1f %% of a core (min %5.1f, max %5.1f), %5.1f frames a second\n",
                    name, median(cpu), *std::min_element(cpu.begin(), cpu.end()),
                    *std::max_element(cpu.begin(), cpu.end()), median(fps));
    };
    line("kivo-maps", mapsCpu, mapsFps);
    line("kivo-mapview", viewCpu, viewFps);
    std::printf("idle kivo-maps / kivo-mapview: median of the rounds' ratios %.2f (goal <= 1.15)\n",
                median(ratios));
    std::printf("idle kivo-maps: %.1f %% of a core (goal <= 40 %%)\n", median(mapsCpu));

    double panMaps = 0, panView = 0;
    panRound(view, work, authority, &panMaps, &panView);
    std::printf("panning: frames a second while dragging, kivo-maps %.1f, kivo-mapview %.1f (goal: the draw "
                "loop's %.1f at 45 ticks a second)\n",
                panMaps, panView, kDrawLoopRate);

    std::error_code ignored;
    fs::remove_all(work, ignored);
    standin.stop();
    return 0;
}
