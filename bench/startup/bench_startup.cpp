// bench_startup: the map program's start-up and its memory over a long tour, as whole processes against
// one stand-in on a free port.
//
//     bench_startup [--runs N]               start-up to the first complete map frame
//     bench_startup --memory [--minutes M]   resident memory over a pan-and-zoom tour (default 5 minutes)
//
// Start-up: kivo-maps (installed in a fresh handset root each run, its intro, connection and main frame
// included) against the engine's development host kivo-mapview at the same view, size and layers (the
// base map with the panorama coverage of kivo-maps' first run), in turns
// (A B B A ...), each with a fresh handset root. Both report, through $KIVO_FIRST_FRAME_FILE, when the first
// frame that drew every visible tile of the start view was drawn, and quit; the time counted runs from just
// before the process is spawned. The goal of the ratio is at most 1.2.
//
// Memory: kivo-maps plays a headless script of drags and zoom-button taps over new ground for M minutes;
// its VmRSS is read from /proc every 10 seconds. The goal of the last reading against the one at the end of
// the first minute is at most 1.1, and a 30-minute tour stays within 2 % of it.
//
// Every kivo-maps run gets $KIVO_STANDIN and its service-host setting pointed at the stand-in, and the
// service requests that reached the stand-in are printed, so that a run whose requests went elsewhere shows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/ProgramRuns.h"

namespace fs = std::filesystem;
using kivo::standin::harness::StandinProcess;
using namespace benchruns;

namespace {

constexpr int kGiveUpSeconds = 60;

// ---- start-up ------------------------------------------------------------------------------------------

struct FirstFrame {
    bool ok = false;
    double ms = 0;    // from just before the spawn to the first complete frame
    double ageMs = 0; // the program's own figure: from its start in /proc (10 ms steps)
    int width = 0, height = 0, level = 0, tiles = 0;
};

FirstFrame firstFrame(const std::vector<std::string>& args, const std::string& root,
                      const std::string& authority, const std::string& resultFile) {
    FirstFrame f;
    fs::remove(resultFile);
    double t0 = monotonicMs();
    pid_t pid = spawn(args, {"KIVO_HANDSET_ROOT=" + root, "KIVO_STANDIN=" + authority,
                             "KIVO_FIRST_FRAME_FILE=" + resultFile});
    if (!pid) {
        return f;
    }
    reap(pid, kGiveUpSeconds);
    std::ifstream in(resultFile);
    std::string line;
    double clock = 0;
    if (std::getline(in, line) && std::sscanf(line.c_str(), "%lf %dx%d level %d tiles %d clock %lf", &f.ageMs,
                                              &f.width, &f.height, &f.level, &f.tiles, &clock) == 6) {
        f.ok = true;
        f.ms = clock - t0;
    }
    return f;
}

struct Series {
    explicit Series(const char* n) : name(n) {}
    const char* name;
    std::vector<double> ms, ageMs;
    FirstFrame last;
    int failures = 0;
    void add(const FirstFrame& f) {
        if (!f.ok) {
            ++failures;
            return;
        }
        ms.push_back(f.ms);
        ageMs.push_back(f.ageMs);
        last = f;
    }
    void print() const {
        std::printf("    %-12s median %7.1f ms (min %7.1f, max %7.1f; by its own clock %7.1f ms), view %dx%d "
                    "level %d, %d tiles%s\n",
                    name, median(ms), ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()),
                    ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()), median(ageMs), last.width,
                    last.height, last.level, last.tiles, failures ? " (SOME RUNS DID NOT COMPLETE)" : "");
    }
};

int startUp(int runs, StandinProcess& standin, const std::string& work) {
    const std::string authority = standin.host("");
    const std::string result = work + "/first-frame.txt";
    std::string program;
    auto maps = [&](int run) {
        std::string root = freshMapsRoot(work, "maps-" + std::to_string(run), KIVO_MAPS, &program);
        return firstFrame({program, "--headless"}, root, authority, result);
    };
    // The first run learns the map view's size (the screen less the shell's bars and the toolbar) and
    // lets the stand-in draw the start view's tiles, which it keeps.
    standin.reset();
    FirstFrame probe = maps(-1);
    if (!probe.ok) {
        std::fprintf(stderr, "bench_startup: kivo-maps did not report a complete frame\n");
        return 1;
    }
    std::printf("kivo-maps' service requests at the stand-in in its first run: %s\n",
                describe(serviceRequests(standin.log())).c_str());
    const std::string size = std::to_string(probe.width) + "x" + std::to_string(probe.height);
    auto mapview = [&](int run) {
        std::string root = work + "/mapview-" + std::to_string(run);
        fs::remove_all(root);
        fs::create_directories(root);
        // The same view: kivo-maps' first run shows the panorama coverage layer over the base map.
        return firstFrame({KIVO_MAPVIEW, "--headless", "--coverage", "--level", std::to_string(probe.level),
                           "--size", size},
                          root, authority, result);
    };
    mapview(-1); // warm-up, not counted

    Series a("kivo-maps"), b("kivo-mapview");
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        FirstFrame fa, fb;
        if (i % 2 == 0) {
            fa = maps(i);
            fb = mapview(i);
        } else {
            fb = mapview(i);
            fa = maps(i);
        }
        a.add(fa);
        b.add(fb);
        if (fa.ok && fb.ok) {
            ratios.push_back(fa.ms / fb.ms);
        }
        fs::remove_all(work + "/maps-" + std::to_string(i));
        fs::remove_all(work + "/mapview-" + std::to_string(i));
    }
    std::printf("start-up to the first complete map frame, %d runs each in turns, one stand-in:\n", runs);
    a.print();
    b.print();
    std::printf("start-up kivo-maps / kivo-mapview: median of the pairs' ratios %.2f, ratio of the medians "
                "%.2f (goal <= 1.2)\n",
                median(ratios), median(a.ms) / median(b.ms));
    return a.failures || b.failures ? 1 : 0;
}

