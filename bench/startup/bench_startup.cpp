// bench_startup: the map program's start-up and its memory over a long tour, as whole processes against
// one stand-in on a free port.
//
//     bench_startup [--runs N]               start-up to the first complete map frame
//     bench_startup --memory [--minutes M]   resident memory over a pan-and-zoom tour (default 5 minutes)
//
// Start-up: kivo-maps (installed in a fresh handset root each run, its intro, connection and main frame
// included) against the engine's development host kivo-mapview at the same view and size, in turns
// (A B B A ...), each with a fresh handset root. Both report, through $KIVO_FIRST_FRAME_FILE, when the first
// frame that drew every visible tile of the start view was drawn, and quit; the time counted runs from just
// before the process is spawned. The goal of the ratio is at most 1.2.
//
// Memory: kivo-maps plays a headless script of drags and zoom-button taps over new ground for M minutes;
// its VmRSS is read from /proc every 10 seconds. The goal of the last reading against the one at the end of
// the first minute is at most 1.1.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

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

#include "standin/StandinProcess.h"

extern char** environ;

namespace fs = std::filesystem;
using kivo::standin::harness::StandinProcess;

namespace {

constexpr int kGiveUpSeconds = 60;

double monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// A program started with extra environment, its output thrown away; 0 when it could not be started.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        env.push_back(*e);
    }
    for (const std::string& e : extraEnv) {
        env.push_back(const_cast<char*>(e.c_str()));
    }
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? 0 : pid;
}

// Waits for the process for at most `seconds`, killing it after that; false when it had to be killed.
bool reap(pid_t pid, int seconds) {
    const double until = monotonicMs() + seconds * 1000.0;
    while (monotonicMs() < until) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

// A fresh handset root with the map program installed where the handset has it.
std::string freshRoot(const std::string& under, const std::string& name, std::string* program) {
    std::string root = under + "/" + name;
    fs::remove_all(root);
    fs::create_directories(root + "/Program Files/Kivo Maps");
    *program = root + "/Program Files/Kivo Maps/Kivo Maps.exe";
    std::error_code linked;
    fs::create_hard_link(KIVO_MAPS, *program, linked);
    if (linked) {
        fs::copy_file(KIVO_MAPS, *program);
    }
    return root;
}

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
        std::string root = freshRoot(work, "maps-" + std::to_string(run), &program);
        return firstFrame({program, "--headless"}, root, authority, result);
    };
    // The first run learns the map view's size (the screen less the shell's bars and the toolbar) and
    // lets the stand-in draw the start view's tiles, which it keeps.
    FirstFrame probe = maps(-1);
    if (!probe.ok) {
        std::fprintf(stderr, "bench_startup: kivo-maps did not report a complete frame\n");
        return 1;
    }
    const std::string size = std::to_string(probe.width) + "x" + std::to_string(probe.height);
    auto mapview = [&](int run) {
        std::string root = work + "/mapview-" + std::to_string(run);
        fs::remove_all(root);
        fs::create_directories(root);
        return firstFrame({KIVO_MAPVIEW, "--headless", "--size", size}, root, authority, result);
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
    std::string root = freshRoot(work, "tour", &program);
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
    std::printf(
        "memory after %d minutes / after the first: %.2f (%ld kB / %ld kB, peak %ld kB; goal <= 1.1)\n",
        minutes, static_cast<double>(last) / static_cast<double>(firstMinute), last, firstMinute, peak);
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