// ---- memory --------------------------------------------------------------------------------------------

long residentKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

// The tour: drags that wander in a square over new ground, and taps on the zoom buttons (a drag's touch
// shows them) between the most detailed level and four out, for about `seconds`, then quit.
std::string tourScript(int seconds) {
    // Screen coordinates of a 480 x 800 screen: the map between the shell's bar and the toolbar, the zoom
    // buttons at its right.
    const int plusX = 438, plusY = 137, minusX = 438, minusY = 229;
    const char* drags[4] = {"drag 360 400 120 400 700", "drag 240 520 240 200 700",
                            "drag 120 400 360 400 700", "drag 240 200 240 520 700"};
    std::ostringstream s;
    s << "wait 3000\n";
    int ms = 3000;
    for (int cycle = 0; ms < seconds * 1000; ++cycle) {
        // Six steps one way, then the next side of the square.
        s << drags[(cycle / 6) % 4] << "\nwait 1500\n";
        ms += 2200;
        if (cycle % 3 == 2) {
            // Four levels out from the most detailed start, then back in.
            bool out = (cycle / 3) % 8 < 4;
            s << "tap " << (out ? minusX : plusX) << " " << (out ? minusY : plusY) << "\nwait 2500\n";
            ms += 2500;
        }
    }
    s << "quit\n";
    return s.str();
}

int memory(int minutes, StandinProcess& standin, const std::string& work) {
    std::string program;
    std::string root = freshMapsRoot(work, "tour", KIVO_MAPS, &program);
    standin.reset();
    std::string script = work + "/tour.txt";
    std::ofstream(script) << tourScript(minutes * 60 + 30);
    pid_t pid = spawn({program, "--headless", "--script", script},
                      {"KIVO_HANDSET_ROOT=" + root, "KIVO_STANDIN=" + standin.host("")});
    if (!pid) {
        std::fprintf(stderr, "bench_startup: kivo-maps could not be started\n");
        return 1;
    }
    const double t0 = monotonicMs();
    long firstMinute = -1, last = -1, peak = 0;
    std::printf("resident memory of kivo-maps over a %d-minute pan-and-zoom tour (VmRSS, kB):\n", minutes);
    for (int s = 10; s <= minutes * 60; s += 10) {
        std::this_thread::sleep_until(
            std::chrono::steady_clock::now() +
            std::chrono::milliseconds(static_cast<long>(t0 + s * 1000.0 - monotonicMs())));
        long kb = residentKb(pid);
        if (kb < 0) {
            std::fprintf(stderr, "bench_startup: kivo-maps ended after %d s\n", s);
            reap(pid, 1);
            return 1;
        }
        peak = std::max(peak, kb);
        last = kb;
        if (s == 60) {
            firstMinute = kb;
        }
        std::printf("    %4d s %8ld\n", s, kb);
        std::fflush(stdout);
    }
    reap(pid, 60);
    std::printf("kivo-maps' service requests at the stand-in during the tour: %s\n",
                describe(serviceRequests(standin.log())).c_str());
    const double ratio = static_cast<double>(last) / static_cast<double>(firstMinute);
    std::printf(
        "memory after %d minutes / after the first: %.3f (%ld kB / %ld kB, peak %ld kB; goal <= %s)\n",
        minutes, ratio, last, firstMinute, peak, minutes >= 30 ? "1.02" : "1.1");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 9, minutes = 5;
    bool memoryTour = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--memory")) {
            memoryTour = true;
        } else if (!std::strcmp(argv[i], "--minutes") && i + 1 < argc) {
            minutes = std::max(2, std::atoi(argv[++i]));
        }
    }
    StandinProcess standin;
    if (!standin.start({"--tiles", "map"})) {
        std::fprintf(stderr, "bench_startup: the stand-in did not start\n");
        return 1;
    }
    char pattern[] = "/tmp/bench-startup-XXXXXX";
    if (!mkdtemp(pattern)) {
        return 1;
    }
    const std::string work = pattern;
    int code = memoryTour ? memory(minutes, standin, work) : startUp(runs, standin, work);
    std::error_code ignored;
    fs::remove_all(work, ignored);
    standin.stop();
    return code;
}
